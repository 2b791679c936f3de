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

// The encoding of the converter's input: "auto" recognises UTF-16 by its
// byte-order mark and UTF-8 as LooksLikeUtf8 finds it.
enum class InputEncoding { Windows1250, Utf8, Utf16, Auto };

// What the input holds: a tab-separated table, an HTML page, a CSV file.
enum class InputFormat { Text, Html, Csv };

// The command line of kalupa-convert.
struct ConvertOptions {
    std::optional<std::string> paramsFile;
    std::string alignment;  // codes of data columns 1, 2, ...: L, S or P
    std::optional<std::string> outputFile;
    std::optional<std::string> inputFile;  // absent or "-": standard input
    InputEncoding from = InputEncoding::Windows1250;
    TextEncoding to = TextEncoding::Windows1250;
    InputFormat input = InputFormat::Text;
    // The HTML page's table to read, from 1; none: the first with a cell.
    std::optional<std::size_t> table;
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
