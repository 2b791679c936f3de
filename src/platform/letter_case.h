#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Upper and lower case by the Windows-1250 rules: a-z and the accented letters
// map to their capitals and back; ß, µ and ˙ have no partner and stay. One byte
// maps to one byte, so lengths never change.
namespace kalupa {

std::string AnsiUpperCase(std::string_view text);
std::string AnsiLowerCase(std::string_view text);

void AnsiUpperCaseInPlace(char* text, std::size_t size);
void AnsiLowerCaseInPlace(char* text, std::size_t size);

}  // namespace kalupa
