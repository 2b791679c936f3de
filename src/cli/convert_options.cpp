/*
 * Holds the help text of kalupa-convert and turns its arguments into a ConvertOptions. The parser
 * walks the arguments once from left to right, and options that need a value take the next
 * argument with them. The first argument it cannot accept ends the parse with a message in `error`
 * and no options. Files are neither opened nor checked here, and table options that were not given
 * stay absent, so that the caller can fill them from the saved settings.
 */
#include "cli/convert_options.h"

#include "params/table_options.h"
#include "platform/cp1250.h"
#include "platform/text_encoding.h"
#include "state/version.h"

namespace kalupa {

// UTF-8, written to the terminal as it stands. Some literals are split after a \x escape because
// the escape would also swallow a following hex digit, such as the e after \xA1.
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
    "Exit status: 0 success; 1 the conversion stopped on a number setting that\n"
    "is no whole number (nothing written); 2 a usage error, an unreadable input\n"
    "(such as a quote never closed with --spreadsheet), a parameter file that\n"
    "cannot be loaded whole, or a table too large for the limits or the memory\n"
    "(nothing written).\n";

// When an option is repeated the last one wins: --caption a --caption b leaves b. A second input
// file is refused instead. `error` is set only on failure.
std::optional<ConvertOptions> ParseConvertOptions(const std::vector<std::string>& args,
                                                  std::string& error) {
    ConvertOptions options;
    bool onlyFiles = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the argument after the option and moves i onto it, so the loop does not read it
        // again as an option or a file. It is taken whatever it looks like: --output --help names
        // a file called --help. At the end of the list it sets `error` and returns nothing, and
        // the caller must then return too.
        auto value = [&](const char* option) -> std::optional<std::string> {
            if (i + 1 >= args.size()) {
                error = std::string(option) + " needs a value";
                return std::nullopt;
            }
            return args[++i];
        };
        // Does not end the parse: a wrong argument later on still gives a usage error and not the
        // help.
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
            // All codes are checked before they are stored. Lower-case letters are refused, and an
            // empty value passes and sets no alignment.
            for (const char c : *codes) {
                if (c != 'L' && c != 'S' && c != 'P') {
                    error = "--align takes the letters L, S and P only, not '" + *codes + "'";
                    return std::nullopt;
                }
            }
            options.alignment = *codes;
        } else if (!onlyFiles && (a == "--spreadsheet" || a == "--no-spreadsheet")) {
            // Has three states: on, off or absent. --no-spreadsheet stores false, which overrides
            // a saved setting that is on, while leaving out both options keeps the saved one.
            options.spreadsheet = a == "--spreadsheet";
        } else if (!onlyFiles && (a == "--escape" || a == "--no-escape")) {
            options.escape = a == "--escape";
        } else if (!onlyFiles && (a == "--cell-break" || a == "--caption")) {
            // The value is converted from the terminal's UTF-8 to the program's own text before it
            // is stored. An empty value still counts as given, so --caption "" replaces a saved
            // caption.
            const std::optional<std::string> text = value(a.c_str());
            if (!text) {
                return std::nullopt;
            }
            (a == "--caption" ? options.caption : options.cellBreak) =
                OneLineText(Utf8ToText(*text));
        } else if (!onlyFiles && (a == "--from" || a == "--to")) {
            const std::optional<std::string> name = value(a.c_str());
            if (!name) {
                return std::nullopt;
            }
            const std::optional<TextEncoding> encoding = EncodingNamed(*name);
            const bool from = a == "--from";
            // Tested before the check for an unknown name, and for --from only. An empty `from`
            // means the encoding is recognised from the input, whereas the default is
            // Windows-1250.
            if (from && *name == "auto") {
                options.from.reset();
            } else if (!encoding) {
                error = a + " takes windows-1250" + (from ? ", utf-8 or auto" : " or utf-8") +
                        ", not '" + *name + "'";
                return std::nullopt;
            } else if (from) {
                options.from = *encoding;
            } else {
                options.to = *encoding;
            }
        } else if (!onlyFiles && a == "--") {
            // After this every argument is a file name, even one that starts with a dash, because
            // all the option branches require !onlyFiles.
            onlyFiles = true;
        } else if (!onlyFiles && a.size() > 1 && a[0] == '-') {
            // A lone "-" is one character long, so it is not an option here and falls through to
            // the input file.
            error = "unknown option " + a;
            return std::nullopt;
        } else if (options.inputFile) {
            error = "only one input file can be given";
            return std::nullopt;
        } else {
            options.inputFile = a;
        }
    }
    // Done after the loop, so that "-" still counts as the one input file while parsing: "-
    // table.txt" is refused. It also applies after "--", so a file really called "-" must be given
    // as "./-".
    if (options.inputFile && *options.inputFile == "-") {
        options.inputFile.reset();
    }
    return options;
}

}  // namespace kalupa
