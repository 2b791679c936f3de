#pragma once

#include <string>
#include <vector>

namespace kalupa {

// kalupa-convert: arguments after the program's name, the folder of the
// executable (with its trailing separator), where the search for the default
// parameter file starts (SettingsDir).
// Returns the exit status; writes the markup to standard output or the output
// file and messages to standard error.
int RunConvert(const std::vector<std::string>& args, const std::string& programDir);

}  // namespace kalupa
