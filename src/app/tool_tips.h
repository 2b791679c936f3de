#pragma once

#include <QString>

class QWidget;

namespace kalupa {

// Czech tooltips for the window's terse controls: the alignment buttons, the
// count fields and the check boxes whose captions are tag names or
// abbreviations. Controls missing from `window` are skipped.
void SetToolTips(QWidget& window);

// The tooltip of column `column` (1 to 8) of the column parameters table,
// which says what its values do; empty for another number.
QString ColumnTableToolTip(int column);

}  // namespace kalupa
