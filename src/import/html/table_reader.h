#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cells/alignment.h"
#include "cells/cell_grid.h"
#include "import/html/attributes.h"
#include "import/html/cell_text.h"
#include "import/html/column_alignment.h"
#include "import/html_table.h"
#include "import/imported_table.h"
#include "platform/error.h"

namespace kalupa::html_reader {

// A browser's limits of a cell's spans.
constexpr std::uint32_t kMaxColspan = 1000;
constexpr std::uint32_t kMaxRowspan = 65534;
// The start of a table's first text that a list of tables shows, and what is
// read of a cell to find it.
constexpr std::size_t kSummaryText = 40;
constexpr std::size_t kSummaryRead = 64;

// What a cell's start tag says of it.
struct CellAttributes {
    std::uint32_t colspan = 1;
    std::uint32_t rowspan = 1;  // 0: to the end of the row group
    std::optional<WhiteSpace> rule;
    bool overflowOnly = false;  // mso-ignore:colspan
    bool rowScope = false;      // scope="row" or "rowgroup"
    std::optional<Align> align;

    // Nothing but an alignment: the cell is as plain as one without.
    bool plain() const {
        return colspan == 1 && rowspan == 1 && !rule && !overflowOnly && !rowScope;
    }
};

// The attributes of a cell's start tag (its bytes after the name) read.
CellAttributes ReadCellAttributes(std::string_view attributes);

// Where a cell of the row being read stands, and what the row shows there.
// Its text stands beside it, in a list of the row's texts.
struct RowCell {
    std::uint32_t col;
    std::uint32_t colspan;
    bool overflowOnly;  // mso-ignore:colspan: the columns it spans stay empty cells
    bool header;        // a th
    bool rowScope;      // scope="row" or "rowgroup": a row's header
    bool empty;         // no text (of a Full table)
};

// Columns [col, end) held by a cell of a row above until row `until`.
struct Held {
    std::uint32_t col;
    std::uint32_t end;
    std::uint32_t until;
    bool header;         // a th
    bool rowScope;       // a row's header
    bool empty = false;  // no text
};

// The row group a row is in: a <thead>, a <tfoot>, or a <tbody> or none.
enum class Section : std::uint8_t { Body, Head, Foot };

enum class Mode : std::uint8_t {
    Skip,     // only its structure: it is no table asked for
    Full,     // every cell into the result
    Summary,  // counts, caption and first text for a list
};

// One open table: its rows and cells as they are read.
class TableReader {
public:
    // `emptyFiller`: the cell text of the filler of empty cells, if any.
    // `budget`: the cells the page's tables may still lay out, shared by them.
    TableReader(Mode mode, int depth, const HtmlReading& reading, const std::string* emptyFiller,
                std::size_t* budget)
        : mode_(mode), depth_(depth), text_(reading), emptyFiller_(emptyFiller), budget_(budget) {}

    Mode mode() const { return mode_; }
    bool inCell() const { return inCell_; }
    bool inCaption() const { return inCaption_; }
    bool hasCells() const { return cellSeen_; }
    // The text of the cell or caption being read; inactive when none is, or
    // when this table keeps no text.
    CellText& text() { return text_; }

    void startCaption() {
        endCell();
        if (mode_ != Mode::Skip) {
            caption_.emplace();
            text_.start(&*caption_, WhiteSpace::Collapse);
        }
        inCaption_ = true;
    }
    void endCaption() {
        if (inCaption_) {
            text_.finish();
            inCaption_ = false;
        }
    }
    void startGroup(Section section) {
        endRow();
        endGroup();
        section_ = section;
        sectionsMarked_ = true;
    }
    void endGroup() {
        endRow();
        held_.clear();
        section_ = Section::Body;
    }
    void startRow();
    void endRow();
    // A cell starts with these attributes (a start tag's bytes after its name).
    void startCell(bool header, std::string_view attributes);
    // A cell with these spans and white space rule starts.
    void placeCell(bool header, std::uint32_t colspan, std::uint32_t rowspan,
                   std::optional<WhiteSpace> rule, bool overflowOnly, bool rowScope = false);
    void endCell();
    // What a cell's start tag with these attributes says.
    const CellAttributes& attributesOf(std::string_view attributes);
    // A cell of one column and one row with a text that needs no reading,
    // in a row of a Full table that no cell above holds columns of, and
    // the alignment its attributes ask for.
    void addPlainCell(bool header, std::string_view text,
                      std::optional<Align> align = std::nullopt);
    bool inRow() const { return inRow_; }
    // No cell of a row above holds columns of the rows below.
    bool noneHeld() const { return held_.empty() && added_.empty(); }
    // The table ends: what it read, for a Full table.
    void finish();

    ImportedTable& result() { return result_; }
    HtmlTableSummary& summary() { return summary_; }
    const HtmlTableSummary& summary() const { return summary_; }

private:
    // The th cells side by side from the first column of a row: the columns
    // up to the last one's start are header columns (a row header may span
    // more).
    struct LeadingHeaders {
        std::uint32_t end = 0;
        std::uint32_t header = 0;
        bool leading = true;
        void cell(std::uint32_t at, std::uint32_t cellEnd, bool th) {
            leading = leading && th && at == end;
            if (leading) {
                end = cellEnd;
                header = at + 1;
            }
        }
        void gap() { leading = false; }
    };

    void flushRow();
    // A row with spans or with cells of rows above in it, laid out into the
    // cells: "~" after a cell for each column more it spans, "^" below a
    // cell for each row more, an empty cell where no cell stands.
    void layOutRow(LeadingHeaders& leading);
    // Whether the row's cells make it a header row: th cells, none a row's
    // header, and empty cells (the corner above the row headers); the cells
    // of rows above that span into it count too.
    bool cellsOfAHeaderRow() const;
    // Counts `cells` laid out; a page past its budget is too large.
    void charge(std::size_t cells) {
        if (cells > *budget_) {
            throw TableTooLarge();
        }
        *budget_ -= cells;
    }

    Mode mode_;
    int depth_;
    CellText text_;
    const std::string* emptyFiller_;
    std::size_t* budget_;
    ImportedTable result_;
    HtmlTableSummary summary_;
    std::optional<std::string> caption_;
    std::string scratch_;  // a Summary table's current cell
    bool inRow_ = false;
    bool inCell_ = false;
    bool inCaption_ = false;
    Section section_ = Section::Body;
    bool sectionsMarked_ = false;  // a <thead>, <tbody> or <tfoot> came
    bool cellSeen_ = false;
    Section rowSection_ = Section::Body;
    bool countingHeader_ = true;
    // The header columns that every row after the header rows allows: at
    // least up to the start of its last th from the first column on (and
    // over the empty corner of the header rows), at most up to that th's
    // end. None before such a row.
    std::uint32_t headerColumnsAtLeast_ = 0;
    std::optional<std::uint32_t> headerColumnsAtMost_;
    std::uint32_t row_ = 0;      // rows ended
    std::uint32_t nextCol_ = 0;  // where the next cell of the row may start
    std::uint32_t width_ = 0;    // past the last column a cell starts in
    std::size_t heldCursor_ = 0;
    std::vector<Held> held_;   // by column, from the rows above
    std::vector<Held> added_;  // by this row's cells, for the rows below
    std::vector<RowCell> rowCells_;
    std::vector<CellGrid::TextSpan> rowTexts_;  // of rowCells_, in their order
    bool plainRow_ = true;                      // every cell of the row spans one column
    // The cell being read.
    std::uint32_t cellCol_ = 0;
    std::uint32_t cellColspan_ = 1;
    bool cellOverflowOnly_ = false;
    bool cellHeader_ = false;
    bool cellRowScope_ = false;
    std::uint32_t footRows_ = 0;  // the rows of <tfoot> at the end so far
    // The alignment the cell's attributes ask for, and the columns' votes.
    std::optional<Align> cellAlign_;
    ColumnAlignmentVotes alignment_;
    // The start tags' attributes read last (views into the page), and what
    // they said.
    struct RecentAttributes {
        std::string_view source;
        CellAttributes read;
    };
    std::array<RecentAttributes, 4> recent_{};
    std::size_t nextRecent_ = 0;
};

// Inline: it runs for each plain cell of a large table.
[[gnu::always_inline]] inline void TableReader::addPlainCell(bool header, std::string_view text,
                                                             std::optional<Align> align) {
    const std::uint32_t col = nextCol_;
    if (col >= static_cast<std::uint32_t>(CellGrid::kMaxCount)) {
        throw TableTooLarge();
    }
    nextCol_ = col + 1;
    width_ = std::max(width_, col + 1);
    cellSeen_ = true;
    alignment_.cell(col, 1, header, align);
    std::string& block = result_.cells.text();
    const std::size_t begin = block.size();
    CellGrid::TextSpan span{static_cast<std::uint32_t>(begin), 0};
    if (emptyFiller_ == nullptr || text != *emptyFiller_) {
        if (begin + text.size() > UINT32_MAX) {
            throw TableTooLarge();
        }
        block.append(text);
        span.size = static_cast<std::uint32_t>(text.size());
    }
    // Written in place: a cell made aside and copied stalls on its copy.
    RowCell& cell = rowCells_.emplace_back();
    cell.col = col;
    cell.colspan = 1;
    cell.overflowOnly = false;
    cell.header = header;
    cell.rowScope = false;
    cell.empty = span.size == 0;
    rowTexts_.push_back(span);
}

}  // namespace kalupa::html_reader
