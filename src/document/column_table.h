#pragma once

#include <array>
#include <string>
#include <string_view>

#include "cells/cell_grid.h"

namespace kalupa {

// The column table: one row of overrides for each data column of the cell
// table, and its row count. Row r belongs to data column r; columns 2 to 8
// replace ("~" blanks) the settings for that column's cells.
class ColumnTable {
public:
    static constexpr int kColumns = 9;
    // Parameter rows the table holds at most: what five digits can say.
    static constexpr int kMaxRows = 99999;

    ColumnTable();

    CellGrid grid{kColumns, 2};

    // The number of rows, as a number text.
    const std::string& rowCountText() const { return rowCount_; }
    // Resizes the table when the text differs.
    void setRowCountText(std::string text);

    // The nine titles into row 0.
    void writeTitles();
    // Row numbers into column 0.
    void numberRows();

    // The parameter rows that follow the count in the parameter file: the
    // count's value when it is a whole number (none when it is below 1), and
    // none for an empty text or one that is no number, so that the saver and
    // the loader always agree on the lines in between.
    static int storedRowCount(std::string_view countText);

    // Titles of the nine columns.
    static const std::array<std::string_view, kColumns>& titles();

private:
    void rowCountChanged();

    std::string rowCount_ = "1";
};

// Columns of the table read by cell rendering.
enum ColumnTableColumn {
    kColName = 1,
    kColTH = 2,
    kColTD1 = 3,
    kColTD2 = 4,
    kColLastRow = 5,
    kColTextBefore = 6,
    kColTextAfter = 7,
    kColCaseDirection = 8,
};

// The cell of `grid` in `column` and row `dataColumn`: its text when neither
// empty nor exactly "~", "" for "~", `fallback` when empty. Rows beyond the
// table's count still apply with the texts they kept.
std::string_view ColumnOverride(const CellGrid& grid, int column, int dataColumn,
                                std::string_view fallback);

}  // namespace kalupa
