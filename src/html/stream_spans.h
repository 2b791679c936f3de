#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "html/folded_columns.h"
#include "html/merge.h"
#include "html/span_layout.h"

namespace kalupa {

// Where the spans of a table rendered from its text end: a span never leaves
// the section (head, body or one group of it, footer) of the row it starts
// in, as RowSections says, with row numbers as large as a text can give.
struct SpanSections {
    long long rows = 0;
    long long headerRows = 0;   // as read: 0, negative (no sections) or beyond the rows
    long long footerStart = 1;  // the first footer row; rows + 1 when there is none
    long long groupRows = 0;    // rows of each body group; 0: one body

    static SpanSections Of(long long rows, long long headerRows, long long footerRows,
                           long long groupRows);
    long long firstBodyRow() const { return std::max(headerRows, 0LL) + 1; }
    // Whether `row` is the first row of its section: nothing above reaches it.
    bool startsSection(long long row) const {
        const long long first = firstBodyRow();
        return row == 1 || row == first || row == footerStart ||
               (groupRows > 0 && row > first && row < footerStart &&
                (row - first) % groupRows == 0);
    }
};

// A cell of one row of the span layout: it starts in `col` or covers it from
// a row above, over `width` columns.
struct LaidCell {
    int col = 0;
    int width = 1;
    long long origin = -1;  // what the layout's user keeps of the cell's start; -1 for nothing
};

// A cell that reaches from the rows of one block into the next block's first
// row: its columns, its last row and how many rows in which no cell starts
// it covers from that first row on (they are left out, and its rowspan
// counts them not).
struct CrossingCell {
    int col = 0;
    int width = 1;
    long long lastRow = 0;
    long long rowsWithoutCells = 0;
};

// The fields of one line of the text, tab-separated; cells past the line's
// last field are empty, as the text-to-cells conversion pads the rows.
class LineFields {
public:
    // Cuts the line that starts at `p`, in a text ending at `end`; returns
    // where the next line starts.
    const char* cutLine(const char* p, const char* end);
    // The text of data column `col` (from 1).
    std::string_view field(int col) const {
        return col >= 1 && static_cast<std::size_t>(col) <= fields_.size()
                   ? fields_[static_cast<std::size_t>(col) - 1]
                   : std::string_view();
    }
    int count() const { return static_cast<int>(fields_.size()); }

private:
    std::vector<std::string_view> fields_;
};

// The columns the cell starting in column `col` of `line` spans, itself
// included, among `columns` data columns, as MergeSpan says for a grid; 0 for
// no colspan. Most cells are looked at here alone.
int LineMergeSpanOfMarked(const LineFields& line, int col, int columns);
inline int LineMergeSpan(const LineFields& line, int col, int columns) {
    if (col >= columns) {
        return 0;
    }
    const std::string_view text = line.field(col);
    if (text.empty()) {
        return 0;
    }
    if (text.back() != kMergeMarker) {
        const std::string_view next = line.field(col + 1);
        if (next.size() != 1 || next[0] != kMergeMarker) {
            return 0;
        }
    }
    return LineMergeSpanOfMarked(line, col, columns);
}

// Lays out the rows of a table's text one after the other as SpanLayout lays
// out a grid's, knowing only the row before: a cell of the row before covers
// the same columns of the next row when its first column there is "^" and
// each other one is "^", "~" or empty, and the row starts no section; every
// column not covered so starts a cell, over the columns "~" gives it.
class TextSpanLayout {
public:
    TextSpanLayout(int columns, bool mergeCells, bool rowSpans)
        : columns_(columns), mergeCells_(mergeCells), rowSpans_(rowSpans) {}

    // Ends the cells of the row before, calling ended(cell) for each, when
    // the next row is none of the layout's: nothing reaches into the row
    // after it.
    template <typename Ended>
    void endRow(Ended&& ended) {
        for (const LaidCell& cell : above_) {
            ended(cell);
        }
        above_.clear();
    }

    // The cells of the row before the next one laid out.
    const std::vector<LaidCell>& above() const { return above_; }
    std::vector<LaidCell>& above() { return above_; }

    // Lays out the next row, `line`: calls ended(cell) for each cell of the
    // row before that reaches no further, then origin = started(col, span)
    // for each cell that starts in it (span 0 for no colspan). Returns
    // whether any cell started. `covered` is called with each cell of the
    // row before that covers this row too.
    template <typename Ended, typename Covered, typename Started>
    bool layRow(const LineFields& line, bool startsSection, Ended&& ended, Covered&& covered,
                Started&& started) {
        row_.clear();
        std::size_t next = 0;
        bool any = false;
        for (int b = 1; b <= columns_;) {
            while (next < above_.size() && above_[next].col < b) {
                ended(above_[next]);
                ++next;
            }
            if (next < above_.size() && above_[next].col == b) {
                LaidCell& a = above_[next];
                ++next;
                if (rowSpans_ && !startsSection && joins(line, a.col, a.width)) {
                    covered(a);
                    row_.push_back(a);
                    b += a.width;
                    continue;
                }
                ended(a);
            }
            const int span = mergeCells_ ? LineMergeSpan(line, b, columns_) : 0;
            const int width = span >= 1 ? span : 1;
            any = true;
            row_.push_back({b, width, started(b, span)});
            b += width;
        }
        for (; next < above_.size(); ++next) {
            ended(above_[next]);
        }
        above_.swap(row_);
        return any;
    }

private:
    // Whether the cell of the row before at `col` over `width` columns
    // covers the same columns of `line`.
    static bool joins(const LineFields& line, int col, int width) {
        if (!IsRowSpanMarker(line.field(col))) {
            return false;
        }
        const int last = std::min(col + width - 1, line.count());
        for (int c = col + 1; c <= last; ++c) {
            const std::string_view text = line.field(c);
            if (!(text.empty() || IsRowSpanMarker(text) ||
                  (text.size() == 1 && text[0] == kMergeMarker))) {
                return false;
            }
        }
        return true;
    }

    int columns_;
    bool mergeCells_;
    bool rowSpans_;
    std::vector<LaidCell> above_;
    std::vector<LaidCell> row_;
};

// What the rendering of each block of a table's text needs of the others
// when cells are merged or joined: the cells that reach into each block from
// the rows before it, and the columns no cell starts in.
struct TableSpans {
    bool mergeCells = false;
    bool rowSpans = false;
    int columns = 1;
    SpanSections sections;
    FoldedColumns folded;
    // Ascending: the first row of each block that cells reach into, and
    // those cells, by their first column.
    std::vector<long long> enteredRows;
    std::vector<std::vector<CrossingCell>> entering;

    // The cells that reach into data row `row` from the row before, when
    // `row` starts a block; none else.
    const std::vector<CrossingCell>* enteringAt(long long row) const;
};

// The cells of the rows of one block of a table's text, laid out before any
// of them is written, so that each knows its spans: those that reach into
// the block from above and below it come from the table's TableSpans.
class BlockSpans {
public:
    // `spans` must outlive the block's layout.
    explicit BlockSpans(const TableSpans& spans)
        : spans_(spans), layout_(spans.columns, spans.mergeCells, spans.rowSpans) {}

    struct Cell {
        int col = 0;
        int colSpan = 0;  // 0 or 1: none
        int rowSpan = 1;
        std::uint32_t offset = 0;  // of the cell's text (merge marker included) in the lines
        std::uint32_t size = 0;
        // The columns and rows the layout gives the cell, those folded into
        // it and the rows without cells it covers included: what says which
        // headers it is under and how far a row header's scope reaches.
        int width = 1;
        long long down = 1;
    };

    // Lays out `lines`, whole lines whose first is data row `firstRow`.
    void lay(std::string_view lines, long long firstRow);

    std::size_t rows() const { return rowEnds_.size(); }
    // The block's `row`th row (from 0) is written as its text stands: no
    // cell of it is merged, joined or covered.
    bool plain(std::size_t row) const { return kinds_[row] == kPlain; }
    // The row is written from its text but for the cells listed for it (in
    // the order of their columns): one with rowSpan 0 is covered by a cell
    // above and left out, one with rowSpan 2 or more is written with it.
    bool exceptions(std::size_t row) const { return kinds_[row] == kExceptions; }
    // No cell starts in the block's `row`th row, which is not plain: it is
    // left out.
    bool withoutCells(std::size_t row) const { return rowCells_[row] == rowCells_[row + 1]; }
    const Cell* cellsBegin(std::size_t row) const { return cells_.data() + rowCells_[row]; }
    const Cell* cellsEnd(std::size_t row) const { return cells_.data() + rowCells_[row + 1]; }
    const char* text(const Cell& cell) const { return lines_ + cell.offset; }
    // Where the line after the block's `row`th row starts.
    const char* rowEnd(std::size_t row) const { return lines_ + rowEnds_[row]; }

private:
    // A cell that the rows below it join: where it starts and the rows
    // without cells up to there.
    struct Joined {
        std::uint32_t cell = 0;
        std::uint32_t row = 0;  // in the block
        std::uint32_t withoutCells = 0;
    };
    // Gives the cell of `joined` its rowspan, its last row being `lastRow`
    // (in the block, or beyond it) with `withoutCells` rows without cells
    // in the block up to there and `beyond` after the block.
    void finish(const Joined& joined, long long lastRow, std::uint32_t withoutCells,
                long long beyond);
    // The steps of laying out a block: the cells that reach into its first
    // row from above; those cells as chains_ when all are one column wide
    // (returns whether they are); a row written as it stands; a row laid out
    // from its fields (returns whether a cell starts in it); and the cells
    // that reach the block's last row, `rows` being the block's rows.
    void enterFromAbove(long long firstRow);
    bool chainsFromAbove();
    void layPlainRow(std::uint32_t row, std::uint32_t withoutCells);
    bool layRowCells(const char*& p, const char* end, std::uint32_t row, long long firstRow,
                     std::uint32_t withoutCells);
    void finishLastRow(std::uint32_t rows, long long firstRow,
                       const std::vector<CrossingCell>* leaving, std::uint32_t withoutCells);
    // Where each line of `lines` ends and which markers it holds; with
    // `joinColumns` also the columns of its "^" cells.
    void markRows(std::string_view lines, bool joinColumns);
    // A row of cells one column wide under cells one column wide (always so
    // with row spans alone): a "^" is covered by the cell above unless its
    // row starts a section, so the row is laid out from its own "^" cells
    // and the next row's, the cells that reach into it being chains_.
    struct Chain {
        std::uint32_t col = 0;
        Joined joined;
        bool own = false;  // started in the block
    };
    bool laysByJoins(std::uint32_t row, bool startsSection) const;
    void layByJoins(std::uint32_t row, long long firstRow, const std::vector<CrossingCell>* leaving,
                    std::uint32_t& withoutCells);
    // From the cells of the layout's row before to chains_ for `row`, and back.
    void chainsFromLayout(std::uint32_t row, bool startsSection, std::uint32_t withoutCells);
    void layoutFromChains();
    // Gives the chains that reach the block's last row their rowspans.
    void finishChains(long long firstRow, const std::vector<CrossingCell>* leaving,
                      std::uint32_t withoutCells);
    static const CrossingCell* crossingAt(const std::vector<CrossingCell>* cells, int col);
    static constexpr std::uint8_t kCells = 0;
    static constexpr std::uint8_t kPlain = 1;
    static constexpr std::uint8_t kExceptions = 2;
    static constexpr std::uint8_t kJoinMark = 1;
    static constexpr std::uint8_t kMergeMark = 2;

    const TableSpans& spans_;
    TextSpanLayout layout_;
    LineFields line_;
    const char* lines_ = nullptr;
    std::vector<Cell> cells_;
    std::vector<Joined> joined_;
    std::vector<std::uint32_t> rowCells_;  // [row]: its first cell; then the cells' end
    std::vector<std::uint32_t> rowEnds_;   // [row]: where the next line starts
    std::vector<std::uint8_t> marks_;      // [row]: the markers its line holds
    std::vector<std::uint8_t> kinds_;      // [row]: how it is written
    std::vector<std::uint32_t> joins_;     // the columns of each row's "^" cells
    std::vector<std::uint32_t> rowJoins_;  // [row]: its first in joins_; then their end
    std::vector<Chain> chains_, nextChains_;
    std::vector<std::uint32_t> covered_, below_;
};

// The lines of block `block` (whole lines; only the text's last may lack its
// line break), with the tabs, line breaks, "^", "~" and empty cells the
// renderer reads in them: the text itself will do, whatever its encoding,
// but for a UTF-8 text's mark, which is no text of its first cell.
using BlockLines = std::function<std::string_view(std::size_t block)>;

// Lays out the rows of `blockCount` blocks, the first row of each in
// `firstRows`, in order (only those that can matter), and gives what each
// block needs of the others.
TableSpans ResolveTableSpans(std::size_t blockCount, const std::vector<std::uint64_t>& firstRows,
                             const BlockLines& lines, int columns, const SpanSections& sections,
                             bool mergeCells, bool rowSpans);

}  // namespace kalupa
