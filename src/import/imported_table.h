#pragma once

#include <optional>
#include <string>

#include "cells/cell_rows.h"

namespace kalupa {

// A table read from an HTML page or a CSV file: its cells, with the merge
// markers where cells span others, and what it says of itself.
struct ImportedTable {
    CellRows cells;
    // Rows at the top that are header rows; 0 when the table names none.
    int headerRows = 0;
    // Some cell is followed by "~" cells: it spans columns.
    bool columnSpans = false;
    // Some cells are "^": a cell above spans rows.
    bool rowSpans = false;
    // Its caption, when it has one.
    std::optional<std::string> caption;
};

}  // namespace kalupa
