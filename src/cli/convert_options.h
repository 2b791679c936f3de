#pragma once

#include <optional>
#include <string>
#include <vector>

#include "document/presets.h"
#include "platform/language.h"
#include "platform/text_encoding.h"

namespace kalupa {

struct SettingDescriptor;

// A setting given on the command line: a flag's state, or a text (Windows-1250).
struct SettingOption {
    const SettingDescriptor* setting = nullptr;
    bool on = false;
    std::string text = {};
};

// The command line of kalupa-convert.
struct ConvertOptions {
    std::optional<std::string> paramsFile;
    std::string alignment;  // codes of data columns 1, 2, ...: L, S or P
    std::optional<std::string> outputFile;
    std::optional<std::string> inputFile;                          // absent or "-": standard input
    std::optional<TextEncoding> from = TextEncoding::Windows1250;  // none: recognised ("auto")
    TextEncoding to = TextEncoding::Windows1250;
    // Settings of the own settings file given on the command line, in their
    // order; the others come from the own settings file beside the
    // parameter file.
    std::vector<SettingOption> settings;
    // Applied after the own settings file, before the command line's settings.
    std::optional<Preset> preset;
    bool help = false;
    bool version = false;
};

// Parses the arguments after the program's name. Returns the options, or sets
// `error` to a usage message in `language` (UTF-8) and returns nothing.
std::optional<ConvertOptions> ParseConvertOptions(const std::vector<std::string>& args,
                                                  std::string& error,
                                                  Language language = Language::English);

// The text of --help, UTF-8.
extern const char* const kConvertUsage;
extern const char* const kConvertUsageCzech;
const char* ConvertUsage(Language language);

}  // namespace kalupa
