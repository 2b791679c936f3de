#pragma once

#include <QKeyCombination>
#include <span>

class MainWindow;

namespace kalupa {

// Where an item of the main menu stands.
enum class MenuPlace {
    MenuBar,   // directly on the menu bar
    Soubor,    // in the drop-down menu "Soubor"
    Upravy,    // in the drop-down menu "Úpravy"
    Bunky,     // in the drop-down menu "Buňky"
    Napoveda,  // in the drop-down menu "Nápověda"
};

// One item of the main menu, in menu order: the menu bar from left to right,
// each drop-down menu's items top to bottom right after it.
struct MenuItem {
    const char* name;  // object name of the QAction (or QMenu)
    MenuPlace place;
    // UTF-8, its accelerator letter after "&" (unique within its menu);
    // nullptr for a separator.
    const char* caption;
    QKeyCombination key;  // the shortcut; an empty combination for none
    // The window's event method; nullptr for a menu, and for an item that
    // is the control of a setting (bound by SettingsBinding).
    void (MainWindow::*slot)();
    MenuPlace opens = MenuPlace::MenuBar;  // for a drop-down menu: which one
    bool checkable = false;                // the checkable items of one menu exclude each other
};

std::span<const MenuItem> MainMenuItems();

}  // namespace kalupa
