#include "cli/convert_options.h"

namespace kalupa {

const char* const kConvertUsage =
    "Usage: kalupa-convert [--params FILE] [--align CODES] [--output FILE] [FILE]\n"
    "       kalupa-convert --help | --version\n"
    "\n"
    "Turns a tab-separated table into HTML table markup, exactly as Kalupa's\n"
    "\"Konverze do bun\xC4\x9Bk\" and \"Konverze do TABLE\" do in the window.\n"
    "\n"
    "  FILE            the table: lines are rows (CR LF, CR or LF end a line),\n"
    "                  tabs separate cells; Windows-1250 bytes, taken as they are.\n"
    "                  Standard input when absent or \"-\".\n"
    "  --params FILE   the settings: a Kalupa parameter file (data_kalupa.dat).\n"
    "                  Without it, data_kalupa.dat beside this program when it\n"
    "                  exists, else the default settings. Never written.\n"
    "  --align CODES   alignment of data columns 1, 2, ...: one letter each,\n"
    "                  L left, S centre, P right; missing codes are L, extra\n"
    "                  codes are ignored.\n"
    "  --output FILE   write the markup to FILE (created, or replaced only once\n"
    "                  complete) instead of standard output.\n"
    "  --help          this text.\n"
    "  --version       the version, 1.3.\n"
    "\n"
    "The markup is written byte for byte: each line followed by CR LF, or a\n"
    "single line without a line break when \"V\xC5\xA1"
    "e do jedn\xC3\xA9 \xC5\x99\xC3\xA1"
    "dky\" is on.\n"
    "\n"
    "Exit status: 0 success; 1 the conversion stopped on a number setting that\n"
    "is no whole number (nothing written); 2 a usage error, an unreadable input,\n"
    "a parameter file that cannot be loaded whole, or a table too large for the\n"
    "limits or the memory (nothing written).\n";

std::optional<ConvertOptions> ParseConvertOptions(const std::vector<std::string>& args,
                                                  std::string& error) {
    ConvertOptions options;
    bool onlyFiles = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](const char* option) -> std::optional<std::string> {
            if (i + 1 >= args.size()) {
                error = std::string(option) + " needs a value";
                return std::nullopt;
            }
            return args[++i];
        };
        if (!onlyFiles && a == "--help") {
            options.help = true;
        } else if (!onlyFiles && a == "--version") {
            options.version = true;
        } else if (!onlyFiles && a == "--params") {
            options.paramsFile = value("--params");
            if (!options.paramsFile) {
                return std::nullopt;
            }
        } else if (!onlyFiles && a == "--output") {
            options.outputFile = value("--output");
            if (!options.outputFile) {
                return std::nullopt;
            }
        } else if (!onlyFiles && a == "--align") {
            const std::optional<std::string> codes = value("--align");
            if (!codes) {
                return std::nullopt;
            }
            for (const char c : *codes) {
                if (c != 'L' && c != 'S' && c != 'P') {
                    error = "--align takes the letters L, S and P only, not '" + *codes + "'";
                    return std::nullopt;
                }
            }
            options.alignment = *codes;
        } else if (!onlyFiles && a == "--") {
            onlyFiles = true;
        } else if (!onlyFiles && a.size() > 1 && a[0] == '-') {
            error = "unknown option " + a;
            return std::nullopt;
        } else if (options.inputFile) {
            error = "only one input file can be given";
            return std::nullopt;
        } else {
            options.inputFile = a;
        }
    }
    if (options.inputFile && *options.inputFile == "-") {
        options.inputFile.reset();
    }
    return options;
}

}  // namespace kalupa
