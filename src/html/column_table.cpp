/*
 * Keeps the column grid's size in step with its count text and resolves the overrides held in its
 * cells. A changed count resizes the grid, then renumbers column 0; the titles need their own
 * call. Above kMaxRows, resizing throws, while the stored row count is 0.
 */
#include "html/column_table.h"

#include <algorithm>

#include "platform/error.h"
#include "platform/str_to_int.h"

namespace kalupa {

ColumnTable::ColumnTable() = default;

const std::array<std::string_view, ColumnTable::kColumns>& ColumnTable::Titles() {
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

const std::array<int, ColumnTable::kColumns>& ColumnTable::Widths() {
    static constexpr std::array<int, kColumns> kWidths = {40, 80, 90, 90, 90, 90, 90, 90, 55};
    return kWidths;
}

void ColumnTable::SetUpColumnTable() {
    for (int c = 0; c < kColumns; ++c) {
        sgSloupce.SetCells(c, 0, Titles()[static_cast<std::size_t>(c)]);
    }
}

void ColumnTable::setEPocetSloupcu(std::string text) {
    if (text == ePocetSloupcu_) {
        return;
    }
    // Stored before the call, because the handler reads the member.
    ePocetSloupcu_ = std::move(text);
    ePocetSloupcuChange();
}

void ColumnTable::ePocetSloupcuChange() {
    const int n = ePocetSloupcu_.empty() ? 1 : StrToInt(ePocetSloupcu_);
    if (n > kMaxRows) {
        throw Error(std::string(kMsgTableTooLarge));
    }
    // The extra row holds the titles: "3" gives 4 rows, an empty text 2, and "-2" only the title
    // row.
    sgSloupce.SetRowCount(std::max(n, 0) + 1);
    NumberColumnRows();
}

void ColumnTable::NumberColumnRows() {
    for (int r = 1; r < sgSloupce.RowCount(); ++r) {
        sgSloupce.SetCells(0, r, IntToStr(r));
    }
}

int ColumnTable::StoredRowCount(std::string_view countText) {
    // Text that is no number gives 0 here, where ePocetSloupcuChange would stop on it.
    const std::optional<int> n = TryStrToInt(countText);
    if (!n || *n < 1 || *n > kMaxRows) {
        return 0;
    }
    return *n;
}

std::string_view ColumnOverride(const JCellGrid& grid, int column, int dataColumn,
                                std::string_view fallback) {
    const std::string_view text = grid.Cells(column, dataColumn);
    if (text.empty()) {
        return fallback;
    }
    // Only a lone "~" blanks the setting; "~x" is returned as written.
    if (text == "~") {
        return {};
    }
    return text;
}

}  // namespace kalupa
