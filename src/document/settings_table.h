#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "document/setting_keys.h"

namespace kalupa {

class Document;

// What a setting holds, and so which control shows it.
enum class SettingKind {
    Text,    // a one-line text (a line edit)
    Number,  // a number text (a line edit that holds no markup)
    Flag,    // on or off (a check box)
    Choice,  // one of two (two exclusive buttons), or neither
    Memo,    // a text of several lines (a text edit)
};

// Where the control of a setting stands.
enum class SettingPlace {
    MainForm,       // the window's form, by its object name
    OptionsDialog,  // "Možnosti tabulky", made from the table
    FileMenu,       // two exclusive items of the "Soubor" menu (a choice)
    None,           // no control (the window's bounds)
};

// How kalupa-convert's streaming run of a tab-separated text stands to a
// setting: a setting whose value needs the cells sends a run to the grid
// unless it keeps its default.
enum class TextPathUse {
    NeedsCells,  // written only from the whole grid of cells
    Streamed,    // written by the streaming renderer exactly as the generator does
    NotRead,     // never read by a conversion of text
};

// How a descriptor reaches its value in a Document. The functions fitting its
// kind are set: texts for Text, Number and Memo, a flag, or a choice (0 the
// first option, 1 the second, 2 neither). Setters go through the document's
// operations, so a count's change operation runs (and may throw).
struct SettingAccess {
    std::string (*text)(const Document&) = nullptr;
    void (*setText)(Document&, std::string) = nullptr;
    bool (*flag)(const Document&) = nullptr;
    void (*setFlag)(Document&, bool) = nullptr;
    int (*choice)(const Document&) = nullptr;
    void (*setChoice)(Document&, int) = nullptr;
};

// Lines of the parameter file that a memo takes: its line count, then its
// lines, after the column table's rows, in the table's order.
inline constexpr int kAfterColumnRows = -1;

// One setting: everything the parameter file, the own settings file, the
// window's controls and the converter's options know of it.
struct SettingDescriptor {
    // Its name: the key in the own settings file, and what the code calls it.
    std::string_view key = {};
    SettingKind kind = SettingKind::Text;
    // Its line in data_kalupa.dat, from 2; a choice has two lines, its first
    // button's and then its second's. 0: the file has no line for it (it is
    // kept in the own settings file instead); kAfterColumnRows for a memo.
    int paramLine = 0;
    // A Number line the parameter file keeps as written instead of as the
    // whole number it reads.
    bool paramTextAsWritten = false;
    // Kept in the own settings file (kalupa_nastaveni.ini) under `key`.
    bool ownFile = false;
    SettingPlace place = SettingPlace::MainForm;
    // The object name of its control; a choice: of its first button.
    std::string_view control = {};
    // A choice: the object name of its second button.
    std::string_view secondControl = {};
    // The longest text the user may type, 0 for no limit.
    int maxLength = 0;
    // Typing takes digits only.
    bool digitsOnly = false;
    // The default: a text, "1" or "0" for a flag, "0" or "1" for a choice.
    std::string_view defaultValue = {};
    // The control's tooltip and, for a control made from the table, its
    // caption; UTF-8.
    std::string_view toolTip = {};
    std::string_view caption = {};
    // A choice made from the table: the captions of its two buttons, UTF-8;
    // `caption` is then the label before them.
    std::string_view firstCaption = {};
    std::string_view secondCaption = {};
    // kalupa-convert's option, "--" and this name; a flag also has "--no-"
    // and this name. Empty for none.
    std::string_view option = {};
    // A choice kept in the own settings file: the values it writes for its
    // two options.
    std::string_view firstValue = {};
    std::string_view secondValue = {};
    // The keys of the flags that enable this setting's control, between "|":
    // it is enabled while any of them is on.
    std::string_view enabledBy = {};
    // A choice, or a flag given as a word: the option's two values, "first|second"
    // (a flag's: "off|on"), instead of 0 and 1.
    std::string_view optionValues = {};
    // The option's line in --help, English and Czech, UTF-8; a row with an
    // option has both.
    std::string_view help = {};
    std::string_view helpCzech = {};
    TextPathUse textPath = TextPathUse::NeedsCells;
    SettingAccess access = {};
};

// Every setting, the parameter file's lines first and in their order.
std::span<const SettingDescriptor> SettingsTable();

// The setting of a key, of a control's object name (either button of a
// choice), or of a converter option's name.
const SettingDescriptor* SettingWithKey(std::string_view key);
const SettingDescriptor* SettingWithControl(std::string_view control);
const SettingDescriptor* SettingWithOption(std::string_view option);
// The setting the code names.
const SettingDescriptor& Setting(SettingKey key);

// Writes every default of the table into `document`.
void ApplyDefaults(Document& document);

}  // namespace kalupa
