/*
 * Supplies tooltip texts as QString from UTF-8 literals: one chosen by a switch over the
 * alignment, the other looked up in a fixed array by column number. Neither function keeps state.
 */
#include "app/tool_tips.h"

#include <array>

namespace kalupa {
namespace {

// Columns 1 to 8 of the column parameters table.
constexpr std::array<const char*, 8> kColumnToolTips = {
    "Název sloupce: jen pro vaši orientaci, do tabulky se nepíše",
    "Parametry TH: atributy buněk záhlaví tohoto sloupce (~ = žádné)",
    "Parametry TD1: atributy buněk řádků stylu 1 (~ = žádné)",
    "Parametry TD2: atributy buněk řádků stylu 2 (~ = žádné)",
    "Par. pos. řádku: atributy buňky posledního řádku (~ = žádné)",
    "Text před: text vložený před obsah buňky (~ = žádný)",
    "Text za: text vložený za obsah buňky (~ = žádný)",
    "Kon. (VM): směr konverze písmen; V = velká, jiný text = malá, prázdné = podle karty "
    "Parametry",
};

}  // namespace

QString AlignmentButtonToolTip(Align align) {
    switch (align) {
        case Align::Centre:
            return QString::fromUtf8("Zarovnat vybraný sloupec na střed");
        case Align::Right:
            return QString::fromUtf8("Zarovnat vybraný sloupec vpravo");
        case Align::Number:
            return QString::fromUtf8(
                "Vybraný sloupec je číselný: zarovná se vpravo a buňky, které jsou čísly, se "
                "zapíší ve Formátu čísel (minus, mezery mezi tisíci, desetinná čárka)");
        // Left leaves the switch and takes the text after it, which also serves a value outside
        // the enumerators, so every path returns a tooltip.
        case Align::Left:
            break;
    }
    return QString::fromUtf8("Zarovnat vybraný sloupec vlevo");
}

QString ColumnTableToolTip(int column) {
    // Checked before the cast below, since a column of 0 would turn into a huge index.
    if (column < 1 || column > static_cast<int>(kColumnToolTips.size())) {
        return {};
    }
    // Columns count from 1 and the array from 0: column 1 reads entry 0, column 8 entry 7.
    return QString::fromUtf8(kColumnToolTips[static_cast<std::size_t>(column - 1)]);
}

}  // namespace kalupa
