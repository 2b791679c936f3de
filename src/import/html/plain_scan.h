#pragma once

// The scans of the tokenizer's quick reading: a cell's start tag and text
// read in one go when they are as plain as most cells' are. Inline, as they
// run for each cell of a large table.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "import/html/syntax.h"
#include "platform/ascii.h"

namespace kalupa::html_reader {

// Whether `n` bytes at `a` and `b` are the same: the few bytes of a start
// tag, compared without a call.
[[gnu::always_inline]] inline bool SameBytes(const char* a, const char* b, std::size_t n) {
    auto word = [](const char* p) {
        std::uint64_t w = 0;
        std::memcpy(&w, p, 8);
        return w;
    };
    if (n >= 8) {
        // Eight bytes at a time, the last eight overlapping the ones before.
        for (std::size_t i = 0; i + 8 < n; i += 8) {
            if (word(a + i) != word(b + i)) {
                return false;
            }
        }
        return word(a + n - 8) == word(b + n - 8);
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] != b[i]) {
            return false;
        }
    }
    return true;
}

// The first byte from `p` on that is "<", "&", a blank or any other byte up
// to 0x20 (white space and controls), else `n`: eight bytes at a time, as a
// cell's text is mostly letters.
[[gnu::always_inline]] inline std::size_t NextSpecialByte(const char* data, std::size_t p,
                                                          std::size_t n) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
    while (p + 8 <= n) {
        std::uint64_t x = 0;
        std::memcpy(&x, data + p, 8);
        const std::uint64_t lt = x ^ (kOnes * '<');
        const std::uint64_t amp = x ^ (kOnes * '&');
        // A byte below 0x21, or one that was "<" or "&": the lowest flag is
        // exact, those above it may be borrowed.
        const std::uint64_t flags =
            (((x - kOnes * 0x21) & ~x) | ((lt - kOnes) & ~lt) | ((amp - kOnes) & ~amp)) & kHigh;
        if (flags != 0) {
            return p + static_cast<std::size_t>(__builtin_ctzll(flags) >> 3);
        }
        p += 8;
    }
    while (p < n && (static_cast<unsigned char>(data[p]) > 0x20) && data[p] != '<' &&
           data[p] != '&') {
        ++p;
    }
    return p;
}

// Where the ">" of a cell's start tag stands when its attributes are plain:
// none is a span, a style or an alignment, and no value is quoted with a ">" in it unread;
// `n` when they are not. `p` is just after the tag's name.
inline std::size_t PlainTagEnd(const char* data, std::size_t p, std::size_t n) {
    // What a byte of a tag is to its attributes.
    enum Kind : std::uint8_t { Name, Blank, Equals, End, Slash, Quote };
    static constexpr std::array<Kind, 256> kKinds = [] {
        std::array<Kind, 256> kinds{};
        for (const char c : {' ', '\t', '\n', '\r', '\f'}) {
            kinds[static_cast<unsigned char>(c)] = Blank;
        }
        kinds['='] = Equals;
        kinds['>'] = End;
        kinds['/'] = Slash;
        kinds['"'] = Quote;
        kinds['\''] = Quote;
        return kinds;
    }();
    auto kind = [&](std::size_t at) { return kKinds[static_cast<unsigned char>(data[at])]; };
    for (;;) {
        while (p < n && (kind(p) == Blank || kind(p) == Slash)) {
            ++p;
        }
        if (p >= n) {
            return n;
        }
        if (kind(p) == End) {
            return p;
        }
        // An attribute's name: colspan, rowspan, style, scope and align are not plain. A
        // name that starts with "=", as one after "name =" does, and a value
        // after blanks are read by the careful reading, which takes blanks
        // around a value's "=" as browsers do.
        if (kind(p) == Equals) {
            return n;
        }
        const std::size_t name = p;
        while (p < n && kind(p) == Name) {
            ++p;
        }
        const std::size_t size = p - name;
        if ((size == 7 || size == 5) && AsciiLower(data[name]) != 'c' &&
            AsciiLower(data[name]) != 'r' && AsciiLower(data[name]) != 's' &&
            AsciiLower(data[name]) != 'a') {
            // Neither: class, width and the like.
        } else if ((size == 7 &&
                    (EqualsIgnoringAsciiCase(std::string_view(data + name, 7), "colspan") ||
                     EqualsIgnoringAsciiCase(std::string_view(data + name, 7), "rowspan"))) ||
                   (size == 5 &&
                    (EqualsIgnoringAsciiCase(std::string_view(data + name, 5), "style") ||
                     EqualsIgnoringAsciiCase(std::string_view(data + name, 5), "scope") ||
                     EqualsIgnoringAsciiCase(std::string_view(data + name, 5), "align")))) {
            return n;
        }
        if (p >= n || kind(p) != Equals) {
            if (p < n && kind(p) == Quote) {
                return n;  // a quote in a name: the careful reading
            }
            continue;
        }
        ++p;
        if (p < n && kind(p) == Blank) {
            return n;  // the value after blanks: the careful reading
        }
        if (p < n && kind(p) == Quote) {
            const void* close = std::memchr(data + p + 1, data[p], n - p - 1);
            if (close == nullptr) {
                return n;
            }
            p = static_cast<std::size_t>(static_cast<const char*>(close) - data) + 1;
        } else {
            while (p < n && kind(p) != Blank && kind(p) != End) {
                ++p;
            }
        }
    }
}

// The end of a cell's text from `p` on when it is plain (no "&", no white
// space but single blanks between other bytes) and "</td>" or "</th>"
// follows it; `n` otherwise.
[[gnu::always_inline]] inline std::size_t PlainTextEnd(const char* data, std::size_t p,
                                                       std::size_t n) {
    const std::size_t begin = p;
    bool blank = true;  // the byte before is a blank, or there is none
    for (;;) {
        const std::size_t q = NextSpecialByte(data, p, n);
        if (q >= n) {
            return n;
        }
        blank = blank && q == p;
        if (data[q] == '<') {
            if ((q > begin && (blank || data[q - 1] == ' ')) || q + 5 > n || data[q + 1] != '/' ||
                AsciiLower(data[q + 2]) != 't' ||
                (AsciiLower(data[q + 3]) != 'd' && AsciiLower(data[q + 3]) != 'h') ||
                data[q + 4] != '>') {
                return n;
            }
            return q;
        }
        if (data[q] != ' ' || blank) {
            return n;
        }
        blank = true;
        p = q + 1;
    }
}

}  // namespace kalupa::html_reader
