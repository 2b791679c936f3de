#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "document/presets.h"
#include "platform/language.h"
#include "platform/text_encoding.h"

namespace kalupa {

struct SettingDescriptor;

// A setting given on the command line: a flag's state, a choice's option (0
// or 1), or a text (Windows-1250).
struct SettingOption {
    const SettingDescriptor* setting = nullptr;
    bool on = false;
    int choice = 0;
    std::string text = {};
};

// The encoding of the converter's input: "auto" recognises UTF-16 by its
// byte-order mark and UTF-8 as LooksLikeUtf8 finds it.
enum class InputEncoding { Windows1250, Utf8, Utf16, Auto };

// What the input holds: a tab-separated table, an HTML page, a CSV file.
enum class InputFormat { Text, Html, Csv };

// What the converter writes: Kalupa's HTML table, or a Markdown pipe table.
enum class OutputFormat { Html, Markdown };

// The command line of kalupa-convert.
struct ConvertOptions {
    std::optional<std::string> paramsFile;
    std::string alignment;  // codes of data columns 1, 2, ...: L, S or P
    std::optional<std::string> outputFile;
    std::optional<std::string> inputFile;  // absent or "-": standard input
    // Every FILE given, in order; more than one, or --suffix, or an output
    // folder, makes a run of many files, each written to a file of its own.
    std::vector<std::string> inputFiles;
    // A run of many files: each NAME.ext is written beside itself as NAME
    // and this suffix.
    std::optional<std::string> suffix;
    InputEncoding from = InputEncoding::Windows1250;
    TextEncoding to = TextEncoding::Windows1250;
    InputFormat input = InputFormat::Text;
    bool inputGiven = false;  // --input said it; else a run of many files goes by the extension
    OutputFormat format = OutputFormat::Html;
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

// The text of --help, UTF-8, made from the converter's own options and the
// settings table.
std::string ConvertUsage(Language language);

// The converter's own options (not settings): each with its value's name
// (empty for none) and its help line, English and Czech (UTF-8).
struct OwnOptionHelp {
    std::string_view name;       // "--output"
    std::string_view shortName;  // "-o", or empty
    std::string_view value;      // "FILE", or empty
    std::string_view valueCzech;
    std::string_view help;
    std::string_view helpCzech;
    // The words the value may be, between "|", for completion; empty for any.
    std::string_view words = {};
};
std::span<const OwnOptionHelp> OwnOptionsHelp();

// A setting's option as --help and the manual show it ("--header-rows N",
// "--escape, --no-escape", "--filler nbsp|text").
std::string SettingOptionSynopsis(const SettingDescriptor& setting, Language language);

}  // namespace kalupa
