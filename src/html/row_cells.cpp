#include "html/row_cells.h"

#include <algorithm>

namespace kalupa {

RowCells::RowCells(const GeneratorInput& in, const RowSections& sections, int headerColumns,
                   const HeaderIds* ids)
    : in_(in),
      sections_(sections),
      headerColumns_(std::max(headerColumns, 0)),
      ids_(ids),
      layout_(in.grid, in.settings.mergeCells, in.settings.rowSpans) {}

void RowCells::write(int row, RowKind kind, CellRenderer& renderer, std::string& out) {
    const Settings& s = in_.settings;
    const bool headerRow = sections_.isHeader(row);
    rowText_.clear();
    if (ids_ != nullptr && !headerRow && headerColumns_ > 0) {
        rowText_ = ids_->rowHeaderText(row);
    }
    const int columns = in_.grid.columnCount() - 1;
    layout_.layRow(
        row, sections_, columns, [&](int b, int span, int height, std::string_view text) {
            const bool rowHeader = !headerRow && b <= headerColumns_;
            CellMarkup markup{.colSpan = span, .rowSpan = height};
            if (!headerRow && !rowHeader && ids_ == nullptr) {
                renderer.RenderText(text, b, kind, markup, out);  // a data cell, nothing more
                return;
            }
            further_.clear();
            if (headerRow || rowHeader) {
                // An empty header cell (such as the corner above the row
                // headers) heads nothing.
                if (!StripMergeMarker(text, s.mergeCells).empty()) {
                    if (s.accessibleHeaders) {
                        markup.scope = headerRow ? (span >= 2 ? "colgroup" : "col")
                                                 : (height >= 2 ? "rowgroup" : "row");
                    }
                    if (ids_ != nullptr) {
                        ids_->appendId(row, b, further_);
                    }
                }
            } else if (ids_ != nullptr) {
                ids_->appendHeaders(row, b, std::max(span, 1), height, rowText_, further_);
            }
            markup.further = further_;
            renderer.RenderText(text, b, rowHeader ? RowKind::Header : kind, markup, out);
        });
}

}  // namespace kalupa
