#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "document/setting_keys.h"

namespace kalupa {

class Document;

// A named set of setting values that a user applies at once and can then
// edit; the defaults of the settings table undo it.
enum class Preset { Html5 };

// One value of a preset: a setting's key and its value as the settings table
// writes defaults ("1"/"0" for a flag, "0"/"1" for a choice's option).
struct PresetValue {
    SettingKey key;
    std::string_view value;
};

// "HTML5": markup without obsolete elements and attributes (no <center>, no
// valign, attribute values quoted), alignment by class, UTF-8 files, and a
// preview page with <!DOCTYPE html>, its language and a small style sheet
// for those classes that also centres the table.
std::span<const PresetValue> PresetValues(Preset preset);

// The preset of a name ("html5", in any letter case).
std::optional<Preset> PresetNamed(std::string_view name);

// Gives every parameter its default, through the document's operations, as
// a new parameter file would hold it; the window's bounds and the size of the
// tables (rows, columns, rows of the column table) stay, so the cells do.
void ApplyDefaultParameters(Document& document);

// Gives every setting of the preset its value, through the document's
// operations (so the window shows them and the own settings file keeps them).
void ApplyPreset(Preset preset, Document& document);

}  // namespace kalupa
