/*
 * Describes the main menu as constant data: one row per entry, in one flat list. A row carries an
 * entry's name, its place, its caption, a key combination and a pointer to the TformHlavni method
 * that handles it. The tree is expressed through places: meBunky names P::Bunky as the place it
 * opens, and the mmBun rows give P::Bunky as the place they belong to. The list is built on the
 * first call and shared by later ones.
 */
#include "app/action_table.h"

#include <array>

#include "app/form_Hlavni.h"

namespace kalupa {

// The handlers are pointers to members, so the rows are bound to no window; calling one needs a
// TformHlavni object.
std::span<const MenuItem> MainMenuItems() {
    using P = MenuPlace;
    using W = TformHlavni;
    // Rows that open a submenu have a null handler and name their place in the sixth field; N1 to
    // N4 have neither caption nor handler. The two encoding rows spell out P::MenuBar there only
    // because positional initialisers cannot skip a field to reach the final true. Keep key
    // combinations distinct, since Qt treats a shortcut shared by two active entries as ambiguous.
    static const std::array kItems = {
        MenuItem{"meSoubor", P::MenuBar, "Soubor", {}, nullptr, P::Soubor},
        MenuItem{"mmSouOtevrit", P::Soubor, "Otevřít (txt)...", Qt::CTRL | Qt::Key_O,
                 &W::mmSouOtevritClick},
        MenuItem{"mmSouUlozitJako", P::Soubor, "Uložit jako (HTML)...", Qt::CTRL | Qt::Key_S,
                 &W::mmSouUlozitJakoClick},
        MenuItem{"mmSouNactiParametry",
                 P::Soubor,
                 "Načti parametry...",
                 {},
                 &W::mmSouNactiParametryClick},
        MenuItem{"mmSouMoznosti", P::Soubor, "Možnosti tabulky...", {}, &W::mmSouMoznostiClick},
        MenuItem{"N4", P::Soubor, nullptr, {}, nullptr},
        MenuItem{"mmSouKodovaniWin1250",
                 P::Soubor,
                 "Soubory v kódování Windows-1250",
                 {},
                 &W::mmSouKodovaniWin1250Click,
                 P::MenuBar,
                 true},
        MenuItem{"mmSouKodovaniUtf8",
                 P::Soubor,
                 "Soubory v kódování UTF-8",
                 {},
                 &W::mmSouKodovaniUtf8Click,
                 P::MenuBar,
                 true},
        MenuItem{"N3", P::Soubor, nullptr, {}, nullptr},
        MenuItem{"mmSouProvedVse", P::Soubor, "Proveď vše", QKeyCombination(Qt::Key_F12),
                 &W::mmSouProvedVseClick},
        MenuItem{"N1", P::Soubor, nullptr, {}, nullptr},
        MenuItem{"mmZavritBezUlozenPar",
                 P::Soubor,
                 "Zavřít bez uložení par.",
                 {},
                 &W::mmZavritBezUlozenParClick},
        MenuItem{"mmZavrit", P::Soubor, "Zavřít", {}, &W::mmZavritClick},
        MenuItem{"meVlozit", P::MenuBar, "Vložit", QKeyCombination(Qt::Key_F5), &W::meVlozitClick},
        MenuItem{"meKonDoBunek", P::MenuBar, "Konverze do buněk", QKeyCombination(Qt::Key_F6),
                 &W::meKonDoBunekClick},
        MenuItem{"meBunky", P::MenuBar, "Buňky", {}, nullptr, P::Bunky},
        MenuItem{"mmBunRadky", P::Bunky, "Převrátit řádky", {}, &W::mmBunRadkyClick},
        MenuItem{"mmBunSloupce", P::Bunky, "Převrátit sloupce", {}, &W::mmBunSloupceClick},
        MenuItem{"mmBunSikmo", P::Bunky, "Převrátit šikmo", {}, &W::mmBunSikmoClick},
        MenuItem{"meKonDoTable", P::MenuBar, "Konverze do TABLE", QKeyCombination(Qt::Key_F7),
                 &W::meKonDoTableClick},
        MenuItem{"meTest", P::MenuBar, "Test", QKeyCombination(Qt::Key_F9), &W::meTestClick},
        MenuItem{"meKopirovat", P::MenuBar, "Kopírovat", QKeyCombination(Qt::Key_F8),
                 &W::meKopirovatClick},
        MenuItem{"meNapoveda", P::MenuBar, "Nápověda", {}, nullptr, P::Napoveda},
        MenuItem{"mmNapVerzovani", P::Napoveda, "Verzování", {}, &W::mmNapVerzovaniClick},
        MenuItem{"mmNapNapoveda", P::Napoveda, "Nápověda", {}, &W::mmNapNapovedaClick},
        MenuItem{"N2", P::Napoveda, nullptr, {}, nullptr},
        MenuItem{"mmNapOprogramu", P::Napoveda, "O programu...", {}, &W::mmNapOprogramuClick},
    };
    // The span copies no rows, so the array must stay static: with an automatic one the caller
    // would hold a dangling view. Its length follows the number of rows.
    return kItems;
}

}  // namespace kalupa
