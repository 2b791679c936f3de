#pragma once

#include <string_view>

#include "cells/cell_grid.h"

namespace kalupa {

inline constexpr char kMergeMarker = '~';

// The number of columns the cell in data row `row`, data column `col` spans,
// itself included, among `dataCols` data columns; 0 for no colspan at all.
// A text ending with "~" spans the empty cells after it; a text followed by
// cells that are exactly "~" spans those. Always 0 when merging is off.
int MergeSpan(const CellGrid& grid, bool merging, int row, int col, int dataCols);

// The text without one trailing "~" when merging is on.
std::string_view StripMergeMarker(std::string_view text, bool merging);

}  // namespace kalupa
