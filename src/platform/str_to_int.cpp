/*
 * Parses decimal text into an int and formats integers back to text. The parser reports bad input
 * as an empty optional. The throwing form builds on it and, on failure, has the message made twice
 * from the same text, once in each language, so that EConvertError carries both.
 */
#include "platform/str_to_int.h"

#include <charconv>
#include <cstdint>
#include <limits>

#include "platform/error.h"
#include "platform/text_encoding.h"

namespace kalupa {

std::optional<int> TryStrToInt(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size()) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
        // The limit is one above the largest int so that "-2147483648" gets through before its
        // sign is applied; "2147483648" passes here too and is refused by the range check below.
        // Testing after each digit keeps value far from 64-bit overflow, however long the text.
        if (value > std::int64_t{std::numeric_limits<int>::max()} + 1) {
            return std::nullopt;
        }
    }
    if (negative) {
        value = -value;
    }
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min()) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

std::string InvalidNumberMessage(std::string_view text, Language language) {
    // "'%s' není platné celé číslo." in Windows-1250. A long text is cut to
    // its start and control characters are shown as \xNN, so that a damaged
    // line gives a short message that shows what it holds.
    constexpr std::size_t kExcerpt = 40;
    std::string message = "'";
    AppendShowingControls(message, text.substr(0, kExcerpt), TextEncoding::Windows1250);
    if (text.size() > kExcerpt) {
        message += '\x85';  // "…"
    }
    message += language == Language::English ? "' is not a valid whole number."
                                             : "' nen\xED platn\xE9 cel\xE9 \xE8\xEDslo.";
    return message;
}

int StrToInt(std::string_view text) {
    const std::optional<int> value = TryStrToInt(text);
    if (!value) {
        throw EConvertError(InvalidNumberMessage(text),
                            InvalidNumberMessage(text, Language::English));
    }
    return *value;
}

std::string IntToStr(long long value) {
    // The longest value, "-9223372036854775808", takes 20 characters, so to_chars cannot run out
    // of room and its error code needs no check.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace kalupa
