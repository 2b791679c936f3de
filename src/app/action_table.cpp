/*
 * Holds the whole main menu as one flat, constant list. A drop-down menu is a menu bar entry whose
 * last value names the place it opens, and the entries with that place follow it. An entry with a
 * method is a command, even directly on the bar, as "meVlozit" is. Entries without one are menu
 * titles, separators and the two encoding choices.
 */
#include "app/action_table.h"

#include <array>

#include "app/main_window.h"

namespace kalupa {

// Gives a view of a static array that is built on the first call and lives until the program ends,
// so the span and the texts it points to stay valid without a copy.
std::span<const MenuItem> MainMenuItems() {
    using P = MenuPlace;
    using W = MainWindow;
    // The array takes its length from the entries, so adding one needs no count changed, but its
    // position decides where it shows. Values go by position: to reach the checkable flag, the two
    // encoding entries must write out P::MenuBar for `opens`, though it is the default and opens
    // nothing there. An empty {} in the key's place means no shortcut. Separators have names too,
    // each different, but their numbers do not follow the menu order. A new caption needs a letter
    // still free in its own menu; the bar already uses S, P, V, K, B, A, T, O and N.
    static const std::array kItems = {
        MenuItem{"meSoubor", P::MenuBar, "&Soubor", {}, nullptr, P::Soubor},
        MenuItem{"mmSouOtevrit", P::Soubor, "&Otevřít...", Qt::CTRL | Qt::Key_O, &W::openTextFile},
        MenuItem{
            "mmSouOtevritHtml", P::Soubor, "Otevřít tabulku z &HTML...", {}, &W::openHtmlTable},
        MenuItem{"mmSouUlozitJako", P::Soubor, "&Uložit jako (HTML)...", Qt::CTRL | Qt::Key_S,
                 &W::saveMarkupAs},
        MenuItem{"mmSouNactiParametry",
                 P::Soubor,
                 "Načíst &parametry...",
                 {},
                 &W::loadParameterFileFrom},
        MenuItem{"mmSouMoznosti", P::Soubor, "&Možnosti tabulky...", {}, &W::editTableOptions},
        MenuItem{"mmSouVychoziParametry",
                 P::Soubor,
                 "Vý&chozí parametry",
                 {},
                 &W::loadDefaultParameters},
        MenuItem{"N4", P::Soubor, nullptr, {}, nullptr},
        MenuItem{"mmSouKodovaniWin1250",
                 P::Soubor,
                 "Soubory v kódování &Windows-1250",
                 {},
                 nullptr,
                 P::MenuBar,
                 true},
        MenuItem{"mmSouKodovaniUtf8",
                 P::Soubor,
                 "Soubory v kódování UTF-&8",
                 {},
                 nullptr,
                 P::MenuBar,
                 true},
        MenuItem{"N3", P::Soubor, nullptr, {}, nullptr},
        MenuItem{"mmSouProvedVse", P::Soubor, "Provést &vše", QKeyCombination(Qt::Key_F12),
                 &W::runAllSteps},
        MenuItem{"mmSouNahled", P::Soubor, "Živý &náhled", QKeyCombination(Qt::Key_F11),
                 &W::toggleLivePreview},
        MenuItem{"N1", P::Soubor, nullptr, {}, nullptr},
        MenuItem{"mmZavritBezUlozenPar",
                 P::Soubor,
                 "Zavřít &bez uložení parametrů",
                 {},
                 &W::closeWithoutSaving},
        MenuItem{"mmZavrit", P::Soubor, "&Zavřít", {}, &W::closeWindow},
        MenuItem{"meUpravy", P::MenuBar, "Ú&pravy", {}, nullptr, P::Upravy},
        MenuItem{"mmUprZpet", P::Upravy, "&Zpět", Qt::CTRL | Qt::Key_Z, &W::undo},
        MenuItem{"mmUprZnovu", P::Upravy, "Z&novu", Qt::CTRL | Qt::SHIFT | Qt::Key_Z, &W::redo},
        MenuItem{"N5", P::Upravy, nullptr, {}, nullptr},
        MenuItem{"mmUprKopirovatTabulku", P::Upravy, "Kopírovat jako &tabulku",
                 Qt::SHIFT | Qt::Key_F8, &W::copyAsTable},
        MenuItem{"meVlozit", P::MenuBar, "&Vložit", QKeyCombination(Qt::Key_F5), &W::paste},
        MenuItem{"meKonDoBunek", P::MenuBar, "&Konverze do buněk", QKeyCombination(Qt::Key_F6),
                 &W::convertToCells},
        MenuItem{"meBunky", P::MenuBar, "&Buňky", {}, nullptr, P::Bunky},
        MenuItem{"mmBunRadky", P::Bunky, "Převrátit řá&dky", {}, &W::reverseRows},
        MenuItem{"mmBunSloupce", P::Bunky, "Převrátit &sloupce", {}, &W::reverseColumns},
        MenuItem{"mmBunSikmo", P::Bunky, "Převrátit ší&kmo", {}, &W::transpose},
        MenuItem{"meKonDoTable", P::MenuBar, "Konverze do T&ABLE", QKeyCombination(Qt::Key_F7),
                 &W::convertToTable},
        MenuItem{"meTest", P::MenuBar, "&Test", QKeyCombination(Qt::Key_F9), &W::openPreview},
        MenuItem{"meKopirovat", P::MenuBar, "K&opírovat", QKeyCombination(Qt::Key_F8),
                 &W::copyMarkup},
        MenuItem{"meNapoveda", P::MenuBar, "&Nápověda", {}, nullptr, P::Napoveda},
        MenuItem{"mmNapVerzovani", P::Napoveda, "&Verzování", {}, &W::showVersionHistory},
        MenuItem{"mmNapNapoveda", P::Napoveda, "&Nápověda", {}, &W::showHelp},
        MenuItem{"N2", P::Napoveda, nullptr, {}, nullptr},
        MenuItem{"mmNapOprogramu", P::Napoveda, "&O programu...", {}, &W::showAbout},
    };
    // The array turns into a span of the same length. This is sound only because kItems is static;
    // a local array would be gone on return.
    return kItems;
}

}  // namespace kalupa
