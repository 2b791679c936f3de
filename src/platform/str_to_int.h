#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/language.h"

namespace kalupa {

// Text to integer as the program's number texts are read: optional leading
// blanks, an optional sign, one or more decimal digits, nothing after them,
// within the 32-bit range. Anything else is no whole number.
std::optional<int> TryStrToInt(std::string_view text);

// As TryStrToInt, but a text that is no whole number throws EConvertError whose
// message names the text.
int StrToInt(std::string_view text);

// The message of that error, Windows-1250 text.
std::string InvalidNumberMessage(std::string_view text, Language language = Language::Czech);

// Decimal text of a number.
std::string IntToStr(long long value);

}  // namespace kalupa
