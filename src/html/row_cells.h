#pragma once

#include <string>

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
// is given.
class RowCells {
public:
    RowCells(const GeneratorInput& in, const RowSections& sections, int headerColumns,
             const HeaderIds* ids);

    // Spans from the rows before the next one written, as SpanLayout::statesAt
    // gives them.
    void setState(const SpanLayout::State& state) { layout_.setState(state); }

    // Appends the cells of data row `row`, whose cells are of `kind`.
    void write(int row, RowKind kind, CellRenderer& renderer, std::string& out);

private:
    const GeneratorInput& in_;
    const RowSections& sections_;
    int headerColumns_;
    const HeaderIds* ids_;
    SpanLayout layout_;
    std::string further_;  // scratch: one cell's id or headers
    std::string rowText_;  // the ids of the row headers of the row being written
};

}  // namespace kalupa
