#include "state/command_line.h"

namespace kalupa {

const char* const kKalupaUsage =
    "Usage: kalupa [-a] [-d NAME] [-n] [-w VALUE]\n"
    "       kalupa --help | --version\n"
    "\n"
    "Turns a tab-separated table into HTML table markup, in a window.\n"
    "\n"
    "  -a         batch mode: converts the table on the clipboard, puts the\n"
    "             markup on the clipboard and closes.\n"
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

namespace {
const char* const kVersionLine = KALUPA_VERSION "\n";
}  // namespace

const char* CommandLineInfo(const std::vector<std::string>& args) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "-w" || a == "-d") {
            ++i;
        } else if (a == "--help") {
            return kKalupaUsage;
        } else if (a == "--version") {
            return kVersionLine;
        }
    }
    return nullptr;
}

std::string SkippedArgumentLine(const std::string& arg) {
    const bool option = arg.size() > 1 && arg[0] == '-';
    return (option ? "neznámá volba " : "nadbytečný argument ") + arg + " se přeskakuje";
}

std::vector<std::string> ReadCommandLine(const std::vector<std::string>& args, AppState& state) {
    std::vector<std::string> skipped;
    auto value = [&args](std::size_t& i) {
        ++i;
        return i < args.size() ? args[i] : std::string();
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "-a") {
            state.doAllAndClose = true;
        } else if (a == "-w") {
            value(i);
        } else if (a == "-d") {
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
