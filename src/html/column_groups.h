#pragma once

#include <string>
#include <string_view>

#include "cells/cell_grid.h"
#include "document/settings.h"
#include "html/folded_columns.h"
#include "html/table_frame.h"

namespace kalupa {

// The class a column's <col> takes: the value of the class attribute in the
// column's "Parametry TD1" of the column table (quoted or not), "" for none.
std::string ColumnClass(const CellGrid& columnTable, int dataColumn);

// The lines of a <colgroup> for `columns` data columns, after the caption:
// one <col> for each run of neighbouring columns of the same class, with
// span when the run has several. Nothing for a table without columns. A
// column folded into the spans over it is no column of the table: it takes
// no part in a <col>.
std::string ColumnGroupLines(const Settings& s, const TableFrame& frame,
                             const CellGrid& columnTable, int columns,
                             const FoldedColumns* folded = nullptr);

}  // namespace kalupa
