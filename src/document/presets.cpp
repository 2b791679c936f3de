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
// accessibility checks expect of a page.
constexpr std::string_view kHtml5PreviewBefore =
    "<!DOCTYPE html>\r\n"
    "<html lang=\"cs\">\r\n"
    "<head>\r\n"
    "<title>Kalupa</title>\r\n"
    "<style>\r\n"
    "table.kalupa { margin: 1em auto; border-collapse: collapse; }\r\n"
    "table.kalupa th, table.kalupa td { padding: 0.2em 0.6em; vertical-align: top; }\r\n"
    ".zl, .rs, .rt, .rp { text-align: left; }\r\n"
    ".zc, .rsc, .rtc, .rpc { text-align: center; }\r\n"
    ".zr, .rsr, .rtr, .rpr { text-align: right; }\r\n"
    ".rt, .rtc, .rtr { background: #eef; }\r\n"
    ".rp, .rpc, .rpr { font-weight: bold; }\r\n"
    "h1 { font-size: 1.2em; text-align: center; }\r\n"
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
    PresetValue{"centreTable", "0"},
    PresetValue{"tableTag", "1"},
    PresetValue{"tableAttributes", "class=\"kalupa\""},
    PresetValue{"headAndBody", "1"},
    PresetValue{"upperCaseTags", "0"},
    PresetValue{"valignTop", "0"},
    PresetValue{"valignWithoutBreak", "0"},
    PresetValue{"valignShort", "0"},
    PresetValue{"headerCellLeft", "class=\"zl\""},
    PresetValue{"headerCellCentre", "class=\"zc\""},
    PresetValue{"headerCellRight", "class=\"zr\""},
    PresetValue{"style1CellLeft", "class=\"rs\""},
    PresetValue{"style1CellCentre", "class=\"rsc\""},
    PresetValue{"style1CellRight", "class=\"rsr\""},
    PresetValue{"style2CellLeft", "class=\"rt\""},
    PresetValue{"style2CellCentre", "class=\"rtc\""},
    PresetValue{"style2CellRight", "class=\"rtr\""},
    PresetValue{"lastRowCellLeft", "class=\"rp\""},
    PresetValue{"lastRowCellCentre", "class=\"rpc\""},
    PresetValue{"lastRowCellRight", "class=\"rpr\""},
    PresetValue{"fileEncoding", "1"},
    PresetValue{"previewBefore", kHtml5PreviewBefore},
    PresetValue{"previewAfter", kHtml5PreviewAfter},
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
