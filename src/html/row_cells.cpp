#include "html/row_cells.h"

#include <algorithm>

namespace kalupa {

RowCells::RowCells(const GeneratorInput& in, const RowSections& sections, int headerColumns,
                   const HeaderIds* ids, const std::vector<int>* withoutCells,
                   const FoldedColumns* folded)
    : in_(in),
      sections_(sections),
      headerColumns_(std::max(headerColumns, 0)),
      ids_(ids),
      withoutCells_(withoutCells != nullptr && !withoutCells->empty() ? withoutCells : nullptr),
      folded_(folded != nullptr && folded->any() ? folded : nullptr),
      layout_(in.grid, in.settings.mergeCells, in.settings.rowSpans) {}

bool RowCells::withoutCells(int row) const {
    return withoutCells_ != nullptr &&
           std::binary_search(withoutCells_->begin(), withoutCells_->end(), row);
}

std::string_view RowCells::rowHeaderScope(int row, int down) const {
    return down >= 2 && row + down - 1 >= sections_.sectionEnd(row) ? "rowgroup" : "row";
}

void RowCells::write(int row, RowKind kind, CellRenderer& renderer, std::string& out) {
    const Settings& s = in_.settings;
    const bool headerRow = sections_.isHeader(row);
    rowText_.clear();
    if (ids_ != nullptr && !headerRow && headerColumns_ > 0) {
        rowText_ = ids_->rowHeaderText(row);
    }
    const int columns = in_.grid.columnCount() - 1;
    layout_.layRow(row, sections_, columns, [&](int b, int span, int down, std::string_view text) {
        // The rows left out below the cell are no rows of its span.
        int height = down;
        if (withoutCells_ != nullptr && down > 1) {
            height -= static_cast<int>(
                std::lower_bound(withoutCells_->begin(), withoutCells_->end(), row + down) -
                std::upper_bound(withoutCells_->begin(), withoutCells_->end(), row));
        }
        const bool rowHeader = !headerRow && b <= headerColumns_;
        CellMarkup markup{.colSpan = folded_ != nullptr ? folded_->colSpan(b, span) : span,
                          .rowSpan = height};
        if (!headerRow && !rowHeader && ids_ == nullptr) {
            renderer.RenderText(text, b, kind, markup, out);  // a data cell, nothing more
            return;
        }
        further_.clear();
        if (rowHeader) {
            further_ += renderer.dataLabel(b);  // a row header keeps its column's label
        }
        if (headerRow || rowHeader) {
            // An empty header cell (such as the corner above the row
            // headers) heads nothing.
            const bool empty = StripMergeMarker(text, s.mergeCells).empty();
            // The corner: over the row headers' columns alone, where rows
            // with row headers follow, beside the column headers.
            if (empty && headerRow && b + std::max(span, 1) - 1 <= headerColumns_ &&
                s.accessibleHeaders && sections_.firstBodyRow() <= sections_.rows &&
                headerColumns_ < in_.grid.columnCount() - 1) {
                // A th with nothing in it names nothing for a reader.
                renderer.RenderEmptyDataCell(markup, out);
                return;
            }
            if (!empty) {
                if (s.accessibleHeaders) {
                    markup.scope = headerRow ? "col" : rowHeaderScope(row, down);
                }
                if (ids_ != nullptr) {
                    ids_->appendId(row, b, further_);
                }
            }
        } else if (ids_ != nullptr) {
            ids_->appendHeaders(row, b, std::max(span, 1), down, rowText_, further_);
        }
        markup.further = further_;
        renderer.RenderText(text, b, rowHeader ? RowKind::Header : kind, markup, out);
    });
}

}  // namespace kalupa
