#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cells/cell_rows.h"

namespace kalupa {

// A table read from an HTML page or a CSV file: its cells, with the merge
// markers where cells span others, and what it says of itself.
struct ImportedTable {
    CellRows cells;
    // Rows at the top that are header rows; 0 when the table names none.
    int headerRows = 0;
    // Rows at the end in a footer (<tfoot>); 0 for none.
    int footerRows = 0;
    // Columns from the first whose cells are header cells (th) in every row
    // after the header rows; 0 for none.
    int headerColumns = 0;
    // Some cell is followed by "~" cells: it spans columns.
    bool columnSpans = false;
    // Some cells are "^": a cell above spans rows.
    bool rowSpans = false;
    // The rows (from 0, ascending) with such "^" cells: a "^" of another row
    // is the text of a cell.
    std::vector<std::size_t> rowsJoiningAbove;
    // Its caption, when it has one.
    std::optional<std::string> caption;
    // One code a column ("L", "S", "P"), the alignment most of the column's
    // body cells ask for, " " where they do not agree; empty when the table
    // says nothing of alignment (a CSV file).
    std::string columnAlignment;
};

}  // namespace kalupa
