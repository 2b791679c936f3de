/*
 * Answers requests for help or the version, and turns the other arguments into fields of AppState.
 * The two walks over the arguments are separate: CommandLineInfo only looks and changes nothing,
 * while ReadCommandLine writes the state and hands back what it did not know, which
 * SkippedArgumentLine can word for the terminal. ReadCommandLine has no case for --help or
 * --version and would return them as skipped, so CommandLineInfo has to be asked first.
 */
#include "state/command_line.h"

namespace kalupa {

// The options described here are those ReadCommandLine and CommandLineInfo compare against; a
// change there needs the same change in this text and in the Czech one.
const char* const kKalupaUsage =
    "Usage: kalupa [-a [--rich]] [-d NAME] [-n] [-w VALUE]\n"
    "       kalupa --help | --version\n"
    "\n"
    "Turns a tab-separated table into HTML table markup, in a window.\n"
    "\n"
    "  -a         batch mode: converts the table on the clipboard, puts the\n"
    "             markup on the clipboard and closes.\n"
    "  --rich     with -a, the markup also as a table (text/html) that word\n"
    "             processors and visual editors paste, as \"Kopírovat jako\n"
    "             tabulku\" puts it.\n"
    "  -d NAME    the parameter file (data_kalupa.dat when NAME is empty); a\n"
    "             relative NAME lies in the settings folder, an absolute one\n"
    "             is used as it stands.\n"
    "  -n         never write the parameter file.\n"
    "  -w VALUE   no effect; accepted for the shortcuts of older versions.\n"
    "  --help     this text.\n"
    "  --version  the version, " KALUPA_VERSION
    ".\n"
    "\n"
    "The settings folder is the program's own when data_kalupa.dat stands\n"
    "beside it (a portable copy), else $XDG_CONFIG_HOME/kalupa/\n"
    "(~/.config/kalupa/ when the variable is unset). The parameter file is\n"
    "read at start and written when the window closes. Any other argument\n"
    "is skipped, and named in a line on standard error.\n";

const char* const kKalupaUsageCzech =
    "Použití: kalupa [-a [--rich]] [-d NÁZEV] [-n] [-w HODNOTA]\n"
    "         kalupa --help | --version\n"
    "\n"
    "Převede tabulku oddělenou tabulátory na HTML kód tabulky, v okně.\n"
    "\n"
    "  -a         dávkový režim: převede tabulku ze schránky, značky vloží do\n"
    "             schránky a okno zavře.\n"
    "  --rich     s -a značky i jako tabulku (text/html), kterou vloží textové\n"
    "             procesory a vizuální editory, jako „Kopírovat jako tabulku“.\n"
    "  -d NÁZEV   soubor parametrů (data_kalupa.dat, když je NÁZEV prázdný);\n"
    "             relativní NÁZEV leží ve složce nastavení, absolutní se\n"
    "             použije, jak je.\n"
    "  -n         soubor parametrů nikdy nezapisovat.\n"
    "  -w HODNOTA bez účinku; přijímá se kvůli zástupcům starších verzí.\n"
    "  --help     tento text.\n"
    "  --version  verze, " KALUPA_VERSION
    ".\n"
    "\n"
    "Složkou nastavení je složka programu, když vedle něj leží data_kalupa.dat\n"
    "(přenosná kopie), jinak $XDG_CONFIG_HOME/kalupa/ (~/.config/kalupa/, když\n"
    "proměnná není nastavená). Soubor parametrů se čte při spuštění a zapisuje\n"
    "při zavření okna. Každý jiný argument se přeskočí a ohlásí řádkem na\n"
    "standardní chybový výstup.\n";

namespace {
// Joined at compile time, so KALUPA_VERSION has to be a string literal macro; the text ends with
// its own line feed, as the usage texts do.
const char* const kVersionLine = KALUPA_VERSION "\n";
}  // namespace

const char* KalupaUsage(Language language) {
    return language == Language::Czech ? kKalupaUsageCzech : kKalupaUsage;
}

const char* CommandLineInfo(const std::vector<std::string>& args, Language language) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "-w" || a == "-d") {
            // Steps over the value, so a "--help" after -d or -w is not taken for a request. With
            // -d as the last argument the index just passes the end and the loop stops.
            ++i;
        } else if (a == "--help") {
            return KalupaUsage(language);
        } else if (a == "--version") {
            return kVersionLine;
        }
    }
    return nullptr;
}

std::string SkippedArgumentLine(const std::string& arg, Language language) {
    // A lone "-" and an empty argument count as surplus arguments, not options; the size test also
    // keeps arg[0] from being read in an empty string.
    const bool option = arg.size() > 1 && arg[0] == '-';
    if (language == Language::English) {
        return (option ? "unknown option " : "surplus argument ") + arg + " is skipped";
    }
    return (option ? "neznámá volba " : "nadbytečný argument ") + arg + " se přeskakuje";
}

std::vector<std::string> ReadCommandLine(const std::vector<std::string>& args, AppState& state) {
    std::vector<std::string> skipped;
    // Moves the caller's own index on to the value, so the loop does not read that value again as
    // an option. Past the last argument it gives an empty string.
    auto value = [&args](std::size_t& i) {
        ++i;
        return i < args.size() ? args[i] : std::string();
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "-a") {
            state.doAllAndClose = true;
        } else if (a == "--rich") {
            state.richCopy = true;
        } else if (a == "-w") {
            value(i);
        } else if (a == "-d") {
            // For "-d -n x" the name becomes "-n", saving stays enabled and "x" is skipped. An
            // empty name is stored as it is; ParamFilePath puts the default name in its place.
            state.paramFileName = value(i);
        } else if (a == "-n") {
            state.saveParamsEnabled = false;
        } else {
            skipped.push_back(a);
        }
    }
    return skipped;
}

}  // namespace kalupa
