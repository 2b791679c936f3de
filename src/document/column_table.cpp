/*
 * Keeps the column table's grid in step with its row count text and looks up the overrides the
 * grid holds. Row 0 is for the titles, so a count of n needs n + 1 grid rows, with the numbers 1
 * to n in column 0.
 */
#include "document/column_table.h"

#include <algorithm>

#include "platform/error.h"
#include "platform/str_to_int.h"

namespace kalupa {

ColumnTable::ColumnTable() = default;

const std::array<std::string_view, ColumnTable::kColumns>& ColumnTable::titles() {
    // Some literals are split because a hex escape takes every hex digit after it: "\xF8" followed
    // directly by "ad" would be read as one escape.
    static constexpr std::array<std::string_view, kColumns> kTitles = {
        "Po\xF8"
        "ad\xED",            // Pořadí
        "N\xE1zev sloupce",  // Název sloupce
        "Parametry TH",
        "Parametry TD1",
        "Parametry TD2",
        "Par. pos. \xF8\xE1"
        "dku",  // Par. pos. řádku
        "Text p\xF8"
        "ed",  // Text před
        "Text za",
        "Kon. (VM)",
    };
    return kTitles;
}

void ColumnTable::writeTitles() {
    for (int c = 0; c < kColumns; ++c) {
        grid.setCell(c, 0, titles()[static_cast<std::size_t>(c)]);
    }
}

void ColumnTable::setRowCountText(std::string text) {
    // The initial text "1" already matches the grid's two initial rows, so setting it again needs
    // no resize.
    if (text == rowCount_) {
        return;
    }
    rowCount_ = std::move(text);
    rowCountChanged();
}

void ColumnTable::rowCountChanged() {
    const int n = rowCount_.empty() ? 1 : StrToInt(rowCount_);
    if (n > kMaxRows) {
        throw TableTooLarge();
    }
    // "3" gives 4 grid rows; zero or a negative count leaves just the title row.
    grid.setRowCount(std::max(n, 0) + 1);
    numberRows();
}

void ColumnTable::numberRows() {
    for (int r = 1; r < grid.rowCount(); ++r) {
        grid.setCell(0, r, IntToStr(r));
    }
}

int ColumnTable::storedRowCount(std::string_view countText) {
    const std::optional<int> n = TryStrToInt(countText);
    // "12" gives 12, while "0" and "100000" both give 0.
    if (!n || *n < 1 || *n > kMaxRows) {
        return 0;
    }
    return *n;
}

std::string_view ColumnOverride(const CellGrid& grid, int column, int dataColumn,
                                std::string_view fallback) {
    // The result may be `fallback` itself, so the text behind it must live as long as the result
    // is used.
    const std::string_view text = grid.cell(column, dataColumn);
    if (text.empty()) {
        return fallback;
    }
    if (text == "~") {
        return {};
    }
    return text;
}

}  // namespace kalupa
