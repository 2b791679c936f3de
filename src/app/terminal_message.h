#pragma once

#include <string_view>

namespace kalupa {

// Writes "kalupa: " and `utf8Message` as one line on standard error, its
// control characters shown escaped, so that no byte of a file's name can
// drive the terminal. The window's messages there are Czech.
void PrintToTerminal(std::string_view utf8Message);

}  // namespace kalupa
