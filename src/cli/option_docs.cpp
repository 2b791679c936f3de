/*
 * Gathers the converter's options into one list of OptionDoc records and renders that list as
 * troff, as Markdown or as a completion script for a shell. The records come from OwnOptionsHelp
 * and SettingsTable and are built afresh on each call, with no state kept between calls. The
 * renderers read the same records in the same order, so their outputs agree on names and values.
 * Each format has its own quoting, done by the small helpers at the top just as a text is put into
 * place.
 */
#include "cli/option_docs.h"

#include <initializer_list>
#include <string>
#include <string_view>

#include "cli/convert_options.h"
#include "document/settings_table.h"

namespace kalupa {
namespace {

// Cuts at each bar: "a|b" gives "a" and "b". An empty text gives an empty list, which callers read
// as "no fixed values", and a bar at the very end adds no empty word.
std::vector<std::string> splitWords(std::string_view words) {
    std::vector<std::string> out;
    while (!words.empty()) {
        const std::size_t bar = words.find('|');
        out.emplace_back(words.substr(0, bar));
        words = bar == std::string_view::npos ? std::string_view() : words.substr(bar + 1);
    }
    return out;
}

// A text for troff: backslashes and hyphens as troff writes them, and no
// line taken for a request.
std::string troff(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-') {
            out += "\\-";
        } else {
            out += c;
        }
    }
    // Tested after the loop, which leaves a leading dot or quote unchanged. The inserted \& prints
    // nothing but keeps the character from being first on its line.
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) {
        out.insert(0, "\\&");
    }
    return out;
}

// A help line shortened for a completion menu: up to its first ";" or ":".
std::string shortHelp(std::string_view help) {
    const std::size_t end = help.find_first_of(";:");
    std::string out(help.substr(0, end));
    constexpr std::size_t kLongest = 70;
    if (out.size() > kLongest) {
        // The search starts at index 70 and goes back, so a space exactly there keeps 70 bytes and
        // no word is split. Without a space the cut falls at 70; the dots come on top, for 73
        // bytes at most.
        std::size_t cut = out.rfind(' ', kLongest);
        out.resize(cut == std::string::npos ? kLongest : cut);
        out += "...";
    }
    return out;
}

// A text inside single quotes of a POSIX shell or fish.
std::string singleQuoted(std::string_view text, bool fish) {
    std::string out = "'";
    for (const char c : text) {
        if (c == '\'') {
            // POSIX single quotes have no escape inside, so the quoting is closed, an escaped
            // quote added and the quoting reopened: it's becomes 'it'\''s'. Fish takes \' inside
            // the quotes, which is why a backslash has to be doubled there too.
            out += fish ? "\\'" : "'\\''";
        } else if (c == '\\' && fish) {
            out += "\\\\";
        } else {
            out += c;
        }
    }
    return out + "'";
}

// A description of zsh's _arguments, inside [ ].
std::string zshDescription(std::string_view text) {
    std::string out;
    for (const char c : text) {
        // Brackets would end the description early, and a colon separates the fields of a spec.
        if (c == '[' || c == ']' || c == ':' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out;
}

std::string join(const std::vector<std::string>& words, const char* between) {
    std::string out;
    for (const std::string& w : words) {
        out += (out.empty() ? "" : between) + w;
    }
    return out;
}

}  // namespace

std::vector<OptionDoc> ConvertOptionDocs() {
    std::vector<OptionDoc> docs;
    for (const OwnOptionHelp& o : OwnOptionsHelp()) {
        OptionDoc doc;
        doc.name = o.name;
        doc.shortName = o.shortName;
        doc.value = o.value;
        doc.words = splitWords(o.words);
        // The exact word FILE is what marks a file option; the completions then offer paths for
        // it.
        doc.fileValue = doc.value == "FILE";
        doc.help = o.help;
        docs.push_back(std::move(doc));
    }
    for (const SettingDescriptor& s : SettingsTable()) {
        if (s.option.empty()) {
            continue;
        }
        OptionDoc doc;
        doc.name = "--" + std::string(s.option);
        doc.help = s.help;
        // Listed values are tested before the kind, so a setting that has them is shown with its
        // values and gets no negated form.
        if (!s.optionValues.empty()) {
            doc.words = splitWords(s.optionValues);
            doc.value = join(doc.words, "|");
        } else if (s.kind == SettingKind::Flag) {
            doc.negated = "--no-" + std::string(s.option);
        } else {
            const std::string synopsis = SettingOptionSynopsis(s, Language::English);
            // Takes the last word of the synopsis, so "--header-rows N" gives "N". With no space,
            // rfind gives npos, adding 1 wraps to 0 and the whole synopsis is kept.
            doc.value = synopsis.substr(synopsis.rfind(' ') + 1);
        }
        docs.push_back(std::move(doc));
    }
    return docs;
}

std::string ManPageOptions() {
    std::string out;
    for (const OptionDoc& o : ConvertOptionDocs()) {
        out += ".TP\n";
        const auto bold = [](const std::string& name) { return "\\fB" + troff(name) + "\\fR"; };
        std::string names = o.shortName.empty() ? "" : bold(o.shortName) + ", ";
        names += bold(o.name);
        if (!o.value.empty()) {
            names += " \\fI" + troff(o.value) + "\\fR";
        }
        if (!o.negated.empty()) {
            names += ", " + bold(o.negated);
        }
        // The help starts a line of its own, where a leading dot would be read as a request;
        // troff() guards that. The names line starts with a font escape, so it needs no such
        // guard.
        out += names + "\n" + troff(o.help) + "\n";
    }
    return out;
}

std::string ManualOptions() {
    std::string out;
    for (const OptionDoc& o : ConvertOptionDocs()) {
        std::string names = o.shortName.empty() ? "" : "`" + o.shortName + "`, ";
        names += "`" + o.name + (o.value.empty() ? "" : " " + o.value) + "`";
        if (!o.negated.empty()) {
            names += ", `" + o.negated + "`";
        }
        out += "- " + names + ": " + o.help + "\n";
    }
    return out;
}

std::string CompletionScript(Shell shell) {
    const std::vector<OptionDoc> docs = ConvertOptionDocs();
    std::string out;
    switch (shell) {
        case Shell::Bash: {
            std::vector<std::string> all;
            std::vector<std::string> files;
            std::vector<std::string> free;
            std::string wordCases;
            for (const OptionDoc& o : docs) {
                for (const std::string* name : {&o.shortName, &o.name, &o.negated}) {
                    if (!name->empty()) {
                        all.push_back(*name);
                    }
                }
                if (o.value.empty()) {
                    continue;
                }
                // Both spellings form one case pattern, as in "--name|-n", matched against the
                // word before the cursor. Options without a value never get here, so after them
                // the script goes on to its general completion.
                std::string names = o.name + (o.shortName.empty() ? "" : "|" + o.shortName);
                if (o.fileValue) {
                    files.push_back(names);
                } else if (!o.words.empty()) {
                    wordCases += "        " + names + ")\n            COMPREPLY=($(compgen -W " +
                                 singleQuoted(join(o.words, " "), false) +
                                 " -- \"$cur\"))\n            return\n            ;;\n";
                } else {
                    free.push_back(names);
                }
            }
            out =
                "# bash completion for kalupa-convert, made from its settings table\n"
                "_kalupa_convert() {\n"
                "    local cur=${COMP_WORDS[COMP_CWORD]}\n"
                "    local prev=${COMP_WORDS[COMP_CWORD-1]}\n"
                "    COMPREPLY=()\n"
                "    case $prev in\n";
            out += wordCases;
            out += "        " + join(files, "|") +
                   ")\n            COMPREPLY=($(compgen -f -- \"$cur\"))\n            return\n"
                   "            ;;\n";
            // These values are free text: the branch returns with COMPREPLY still empty, so
            // neither options nor file names are suggested.
            out += "        " + join(free, "|") + ")\n            return\n            ;;\n";
            out +=
                "    esac\n"
                "    if [[ $cur == -* ]]; then\n"
                "        COMPREPLY=($(compgen -W " +
                singleQuoted(join(all, " "), false) +
                " -- \"$cur\"))\n"
                "        return\n"
                "    fi\n"
                "    COMPREPLY=($(compgen -f -- \"$cur\"))\n"
                "}\n"
                "complete -o filenames -F _kalupa_convert kalupa-convert\n";
            break;
        }
        case Shell::Zsh: {
            out =
                "#compdef kalupa-convert\n"
                "# zsh completion for kalupa-convert, made from its settings table\n"
                "_arguments -s -S \\\n";
            for (const OptionDoc& o : docs) {
                // Shortened first and escaped after, so the cut cannot part a backslash from its
                // character and the length limit counts the plain text.
                const std::string description = "[" + zshDescription(shortHelp(o.help)) + "]";
                std::string action;
                if (!o.value.empty()) {
                    action = ":" + zshDescription(o.value) + ":";
                    if (o.fileValue) {
                        action += "_files";
                    } else if (!o.words.empty()) {
                        action += "(" + join(o.words, " ") + ")";
                    } else {
                        // A lone space as the action tells _arguments that a value is required but
                        // has no matches to offer.
                        action += " ";
                    }
                }
                // One quoted spec a line, its parts appended in place.
                const auto specLine = [&out](std::initializer_list<std::string_view> parts) {
                    std::string spec;
                    for (std::string_view part : parts) {
                        spec += part;
                    }
                    out += "  ";
                    // The spec is quoted once it is whole, so a quote in any of its parts is
                    // escaped. The line then ends in a continuation, which the positional spec
                    // after the loop closes by having none.
                    out += singleQuoted(spec, false);
                    out += " \\\n";
                };
                // The "=" lets the value follow in the same word after an equals sign or in the
                // next word; the "+" below does the same for a short option, without the sign.
                specLine({o.name, o.value.empty() ? "" : "=", description, action});
                if (!o.shortName.empty()) {
                    specLine({o.shortName, o.value.empty() ? "" : "+", description, action});
                }
                if (!o.negated.empty()) {
                    specLine({o.negated, "[turn ", o.name, " off]"});
                }
            }
            out += "  '*:table file:_files'\n";
            break;
        }
        case Shell::Fish: {
            out = "# fish completion for kalupa-convert, made from its settings table\n";
            for (const OptionDoc& o : docs) {
                std::string line = "complete -c kalupa-convert";
                if (!o.shortName.empty()) {
                    // Fish wants names without their dashes, so one character is dropped here and
                    // two from the long names, which must therefore start with "--".
                    line += " -s " + o.shortName.substr(1);
                }
                line += " -l " + o.name.substr(2);
                // With -r a value is required and -F offers files for it; -x requires a value and
                // offers no files, leaving just the words given with -a, if there are some.
                if (o.fileValue) {
                    line += " -r -F";
                } else if (!o.words.empty()) {
                    line += " -x -a " + singleQuoted(join(o.words, " "), true);
                } else if (!o.value.empty()) {
                    line += " -x";
                }
                out += line + " -d " + singleQuoted(shortHelp(o.help), true) + "\n";
                if (!o.negated.empty()) {
                    // The negated form is a separate option to fish, so it gets a line of its own
                    // with a description made from the positive name.
                    out += "complete -c kalupa-convert -l " + o.negated.substr(2) + " -d " +
                           singleQuoted("turn " + o.name + " off", true) + "\n";
                }
            }
            break;
        }
    }
    return out;
}

}  // namespace kalupa
