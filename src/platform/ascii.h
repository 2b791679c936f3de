#pragma once

#include <cstddef>
#include <string_view>

// ASCII letters without regard to their case, for names and markup: the
// encodings' names, "charset=", "<BR>". Other bytes compare as they are.
namespace kalupa {

constexpr char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

constexpr bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (AsciiLower(text[i]) != AsciiLower(prefix[i])) {
            return false;
        }
    }
    return true;
}

constexpr bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && StartsWithIgnoringAsciiCase(a, b);
}

// Where `word` (not empty) occurs in `text` from `from` on, in any letter
// case; npos when it does not.
constexpr std::size_t FindIgnoringAsciiCase(std::string_view text, std::string_view word,
                                            std::size_t from = 0) {
    const char first = AsciiLower(word[0]);
    for (std::size_t i = from; i + word.size() <= text.size(); ++i) {
        if (AsciiLower(text[i]) == first && StartsWithIgnoringAsciiCase(text.substr(i), word)) {
            return i;
        }
    }
    return std::string_view::npos;
}

}  // namespace kalupa
