/*
 * Decodes one character reference without changing the text, and returns where it ends so that the
 * caller can go on from there.
 */
#include "import/html/character_references.h"

#include <algorithm>
#include <cstdint>

#include "import/html/entities.h"
#include "import/html/syntax.h"
#include "platform/ascii.h"

namespace kalupa::html_reader {

std::optional<Reference> ReadReference(std::string_view text, std::size_t at) {
    const std::size_t n = text.size();
    std::size_t q = at + 1;
    std::optional<char32_t> decoded;
    if (q < n && text[q] == '#') {
        ++q;
        const bool hex = q < n && (text[q] == 'x' || text[q] == 'X');
        q += hex ? 1 : 0;
        const std::size_t digits = q;
        std::uint32_t number = 0;
        for (; q < n; ++q) {
            const char d = AsciiLower(text[q]);
            int v = -1;
            if (d >= '0' && d <= '9') {
                v = d - '0';
            } else if (hex && d >= 'a' && d <= 'f') {
                v = d - 'a' + 10;
            } else {
                break;
            }
            // Held at 0x110000, one past the last code point, so a long row of digits stays out of
            // range instead of wrapping round to a valid character.
            number = std::min<std::uint32_t>(
                number * (hex ? 16 : 10) + static_cast<std::uint32_t>(v), 0x110000);
        }
        if (q > digits) {
            decoded = ReferencedCharacter(number);
        }
    } else {
        // The longest name is 8 letters; a few more cannot be one.
        while (q < n && IsAlnum(text[q]) && q - at <= 10) {
            ++q;
        }
        // The whole run of letters and digits is looked up and no shorter start of it is tried:
        // "&ltx" asks for "ltx", not "lt".
        decoded = NamedEntity(text.substr(at + 1, q - at - 1));
    }
    if (!decoded) {
        return std::nullopt;
    }
    if (q < n && text[q] == ';') {
        ++q;
    }
    return Reference{*decoded, q};
}

}  // namespace kalupa::html_reader
