#pragma once

#include <vector>

#include "cells/cell_grid.h"
#include "html/row_sections.h"

namespace kalupa {

// The data columns in which no cell starts, because a cell to their left
// spans them in every row ("a~" in each row, say). HTML's table model allows
// no such column, so it is folded into the spans over it: a span counts only
// the columns that some cell starts in.
class FoldedColumns {
public:
    FoldedColumns() = default;
    // With merging off every cell starts in its own column: nothing folds.
    static FoldedColumns Of(const CellGrid& grid, bool mergeCells, bool rowSpans,
                            const RowSections& sections);
    // From whether a cell starts in each data column ([column] from 1).
    static FoldedColumns FromStarts(const std::vector<char>& starts);

    bool any() const { return !foldedUpTo_.empty(); }
    // Whether no cell starts in data column `col`.
    bool folded(int col) const;
    // The colspan to write for a cell that starts at `col` and spans `span`
    // columns (0 for no colspan): the span without the folded columns, and 0
    // where that leaves one column.
    int colSpan(int col, int span) const;

private:
    std::vector<int> foldedUpTo_;  // [column]: the folded columns up to it; empty: none
};

}  // namespace kalupa
