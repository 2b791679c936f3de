#include "document/presets.h"

#include <array>
#include <string>

#include "document/document.h"
#include "platform/ascii.h"

namespace kalupa {
namespace {

// The preview page's texts: CR LF lines, as the "Parametry pro Test" tab
// keeps them. The page builder puts the <meta charset> of the file encoding
// after the <head> tag. The page has a main landmark and a heading, as
// accessibility checks expect of a page, and a viewport as wide as a phone's
// screen, so that its narrow-screen rules apply there.
constexpr std::string_view kHtml5PreviewBefore =
    "<!DOCTYPE html>\r\n"
    "<html lang=\"cs\">\r\n"
    "<head>\r\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\r\n"
    "<title>Kalupa</title>\r\n"
    "<style>\r\n"
    "table.kalupa { margin: 1em auto; border-collapse: collapse; }\r\n"
    "table.kalupa th, table.kalupa td { padding: 0.2em 0.6em; vertical-align: top; }\r\n"
    ".zl, .rs, .rt, .rp { text-align: left; }\r\n"
    ".zc, .rsc, .rtc, .rpc { text-align: center; }\r\n"
    ".zr, .rsr, .rtr, .rpr { text-align: right; font-variant-numeric: tabular-nums; }\r\n"
    ".rt, .rtc, .rtr { background: #eef; }\r\n"
    ".rp, .rpc, .rpr { font-weight: bold; }\r\n"
    "h1 { font-size: 1.2em; text-align: center; }\r\n"
    // On a phone's narrow screen a table with data labels reads as
    // "label: value" lines, one row after another; its head is left to
    // screen readers.
    "@media (max-width: 40em) {\r\n"
    "table.kalupa:has(td[data-label]) thead { position: absolute; width: 1px; height: 1px; "
    "overflow: hidden; clip-path: inset(50%); white-space: nowrap; }\r\n"
    "table.kalupa [data-label] { display: block; text-align: left; }\r\n"
    "table.kalupa [data-label]::before { content: attr(data-label) \": \"; font-weight: bold; }\r\n"
    "}\r\n"
    "</style>\r\n"
    "</head>\r\n"
    "<body>\r\n"
    "<main>\r\n"
    "<h1>N\xE1hled tabulky</h1>\r\n";  // "Náhled tabulky"
constexpr std::string_view kHtml5PreviewAfter =
    "</main>\r\n"
    "</body>\r\n"
    "</html>\r\n";

constexpr std::array kHtml5 = {
    PresetValue{SettingKey::centreTable, "0"},
    PresetValue{SettingKey::tableTag, "1"},
    PresetValue{SettingKey::tableAttributes, "class=\"kalupa\""},
    PresetValue{SettingKey::headAndBody, "1"},
    PresetValue{SettingKey::upperCaseTags, "0"},
    PresetValue{SettingKey::valignTop, "0"},
    PresetValue{SettingKey::valignWithoutBreak, "0"},
    PresetValue{SettingKey::valignShort, "0"},
    // Empty cells stay empty and the markup is indented.
    PresetValue{SettingKey::fillEmptyCells, "0"},
    PresetValue{SettingKey::indent, "1"},
    PresetValue{SettingKey::headerCellLeft, "class=\"zl\""},
    PresetValue{SettingKey::headerCellCentre, "class=\"zc\""},
    PresetValue{SettingKey::headerCellRight, "class=\"zr\""},
    PresetValue{SettingKey::style1CellLeft, "class=\"rs\""},
    PresetValue{SettingKey::style1CellCentre, "class=\"rsc\""},
    PresetValue{SettingKey::style1CellRight, "class=\"rsr\""},
    PresetValue{SettingKey::style2CellLeft, "class=\"rt\""},
    PresetValue{SettingKey::style2CellCentre, "class=\"rtc\""},
    PresetValue{SettingKey::style2CellRight, "class=\"rtr\""},
    PresetValue{SettingKey::lastRowCellLeft, "class=\"rp\""},
    PresetValue{SettingKey::lastRowCellCentre, "class=\"rpc\""},
    PresetValue{SettingKey::lastRowCellRight, "class=\"rpr\""},
    PresetValue{SettingKey::autoDirection, "1"},
    PresetValue{SettingKey::fileEncoding, "1"},
    PresetValue{SettingKey::previewBefore, kHtml5PreviewBefore},
    PresetValue{SettingKey::previewAfter, kHtml5PreviewAfter},
};

}  // namespace

std::span<const PresetValue> PresetValues(Preset /*preset*/) {
    return kHtml5;
}

std::optional<Preset> PresetNamed(std::string_view name) {
    if (EqualsIgnoringAsciiCase(name, "html5")) {
        return Preset::Html5;
    }
    return std::nullopt;
}

void ApplyPreset(Preset preset, Document& document) {
    for (const PresetValue& value : PresetValues(preset)) {
        const SettingDescriptor& setting = Setting(value.key);
        switch (setting.kind) {
            case SettingKind::Text:
            case SettingKind::Number:
            case SettingKind::Memo:
                document.setText(setting, std::string(value.value));
                break;
            case SettingKind::Flag:
                document.setFlag(setting, value.value == "1");
                break;
            case SettingKind::Choice:
                document.setChoice(setting, value.value == "1" ? 1 : 0);
                break;
        }
    }
}

void ApplyDefaultParameters(Document& document) {
    for (const SettingDescriptor& setting : SettingsTable()) {
        if (setting.place == SettingPlace::None || setting.key == "rows" ||
            setting.key == "columns" || setting.key == "columnTableRows") {
            continue;
        }
        switch (setting.kind) {
            case SettingKind::Flag:
                document.setFlag(setting, setting.defaultValue == "1");
                break;
            case SettingKind::Choice:
                document.setChoice(setting, setting.defaultValue == "1" ? 1 : 0);
                break;
            case SettingKind::Text:
            case SettingKind::Number:
            case SettingKind::Memo:
                document.setText(setting, std::string(setting.defaultValue));
                break;
        }
    }
}

}  // namespace kalupa
