#include "cli/convert_options.h"

#include <algorithm>
#include <array>

#include "document/settings_table.h"
#include "params/own_settings.h"
#include "platform/text_encoding.h"
#include "state/version.h"

namespace kalupa {

const char* const kConvertUsage =
    "Usage: kalupa-convert [--params FILE] [--align CODES] [--from ENCODING]\n"
    "                      [--to ENCODING] [--output FILE] [--spreadsheet]\n"
    "                      [--cell-break TEXT] [--escape] [--caption TEXT] [FILE]\n"
    "       kalupa-convert --help | --version\n"
    "\n"
    "Turns a tab-separated table into HTML table markup, exactly as Kalupa's\n"
    "\"Konverze do bun\xC4\x9Bk\" and \"Konverze do TABLE\" do in the window.\n"
    "\n"
    "  FILE            the table: lines are rows (CR LF, CR or LF end a line),\n"
    "                  tabs separate cells; Windows-1250 bytes, taken as they are,\n"
    "                  unless --from says otherwise.\n"
    "                  Standard input when absent or \"-\".\n"
    "  --params FILE   the settings: a Kalupa parameter file (data_kalupa.dat).\n"
    "                  Without it, data_kalupa.dat beside this program when it\n"
    "                  exists, else the one the window saves in\n"
    "                  $XDG_CONFIG_HOME/kalupa/ (~/.config/kalupa/) when it\n"
    "                  exists, else the default settings. Never written.\n"
    "  --align CODES   alignment of data columns 1, 2, ...: one letter each,\n"
    "                  L left, S centre, P right; missing codes are L, extra\n"
    "                  codes are ignored.\n"
    "  --from ENCODING the input's encoding: windows-1250 (the default), utf-8,\n"
    "                  or auto: UTF-8 when the input starts with a byte-order\n"
    "                  mark or is valid UTF-8 with a character beyond ASCII,\n"
    "                  else Windows-1250. Characters Windows-1250 lacks become\n"
    "                  numeric character references (&#8594; for U+2192).\n"
    "  --to ENCODING   the markup's encoding: windows-1250 (the default) or\n"
    "                  utf-8 (no byte-order mark).\n"
    "  --output FILE   write the markup to FILE (created, or replaced only once\n"
    "                  complete) instead of standard output.\n"
    "  --spreadsheet   read cells as spreadsheets copy them: a cell in double\n"
    "                  quotes runs to its closing quote, across tabs and line\n"
    "                  breaks, and \"\" in it is one quote (--no-spreadsheet: off).\n"
    "  --cell-break TEXT\n"
    "                  what a line break inside such a cell becomes; <br>\n"
    "                  unless set.\n"
    "  --escape        write & < > of cell texts as &amp; &lt; &gt; (numeric\n"
    "                  references such as &#8594; stay); --no-escape: off.\n"
    "  --caption TEXT  a <caption> after the table tag; \"\" for none.\n"
    "  --help          this text.\n"
    "  --version       the version, " KALUPA_VERSION
    ".\n"
    "\n"
    "The four table options default to the window's, kept in\n"
    "kalupa_nastaveni.ini beside the parameter file, else off. TEXT is taken\n"
    "as UTF-8, as a terminal gives it.\n"
    "\n"
    "The markup is written byte for byte: each line followed by CR LF, or a\n"
    "single line without a line break when \"V\xC5\xA1"
    "e do jedn\xC3\xA9 \xC5\x99\xC3\xA1"
    "dky\" is on.\n"
    "\n"
    "Tables of any size convert in a few megabytes of memory, read in pieces\n"
    "(from a pipe, through a temporary file in $TMPDIR). Merged cells, a number\n"
    "setting that is no whole number, a line of more than 1 MB or quoted cells\n"
    "read with --spreadsheet need the whole table in memory: at most 2^27 cells\n"
    "and 1 GiB of markup.\n"
    "\n"
    "Exit status: 0 success; 1 the conversion stopped on a number setting that\n"
    "is no whole number (nothing written); 2 a usage error, an unreadable input\n"
    "(such as a quote never closed with --spreadsheet), a parameter file that\n"
    "cannot be loaded whole, or a table too large for the limits or the memory\n"
    "(nothing written).\n";

namespace {

// An option of the converter's own; `apply` takes its value (empty for an
// option without one) and says what is wrong with it.
struct OwnOption {
    std::string_view name;
    bool takesValue;
    bool (*apply)(ConvertOptions& options, const std::string& value, std::string& error);
};

bool takeEncoding(const std::string& option, const std::string& name, ConvertOptions& options,
                  std::string& error) {
    const bool from = option == "--from";
    const std::optional<TextEncoding> encoding = EncodingNamed(name);
    if (from && name == "auto") {
        options.from.reset();
    } else if (!encoding) {
        error = option + " takes windows-1250" + (from ? ", utf-8 or auto" : " or utf-8") +
                ", not '" + name + "'";
        return false;
    } else if (from) {
        options.from = *encoding;
    } else {
        options.to = *encoding;
    }
    return true;
}

constexpr std::array kOwnOptions = {
    OwnOption{"--help", false,
              [](ConvertOptions& o, const std::string&, std::string&) { return o.help = true; }},
    OwnOption{"--version", false,
              [](ConvertOptions& o, const std::string&, std::string&) { return o.version = true; }},
    OwnOption{"--params", true,
              [](ConvertOptions& o, const std::string& v, std::string&) {
                  o.paramsFile = v;
                  return true;
              }},
    OwnOption{"--output", true,
              [](ConvertOptions& o, const std::string& v, std::string&) {
                  o.outputFile = v;
                  return true;
              }},
    OwnOption{"--align", true,
              [](ConvertOptions& o, const std::string& v, std::string& error) {
                  for (const char c : v) {
                      if (c != 'L' && c != 'S' && c != 'P') {
                          error = "--align takes the letters L, S and P only, not '" + v + "'";
                          return false;
                      }
                  }
                  o.alignment = v;
                  return true;
              }},
    OwnOption{"--from", true,
              [](ConvertOptions& o, const std::string& v, std::string& error) {
                  return takeEncoding("--from", v, o, error);
              }},
    OwnOption{"--to", true,
              [](ConvertOptions& o, const std::string& v, std::string& error) {
                  return takeEncoding("--to", v, o, error);
              }},
};

// The setting of "--name" or, for a flag, "--no-name", and whether it is the
// "--no-" form.
const SettingDescriptor* settingOption(std::string_view arg, bool& negated) {
    if (arg.substr(0, 2) != "--") {
        return nullptr;
    }
    arg.remove_prefix(2);
    negated = arg.substr(0, 3) == "no-";
    if (const SettingDescriptor* setting = SettingWithOption(negated ? arg.substr(3) : arg)) {
        if (!negated || setting->kind == SettingKind::Flag) {
            return setting;
        }
    }
    negated = false;
    return SettingWithOption(arg);
}

}  // namespace

std::optional<ConvertOptions> ParseConvertOptions(const std::vector<std::string>& args,
                                                  std::string& error) {
    ConvertOptions options;
    bool onlyFiles = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The value of an option that takes one: the next argument.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        if (onlyFiles || a == "-" || a.empty() || a[0] != '-') {
            if (options.inputFile) {
                error = "only one input file can be given";
                return std::nullopt;
            }
            options.inputFile = a;
            continue;
        }
        if (a == "--") {
            onlyFiles = true;
            continue;
        }
        const auto own = std::find_if(kOwnOptions.begin(), kOwnOptions.end(),
                                      [&a](const OwnOption& o) { return o.name == a; });
        if (own != kOwnOptions.end()) {
            std::string v;
            if ((own->takesValue && !value(v)) || !own->apply(options, v, error)) {
                return std::nullopt;
            }
            continue;
        }
        bool negated = false;
        if (const SettingDescriptor* setting = settingOption(a, negated)) {
            SettingOption given{setting};
            if (setting->kind == SettingKind::Flag) {
                given.on = !negated;
            } else {
                std::string v;
                if (!value(v)) {
                    return std::nullopt;
                }
                // Arguments come from a terminal, as UTF-8.
                given.text = OneLineText(Utf8ToText(v));
            }
            options.settings.push_back(std::move(given));
            continue;
        }
        error = "unknown option " + a;
        return std::nullopt;
    }
    if (options.inputFile && *options.inputFile == "-") {
        options.inputFile.reset();
    }
    return options;
}

}  // namespace kalupa
