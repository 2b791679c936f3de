#pragma once

#include <QString>

#include "cells/alignment.h"

namespace kalupa {

// Czech tooltips for the window's terse controls that are no settings (the
// settings' own are in the settings table): the alignment buttons and the
// columns of the column table.
QString AlignmentButtonToolTip(Align align);

// The tooltip of column `column` (1 to 8) of the column table, which says
// what its values do; empty for another number.
QString ColumnTableToolTip(int column);

}  // namespace kalupa
