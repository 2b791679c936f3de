#pragma once

#include <string_view>

#include "cells/cell_grid.h"
#include "document/settings.h"
#include "html/render_cell.h"

namespace kalupa {

// What the settings ask to know of the table's columns before its rows are
// written: the data labels from the first `headerRows` rows, and with
// alignDecimalComma each number column's longest fraction in the rows after
// them. Empty when no setting asks.
ColumnCells ColumnCellsOf(const CellGrid& grid, std::string_view columnAlignment, const Settings& s,
                          int headerRows);

}  // namespace kalupa
