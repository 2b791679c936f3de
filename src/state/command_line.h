#pragma once

#include <string>
#include <vector>

#include "platform/language.h"
#include "state/app_state.h"

namespace kalupa {

// Reads the program's arguments (without the program's own name) into the
// state: -a batch mode, -w VALUE ignored, -d NAME parameter file name, -n never
// write the parameter file. Options match exactly, case included; a value is
// the next argument whatever it looks like, "" past the last; anything else is
// skipped and returned, in order; a repeated option acts again.
std::vector<std::string> ReadCommandLine(const std::vector<std::string>& args, AppState& state);

// The program's lines to a terminal follow the locale (MessageLanguage), as
// kalupa-convert's do; the window itself is Czech.

// The text that `--help` or `--version` asks for (the first of them wins), in
// `language`, or null when the arguments ask for neither and the window is
// to start. Values of -w and -d are skipped as ReadCommandLine takes them, so
// `-d --help` still names a parameter file.
const char* CommandLineInfo(const std::vector<std::string>& args, Language language);

// The line that tells a terminal of an argument ReadCommandLine skipped (UTF-8
// but for the argument's own bytes).
std::string SkippedArgumentLine(const std::string& arg, Language language);

// The window program's usage, printed by `kalupa --help`, in English and in
// Czech.
extern const char* const kKalupaUsage;
extern const char* const kKalupaUsageCzech;
const char* KalupaUsage(Language language);

}  // namespace kalupa
