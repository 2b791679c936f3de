/*
 * Decides a text's direction from its first character that is neither blank nor inside a tag.
 * StartsRightToLeft finds that place, referencedCharacter decodes a numeric reference there, and
 * rightToLeft looks the code up in its ranges. Anything else decodes to 0, which lies in no range,
 * so the answer is false.
 */
#include "html/text_direction.h"

#include <cstdint>

namespace kalupa {
namespace {

bool rightToLeft(std::uint32_t c) {
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) ||
           (c >= 0xFE70 && c <= 0xFEFF) || (c >= 0x10800 && c <= 0x10FFF) ||
           (c >= 0x1E800 && c <= 0x1EFFF);
}

// The character of the numeric reference at the start of `text`, or 0.
std::uint32_t referencedCharacter(std::string_view text) {
    if (text.size() < 4 || text[0] != '&' || text[1] != '#') {
        return 0;
    }
    std::size_t i = 2;
    const bool hex = (text[i] | 0x20) == 'x';
    i += hex ? 1 : 0;
    std::uint32_t value = 0;
    const std::size_t start = i;
    // Eight digits at most keep the value within 32 bits; a ninth stands where the semicolon must
    // be, and the result is 0.
    for (; i < text.size() && i - start < 8; ++i) {
        const char c = text[i];
        int digit = -1;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (hex && (c | 0x20) >= 'a' && (c | 0x20) <= 'f') {
            digit = (c | 0x20) - 'a' + 10;
        } else {
            break;
        }
        // For "&#x5D0;" the value goes 5, 93, 1488.
        value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
    }
    return i > start && i < text.size() && text[i] == ';' ? value : 0;
}

}  // namespace

bool StartsRightToLeft(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\xA0' || c == '\r' || c == '\n') {
            ++i;
        } else if (c == '<') {
            const std::size_t close = text.find('>', i);
            if (close == std::string_view::npos) {
                return false;
            }
            i = close + 1;
        } else {
            return rightToLeft(referencedCharacter(text.substr(i)));
        }
    }
    return false;
}

}  // namespace kalupa
