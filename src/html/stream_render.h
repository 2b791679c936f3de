#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cells/cell_grid.h"
#include "document/settings.h"
#include "html/header_ids.h"
#include "html/render_cell.h"
#include "html/row_plan.h"
#include "html/stream_spans.h"
#include "platform/byte_buffer.h"
#include "platform/text_encoding.h"

namespace kalupa {

// What must be known of a table before any of its rows is rendered from its
// text: the lines (data rows) and the most cells a line has (data columns).
struct TableShape {
    std::uint64_t rows = 0;
    std::size_t columns = 1;
};

// What the span layout gives a cell: its colspan and rowspan as written
// (0 and 1: none), and the columns and rows it covers, those folded into
// it and the rows left out included.
struct LaidSpans {
    int colSpan = 0;
    int rowSpan = 1;
    int width = 1;
    long long down = 1;
};

// Writes the markup GenerateTable writes for the table a text gives, straight
// from the text and without a cell grid: the frame before and after the rows,
// and the rows of any run of whole lines given the number of its first row,
// so that blocks of lines are rendered side by side and joined in order.
//
// The cells of a line are its tab-separated fields, padded with empty cells
// to the shape's columns, as the text-to-cells conversion fills the grid.
// The rows follow the RowPlan of the generator: header rows, body rows in
// their groups, the footer. For settings whose number texts are all valid
// (StreamingAllowed decides); merged and joined cells take the spans
// useSpans gives, which end where the plan's sections do. The cell markup is
// CellRenderer's, so each renderer is used by one thread at a time.
class TextTableRenderer {
public:
    // The markup is written in `encoding`: the program's Windows-1250, or
    // UTF-8 made as it is written. `columnCells` (the data labels) and `ids`
    // (the header rows' ids, given when header ids are on) must outlive the
    // renderer.
    TextTableRenderer(const Settings& settings, std::string_view columnAlignment,
                      const CellGrid& columnTable, std::string_view headerRows,
                      std::string_view groupSize, TableShape shape,
                      TextEncoding encoding = TextEncoding::Windows1250,
                      const ColumnCells* columnCells = nullptr, const HeaderIds* ids = nullptr);
    // The renderer keeps views into its own cell renderer.
    TextTableRenderer(const TextTableRenderer&) = delete;
    TextTableRenderer& operator=(const TextTableRenderer&) = delete;

    // With UTF-8 markup whose every cell is made of ready-made texts around
    // the cell's text, renderRows takes its lines in UTF-8: a block encoded at
    // once costs less than cell by cell.
    bool takesUtf8Lines() const { return utf8Lines_; }

    // From now on cells are merged ("~") or joined to the cell above ("^") as
    // `spans` (which must outlive the renderer) lays them out: each block of
    // rows is laid out before it is written. `columnTable` is the one the
    // renderer was made with.
    void useSpans(const TableSpans& spans, const CellGrid& columnTable);

    // How the rows follow each other: their kinds and sections.
    const RowPlan& plan() const { return plan_; }

    // Everything before the first row, and after the last one.
    void renderHead(ByteBuffer& out) const;
    void renderTail(ByteBuffer& out) const;

    // Takes the bytes made so far out of a buffer (and clears it), so that a
    // run of very large rows is handed on in pieces.
    using HandOver = std::function<void(ByteBuffer&)>;

    // Appends the rows of `lines`, whole lines of the text (only the text's
    // last line may lack its line break), the first of them data row
    // `firstRow` (from 1). Whenever `out` holds `pieceBytes` or more after a
    // row, or within a row of very many cells, hands it over.
    void renderRows(std::string_view lines, std::uint64_t firstRow, ByteBuffer& out,
                    std::size_t pieceBytes, const HandOver& handOver);

private:
    class RowWriter;

    // The steps of making the renderer: the frame's lines in the markup's
    // encoding, and the ready-made texts of each column's plain cells.
    void takeFrame(const CellGrid& columnTable);
    void placeColumnTexts(const CellGrid& columnTable, const ColumnCells* columnCells);
    void placeHeaderAttributes();
    // A text of the program's in the markup's encoding, into `out`.
    void encode(std::string_view text, std::string& out) const;

    // The cells of one data column in rows of one kind. The texts of a plain
    // one stand in arena_, each followed by kPadding bytes, so that a short
    // one is copied in two fixed moves.
    static constexpr std::size_t kPadding = 32;
    struct Text {
        const char* data = nullptr;
        std::size_t size = 0;
    };
    struct Column {
        bool plain = false;
        Text open, close, filler;
        void (*convertCase)(char* text, std::size_t size) = nullptr;
        std::size_t tagEnd = 0;  // where further attributes go in open and filler
    };
    void writeGeneralCell(RowKind kind, std::size_t col, std::string_view text, ByteBuffer& out);
    // A cell of a row with header markup (row headers, scope, ids): row
    // `row`'s cell that starts in data column `col`; `rowIds` are the ids of
    // the row's row headers.
    void writeMarkedCell(long long row, RowKind kind, std::size_t col, std::string_view text,
                         std::string_view rowIds, ByteBuffer& out, const LaidSpans& spans = {});
    // The ids of the row headers among the cells the span layout starts in
    // the block's `blockRow`th row, data row `row`.
    void findLaidRowIds(long long row, std::size_t blockRow);
    // The cells of header row `row` with scope or ids, from the line at `p`;
    // returns where the next line starts.
    const char* writeHeaderRow(long long row, RowKind kind, const char* p, const char* end,
                               ByteBuffer& out, std::size_t pieceBytes, const HandOver& handOver);
    // The ids of the row headers among the first cells of `line`.
    void findRowIds(long long row, const char* line, const char* end);
    // A cell with spans, or with a merge marker to drop, in a row without
    // header markup.
    void writeSpannedCell(RowKind kind, int col, std::string_view text, const CellMarkup& markup,
                          ByteBuffer& out);
    // Appends a text of the program's in the markup's encoding.
    void appendText(std::string_view text, ByteBuffer& out) const;

    const Settings& s_;
    std::string alignment_;
    TableShape shape_;
    RowPlan plan_;
    // Row headers (the first cells of body and footer rows), the scope of
    // header cells, and ids: cells that the row plan alone does not mark.
    int headerColumns_ = 0;
    bool markedCells_ = false;
    const HeaderIds* ids_ = nullptr;
    bool escape_ = false;
    bool utf8_ = false;
    bool utf8Lines_ = false;
    // The frame, as the generator writes it.
    std::string lineBreak_, cellIndent_;
    std::string centerOpen_, tableOpen_, captionLine_, columnGroups_, headOpen_, headClose_,
        bodyOpen_, bodyClose_, footOpen_, footClose_, rowClose_, tableClose_, centerClose_;
    std::array<std::string, 4> rowOpen_;
    SectionLines sectionLines_;  // views of the section lines above
    CellRenderer renderer_;
    // By row kind: data columns from 1 that have styles of their own, and
    // last the style every further column takes.
    std::array<std::vector<Column>, 4> columns_;
    std::string arena_;
    std::string scratch_;
    std::string escaped_;
    std::string converted_;   // a cell's text in its letter case
    std::string further_;     // a marked cell's id or headers
    std::string attributes_;  // the same for a cell written from its ready-made texts
    std::string written_;     // attributes_ in the markup's encoding
    // Texts in the markup's encoding, each followed by kPadding bytes so
    // that it is copied in fixed moves, found by their number.
    class PaddedTexts {
    public:
        std::size_t add(std::string_view text) {
            at_.push_back(texts_.size());
            sizes_.push_back(text.size());
            texts_ += text;
            texts_.append(kPadding, '\0');
            return at_.size() - 1;
        }
        std::string_view operator[](std::size_t i) const {
            return {texts_.data() + at_[i], sizes_[i]};
        }

    private:
        std::string texts_;
        std::vector<std::size_t> at_, sizes_;
    };
    // With ids: each data column's ' headers="' and the ids over it ("" where
    // none is), by data column from 0. With row headers: the attributes of
    // each row header column's cells besides an id (its data label, scope),
    // by data column from 0, first of a cell with a text, then of an empty one.
    PaddedTexts headersOpen_;
    PaddedTexts rowHeaderAttributes_;
    std::string rowIdsWritten_;  // followed by kPadding bytes
    std::size_t rowIdsSize_ = 0;
    std::string rowIds_;                 // the ids of the row headers of the row being written
    std::unique_ptr<BlockSpans> spans_;  // the block's layout, when cells span
};

}  // namespace kalupa
