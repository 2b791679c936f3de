#pragma once

#include <string>
#include <vector>

#include "html/folded_columns.h"
#include "html/generator.h"
#include "html/header_ids.h"
#include "html/render_cell.h"
#include "html/row_sections.h"
#include "html/span_layout.h"

namespace kalupa {

// Writes the cells of rows with row spans and header markup: the cells the
// span layout gives, the first `headerColumns` cells of body and footer rows
// as row headers (th in the style of header cells), scope on header cells
// with a text when accessible headers are on, and ids and headers when `ids`
// is given. A row header's scope is "rowgroup" only where its span reaches the
// end of its row group (the scope covers every later row of the group), a
// header row's "col" also for a cell over several columns (a column header
// covers each column it spans); the empty corner above the row headers is a
// data cell with nothing in it when accessible headers are on.
class RowCells {
public:
    // `withoutCells`: the rows that no cell starts in (SpanLayout::
    // RowsWithoutCells), which are left out and which no row span counts.
    RowCells(const GeneratorInput& in, const RowSections& sections, int headerColumns,
             const HeaderIds* ids, const std::vector<int>* withoutCells = nullptr,
             const FoldedColumns* folded = nullptr);

    // No cell starts in data row `row`: it is left out of the markup.
    bool withoutCells(int row) const;

    // Spans from the rows before the next one written, as SpanLayout::statesAt
    // gives them.
    void setState(const SpanLayout::State& state) { layout_.setState(state); }

    // Appends the cells of data row `row`, whose cells are of `kind`.
    void write(int row, RowKind kind, CellRenderer& renderer, std::string& out);

private:
    // "rowgroup" for a row header over `down` rows from `row` that reaches
    // the end of its row group, else "row".
    std::string_view rowHeaderScope(int row, int down) const;

    const GeneratorInput& in_;
    const RowSections& sections_;
    int headerColumns_;
    const HeaderIds* ids_;
    const std::vector<int>* withoutCells_;
    const FoldedColumns* folded_;  // none: no column is folded
    SpanLayout layout_;
    std::string further_;  // scratch: one cell's id or headers
    std::string rowText_;  // the ids of the row headers of the row being written
};

}  // namespace kalupa
