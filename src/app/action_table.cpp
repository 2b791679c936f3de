#include "app/action_table.h"

#include <array>

#include "app/form_Hlavni.h"

namespace kalupa {

std::span<const MenuItemSpec> MainMenuItems() {
    using P = MenuPlace;
    using W = TformHlavni;
    static const std::array kItems = {
        MenuItemSpec{"meSoubor", P::MenuBar, "Soubor", {}, nullptr, P::Soubor},
        MenuItemSpec{"mmSouOtevrit", P::Soubor, "Otevřít (txt)...", Qt::CTRL | Qt::Key_O, &W::mmSouOtevritClick},
        MenuItemSpec{"mmSouUlozitJako", P::Soubor, "Uložit jako (HTML)...", Qt::CTRL | Qt::Key_S, &W::mmSouUlozitJakoClick},
        MenuItemSpec{"mmSouNactiParametry", P::Soubor, "Načti parametry...", {}, &W::mmSouNactiParametryClick},
        MenuItemSpec{"N3", P::Soubor, nullptr, {}, nullptr},
        MenuItemSpec{"mmSouProvedVse", P::Soubor, "Proveď vše", QKeyCombination(Qt::Key_F12), &W::mmSouProvedVseClick},
        MenuItemSpec{"N1", P::Soubor, nullptr, {}, nullptr},
        MenuItemSpec{"mmZavritBezUlozenPar", P::Soubor, "Zavřít bez uložení par.", {}, &W::mmZavritBezUlozenParClick},
        MenuItemSpec{"mmZavrit", P::Soubor, "Zavřít", {}, &W::mmZavritClick},
        MenuItemSpec{"meVlozit", P::MenuBar, "Vložit", QKeyCombination(Qt::Key_F5), &W::meVlozitClick},
        MenuItemSpec{"meKonDoBunek", P::MenuBar, "Konverze do buněk", QKeyCombination(Qt::Key_F6), &W::meKonDoBunekClick},
        MenuItemSpec{"meBunky", P::MenuBar, "Buňky", {}, nullptr, P::Bunky},
        MenuItemSpec{"mmBunRadky", P::Bunky, "Převrátit řádky", {}, &W::mmBunRadkyClick},
        MenuItemSpec{"mmBunSloupce", P::Bunky, "Převrátit sloupce", {}, &W::mmBunSloupceClick},
        MenuItemSpec{"mmBunSikmo", P::Bunky, "Převrátit šikmo", {}, &W::mmBunSikmoClick},
        MenuItemSpec{"meKonDoTable", P::MenuBar, "Konverze do TABLE", QKeyCombination(Qt::Key_F7), &W::meKonDoTableClick},
        MenuItemSpec{"meTest", P::MenuBar, "Test", QKeyCombination(Qt::Key_F9), &W::meTestClick},
        MenuItemSpec{"meKopirovat", P::MenuBar, "Kopírovat", QKeyCombination(Qt::Key_F8), &W::meKopirovatClick},
        MenuItemSpec{"meNapoveda", P::MenuBar, "Nápověda", {}, nullptr, P::Napoveda},
        MenuItemSpec{"mmNapVerzovani", P::Napoveda, "Verzování", {}, &W::mmNapVerzovaniClick},
        MenuItemSpec{"mmNapNapoveda", P::Napoveda, "Nápověda", {}, &W::mmNapNapovedaClick},
        MenuItemSpec{"N2", P::Napoveda, nullptr, {}, nullptr},
        MenuItemSpec{"mmNapOprogramu", P::Napoveda, "O programu...", {}, &W::mmNapOprogramuClick},
    };
    return kItems;
}

}  // namespace kalupa
