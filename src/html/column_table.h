#pragma once

#include <array>
#include <string>
#include <string_view>

#include "cells/jcell_grid.h"

namespace kalupa {

// The Columns tab: the column parameters table sgSloupce and its row count
// ePocetSloupcu. Row r belongs to data column r of the cell grid; columns 2 to 8
// replace ("~" blanks) the tab settings for that column's cells.
class ColumnTable {
public:
    static constexpr int kColumns = 9;
    // Parameter rows the table holds at most: what five digits can say.
    static constexpr int kMaxRows = 99999;

    ColumnTable();

    JCellGrid sgSloupce{kColumns, 2};

    const std::string& ePocetSloupcu() const { return ePocetSloupcu_; }
    // Runs ePocetSloupcuChange when the text differs.
    void setEPocetSloupcu(std::string text);
    void ePocetSloupcuChange();

    // The nine titles into row 0.
    void SetUpColumnTable();
    // Row numbers into column 0.
    void NumberColumnRows();

    // The parameter rows that follow the count in the parameter file: the
    // count's value when it is a whole number (none when it is below 1), and
    // none for an empty text or one that is no number, so that the saver and
    // the loader always agree on the lines in between.
    static int StoredRowCount(std::string_view countText);

    // Titles (Windows-1250) and widths in pixels of the nine columns.
    static const std::array<std::string_view, kColumns>& Titles();
    static const std::array<int, kColumns>& Widths();

private:
    std::string ePocetSloupcu_ = "1";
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
std::string_view ColumnOverride(const JCellGrid& grid, int column, int dataColumn,
                                std::string_view fallback);

}  // namespace kalupa
