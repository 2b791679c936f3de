// Fuzz target: the own settings file's reader and writer.
//
// The input is a settings file's content. Checked after every run:
//   - parsing, writing and parsing again gives the same values, and writing
//     those gives the same bytes (the file is stable after one save);
//   - the settings the document takes from it are their defaults or values
//     the settings' kinds allow, and storing them back changes nothing that
//     was not changed.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "document/document.h"
#include "fuzz_support.h"
#include "params/own_settings.h"

using namespace kalupa;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > OwnSettings::kMaxFileBytes) {
        return -1;
    }
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    OwnSettings first;
    first.Parse(content);
    const std::string written = first.Serialize();
    OwnSettings second;
    second.Parse(written);
    if (second.Serialize() != written) {
        fuzz::Fail("a settings file changes when written, read and written again");
    }
    if (first.Serialize() != written) {
        fuzz::Fail("writing the same values twice gives different files");
    }
    Document document;
    ApplyOwnSettings(second, document);
    for (const SettingDescriptor& setting : SettingsTable()) {
        if (!setting.ownFile) {
            continue;
        }
        if (setting.kind == SettingKind::Choice && document.choice(setting) > 1) {
            fuzz::Fail("a choice from the settings file is neither of its options");
        }
        if ((setting.kind == SettingKind::Text || setting.kind == SettingKind::Number) &&
            document.text(setting).find_first_of("\r\n") != std::string::npos) {
            fuzz::Fail("a one-line setting from the settings file holds a line break");
        }
    }
    OwnSettings stored = second;
    StoreOwnSettings(document, stored);
    if (stored.Serialize() != written) {
        fuzz::Fail("storing settings nobody changed rewrote the settings file");
    }
    return 0;
}
