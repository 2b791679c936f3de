#include "html/escape_markup.h"

#include <array>
#include <cstring>

namespace kalupa {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isHexDigit(char c) {
    return isDigit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f');
}

// The length of the numeric character reference at the start of `text`, 0
// when there is none: "&#" and decimal digits, or "&#x" and hex digits, then ";".
std::size_t numericReferenceLength(std::string_view text) {
    if (text.size() < 4 || text[0] != '&' || text[1] != '#') {
        return 0;
    }
    std::size_t i = 2;
    const bool hex = (text[i] | 0x20) == 'x';
    if (hex) {
        ++i;
    }
    const std::size_t digits = i;
    while (i < text.size() && (hex ? isHexDigit(text[i]) : isDigit(text[i]))) {
        ++i;
    }
    if (i == digits || i >= text.size() || text[i] != ';') {
        return 0;
    }
    return i + 1;
}

// Most cells hold none of the characters: one scan without branches tells,
// as a branch per byte costs more than the byte.
bool holdsSpecial(std::string_view text) {
    static constexpr std::array<unsigned char, 256> kSpecial = [] {
        std::array<unsigned char, 256> table{};
        table['&'] = table['<'] = table['>'] = table['\n'] = 1;
        return table;
    }();
    unsigned char any = 0;
    for (const char c : text) {
        any |= kSpecial[static_cast<unsigned char>(c)];
    }
    return any != 0;
}

}  // namespace

void AppendEscapedMarkup(std::string_view text, std::string_view lineBreak, std::string& out) {
    if (!holdsSpecial(text)) {
        out += text;
        return;
    }
    std::size_t plain = 0;  // start of the bytes not yet appended
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '\n' && !lineBreak.empty()) {
            out.append(text.substr(plain, i - plain));
            out += lineBreak;
            plain = ++i;
            continue;
        }
        if (c != '&' && c != '<' && c != '>') {
            ++i;
            continue;
        }
        const std::size_t reference = c == '&' ? numericReferenceLength(text.substr(i)) : 0;
        if (reference != 0) {
            i += reference;
            continue;
        }
        out.append(text.substr(plain, i - plain));
        out += c == '&' ? "&amp;" : c == '<' ? "&lt;" : "&gt;";
        plain = ++i;
    }
    out.append(text.substr(plain));
}

}  // namespace kalupa
