/*
 * Serves the parameter file's fields without a window by looking up each control name and passing
 * the value to the settings, the cell table or the column table. Those three are held by
 * reference, so they must outlive this object, and a load changes them directly. The window bounds
 * are just four stored numbers.
 */
#include "params/settings_target.h"

namespace kalupa {

// Searches one-line texts before memos; null means neither has the name. The pointer is writable
// although the method is const, because settings_ is a reference.
std::string* SettingsTarget::settingsText(std::string_view name) const {
    for (const SettingsTextField& f : SettingsTextFields()) {
        if (f.name == name) {
            return &(settings_.*f.member);
        }
    }
    for (const SettingsTextField& f : SettingsMemoFields()) {
        if (f.name == name) {
            return &(settings_.*f.member);
        }
    }
    return nullptr;
}

std::string SettingsTarget::text(std::string_view name) const {
    if (const std::optional<CountField> field = CountFieldNamed(name)) {
        return cells_.text(*field);
    }
    if (name == "ePocetSloupcu") {
        return columns_.ePocetSloupcu();
    }
    const std::string* value = settingsText(name);
    return value != nullptr ? *value : std::string();
}

// Tries the same places in the same order as text(), so a value is read back from where it was
// put. An unknown name is ignored.
void SettingsTarget::setText(std::string_view name, std::string value) {
    if (const std::optional<CountField> field = CountFieldNamed(name)) {
        cells_.setText(*field, std::move(value));
    } else if (name == "ePocetSloupcu") {
        columns_.setEPocetSloupcu(std::move(value));
    } else if (std::string* target = settingsText(name)) {
        *target = std::move(value);
    }
}

bool SettingsTarget::checked(std::string_view name) const {
    for (const SettingsFlagField& f : SettingsFlagFields()) {
        if (f.name == name) {
            return settings_.*f.member;
        }
    }
    return false;
}

void SettingsTarget::setChecked(std::string_view name, bool on) {
    for (const SettingsFlagField& f : SettingsFlagFields()) {
        if (f.name == name) {
            settings_.*f.member = on;
            return;
        }
    }
}

std::string SettingsTarget::columnCell(int col, int row) const {
    return std::string(columns_.sgSloupce.Cells(col, row));
}

void SettingsTarget::setColumnCell(int col, int row, std::string value) {
    columns_.sgSloupce.SetCells(col, row, value);
}

// settingsText also covers the memo fields, so the plain text lookup finds them.
std::string SettingsTarget::memo(std::string_view name) const {
    return text(name);
}

void SettingsTarget::setMemo(std::string_view name, std::string value) {
    setText(name, std::move(value));
}

}  // namespace kalupa
