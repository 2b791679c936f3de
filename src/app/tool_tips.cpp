/*
 * Holds the Czech tooltips in two constant tables. SetToolTips finds each control by its Qt object
 * name and gives it its text, while ColumnTableToolTip looks a column's text up by number when
 * asked.
 */
#include "app/tool_tips.h"

#include <QWidget>
#include <array>

namespace kalupa {
namespace {

// Both pointers refer to string literals, so the tables need no allocation and live as long as the
// program.
struct ToolTip {
    // Must equal the widget's objectName exactly, including case; a renamed widget loses its
    // tooltip without any error.
    const char* name;
    const char* text;  // UTF-8
};

// The array's size is deduced, so a new control needs only a new entry. The order has no meaning,
// because each entry is looked up by name.
constexpr std::array kToolTips = {
    ToolTip{"rbL", "Zarovnat vybraný sloupec vlevo"},
    ToolTip{"rbS", "Zarovnat vybraný sloupec na střed"},
    ToolTip{"rbP", "Zarovnat vybraný sloupec vpravo"},
    ToolTip{"eRa", "Počet řádků tabulky (bez řádku se šipkami)"},
    ToolTip{"eSl", "Počet sloupců tabulky"},
    ToolTip{"eZahlavi", "Kolik prvních řádků je záhlaví (buňky TH)"},
    ToolTip{"eSkupina", "Po kolika řádcích se střídají styly Řádek 1 a Řádek 2"},
    ToolTip{"ePocetSloupcu", "Počet řádků tabulky parametrů, jeden na každý sloupec buněk"},
    ToolTip{"eMezeraPocet", "Počet mezer jednoho odskoku"},
    ToolTip{"eVAlignMax", "Nejvyšší počet znaků buňky, která dostane valign=\"top\""},
    ToolTip{"chbTdDoRady", "Buňky jednoho řádku psát za sebou na jeden řádek"},
    ToolTip{"chbVkladat", "Do prázdných buněk vložit výplň zvolenou níže"},
    ToolTip{"chbKonTH", "Převést písmena buněk záhlaví (TH)"},
    ToolTip{"chbKonTD1", "Převést písmena buněk řádků stylu 1 (TD1)"},
    ToolTip{"chbKonTD2", "Převést písmena buněk řádků stylu 2 (TD2)"},
    ToolTip{"chbKonTDPos", "Převést písmena buněk posledního řádku (TD pos.)"},
    ToolTip{"chbPosRadek", "Poslední řádek tabulky dostane vlastní styl (Řádek Pos.)"},
};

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

void SetToolTips(QWidget& window) {
    for (const ToolTip& tip : kToolTips) {
        // findChild searches all descendants, so controls nested in tabs or group boxes are found
        // too. It returns null for a missing name, and that entry is skipped.
        if (auto* widget = window.findChild<QWidget*>(QString::fromLatin1(tip.name))) {
            widget->setToolTip(QString::fromUtf8(tip.text));
        }
    }
}

QString ColumnTableToolTip(int column) {
    // Column numbers start at 1 and array indexes at 0: column 1 reads index 0, column 8 reads
    // index 7, and 0 or 9 give an empty string. The size is cast to int so that a negative column
    // compares correctly.
    if (column < 1 || column > static_cast<int>(kColumnToolTips.size())) {
        return {};
    }
    return QString::fromUtf8(kColumnToolTips[static_cast<std::size_t>(column - 1)]);
}

}  // namespace kalupa
