#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kalupa {

// One option of kalupa-convert as its documents and completions show it:
// the converter's own options and every settings row with an option.
struct OptionDoc {
    std::string name;                // "--header-rows"
    std::string shortName;           // "-o", or empty
    std::string negated;             // "--no-escape" for a flag, or empty
    std::string value;               // "N", "TEXT", "FILE", ...; empty for none
    std::vector<std::string> words;  // the values it takes, when they are few
    bool fileValue = false;          // its value names a file or a folder
    std::string help;                // English, UTF-8
};

// Every option, the converter's own first, then the settings in the table's order.
std::vector<OptionDoc> ConvertOptionDocs();

// The OPTIONS section's entries of the manual page (troff).
std::string ManPageOptions();
// The option list of the manual (Markdown).
std::string ManualOptions();

enum class Shell { Bash, Zsh, Fish };
// The completion script of `shell` for kalupa-convert.
std::string CompletionScript(Shell shell);

}  // namespace kalupa
