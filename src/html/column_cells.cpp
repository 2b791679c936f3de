/*
 * Gathers per-column facts that no single cell can tell: the header labels, and the longest
 * fraction among a column's numbers. Each part is filled only when its setting asks, and the rest
 * of the result stays as constructed.
 */
#include "html/column_cells.h"

#include <algorithm>
#include <optional>

#include "cells/alignment.h"
#include "html/data_labels.h"
#include "html/merge.h"
#include "html/number_cell.h"

namespace kalupa {

ColumnCells ColumnCellsOf(const CellGrid& grid, std::string_view columnAlignment, const Settings& s,
                          int headerRows) {
    ColumnCells cells;
    // Labels only for a table with rows below its head.
    if (s.dataLabels && headerRows >= 1 && headerRows < grid.rowCount() - 1) {
        cells.dataLabels = DataLabelsOf(grid, headerRows, s);
    }
    if (s.alignDecimalComma) {
        const NumberFormat format{.english = s.englishNumbers, .narrowGroups = s.narrowGroupSpace};
        const int columns =
            std::min(grid.columnCount() - 1, static_cast<int>(columnAlignment.size()));
        // Slot 0 belongs to no data column, and -1 means no number was found or looked for. The
        // clamp keeps the size at least 1 when the grid has no data columns.
        cells.fractionWidths.assign(static_cast<std::size_t>(std::max(columns, 0)) + 1, -1);
        for (int col = 1; col <= columns; ++col) {
            if (!IsNumberCode(columnAlignment[static_cast<std::size_t>(col - 1)])) {
                continue;
            }
            int widest = -1;
            for (int row = std::max(headerRows, 0) + 1; row < grid.rowCount(); ++row) {
                // The merge marker goes first, so that it isn't read as part of the number.
                const std::optional<NumberText> number =
                    ReadNumber(StripMergeMarker(grid.cell(col, row), s.mergeCells), format);
                if (number) {
                    widest = std::max(widest, static_cast<int>(number->fraction.size()));
                }
            }
            cells.fractionWidths[static_cast<std::size_t>(col)] = widest;
        }
    }
    return cells;
}

}  // namespace kalupa
