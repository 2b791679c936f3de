#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kalupa {

// The character a named character reference stands for ("nbsp" for U+00A0),
// among those of HTML 4 and "apos"; none for another name.
std::optional<char32_t> NamedEntity(std::string_view name);

// The character a numeric reference with this number stands for, as HTML reads
// it: 0x80-0x9F as their Windows-1252 characters, and U+FFFD for 0, a
// surrogate or a number beyond U+10FFFF.
char32_t ReferencedCharacter(std::uint32_t number);

}  // namespace kalupa
