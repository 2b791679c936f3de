/*
 * Converts Windows-1250 bytes to code points and UTF-8, and code points back to bytes. The table
 * of the upper 128 code points is the source of the others: the reverse table is built from it at
 * compile time, the UTF-8 forms on first use, and the packed forms from those. toUtf8 measures the
 * text, makes room with padding and then writes; both passes take their lengths from the same
 * table, so the measured size and the written end agree.
 */
#include "platform/cp1250.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/huge_pages.h"

namespace kalupa::cp1250 {
namespace {

// Code points of the bytes 0x80-0xFF. Below 0x80 the code page is ASCII.
constexpr std::array<char16_t, 128> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,  // 98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,  // A0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,  // A8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,  // B8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,  // C0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,  // C8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,  // D0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,  // D8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,  // E0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,  // E8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,  // F0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,  // F8
};

// Byte of each code point below U+2200, -1 where the code page has none;
// everything Windows-1250 holds lies there.
constexpr std::array<short, kTableSize> kReverse = [] {
    std::array<short, kTableSize> table{};
    // Zero is the proper answer for code point 0, so entries without a byte need a marker of their
    // own.
    for (short& byte : table) {
        byte = -1;
    }
    for (int b = 0; b < 0x80; ++b) {
        table[static_cast<std::size_t>(b)] = static_cast<short>(b);
    }
    for (std::size_t i = 0; i < kHigh.size(); ++i) {
        // For i = 10 the code point is 0x0160, so entry 0x0160 becomes 0x8A. The largest code
        // point in kHigh is 0x2122, which keeps every index inside the table.
        table[kHigh[i]] = static_cast<short>(0x80 + i);
    }
    return table;
}();

// Three bytes are the longest form made here, enough for code points up to 0xFFFF; toUnicode gives
// none above 0x2122.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        // 0x20AC splits into 0x2, 0x02 and 0x2C, which gives the bytes E2 82 AC.
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

char32_t toUnicode(unsigned char byte) {
    return byte < 0x80 ? char32_t{byte} : char32_t{kHigh[byte - 0x80]};
}

int fromUnicode(char32_t codePoint) {
    return codePoint < kTableSize ? kReverse[codePoint] : -1;
}

const std::array<short, kTableSize>& byteTable() {
    return kReverse;
}

namespace {

// The UTF-8 form of every byte, worked out once, padded to four bytes so that
// each is copied whole and the end moves by its length.
struct Utf8Forms {
    std::array<std::array<char, 4>, 256> bytes{};
    std::array<unsigned char, 256> length{};
    Utf8Forms() {
        for (int b = 0; b < 256; ++b) {
            std::string one;
            appendUtf8(one, toUnicode(static_cast<unsigned char>(b)));
            length[static_cast<std::size_t>(b)] = static_cast<unsigned char>(one.size());
            std::copy(one.begin(), one.end(), bytes[static_cast<std::size_t>(b)].begin());
        }
    }
};

// Built at the first call; the language makes that initialization happen once even when threads
// meet here, and the reference stays valid afterwards.
const Utf8Forms& utf8Forms() {
    static const Utf8Forms forms;
    return forms;
}

// Markup is mostly ASCII: eight bytes at a time where they are.
bool asciiWord(std::string_view text, std::size_t i) {
    // Copied rather than read through a cast pointer, since text + i may not be aligned. The
    // caller makes sure that eight bytes remain. The mask tests the top bit of each byte, so byte
    // order does not matter.
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + i, 8);
    return (word & 0x8080808080808080ULL) == 0;
}

}  // namespace

// Ten bytes, 0x8A followed by nine ASCII letters, measure 11: the first eight go through the table
// as 2 + 7, and the last two add one each.
std::size_t utf8Size(std::string_view text) {
    const Utf8Forms& forms = utf8Forms();
    std::size_t size = 0;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        if (asciiWord(text, i)) {
            size += 8;
            continue;
        }
        for (std::size_t k = i; k < i + 8; ++k) {
            size += forms.length[static_cast<unsigned char>(text[k])];
        }
    }
    for (; i < text.size(); ++i) {
        size += forms.length[static_cast<unsigned char>(text[i])];
    }
    return size;
}

void writeUtf8(std::string_view text, char* out) {
    const Utf8Forms& forms = utf8Forms();
    char* p = out;
    const auto put = [&p, &forms](char c) {
        const auto b = static_cast<unsigned char>(c);
        // Four bytes are copied whatever the length, and the next character overwrites the
        // surplus. A one-byte form at the very end spills three bytes past the text, which is what
        // kUtf8Padding makes room for.
        std::memcpy(p, forms.bytes[b].data(), 4);
        p += forms.length[b];
    };
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        if (asciiWord(text, i)) {
            std::memcpy(p, text.data() + i, 8);
            p += 8;
            continue;
        }
        for (std::size_t k = i; k < i + 8; ++k) {
            put(text[k]);
        }
    }
    for (; i < text.size(); ++i) {
        put(text[i]);
    }
}

const std::array<std::uint32_t, 256>& packedUtf8Forms() {
    static const std::array<std::uint32_t, 256> packed = [] {
        const Utf8Forms& forms = utf8Forms();
        std::array<std::uint32_t, 256> table{};
        for (std::size_t b = 0; b < 256; ++b) {
            unsigned char bytes[4] = {};
            // No form is longer than three bytes, so the fourth is free for the length: byte 0x80
            // is stored as E2 82 AC 03.
            std::memcpy(bytes, forms.bytes[b].data(), 3);
            bytes[3] = forms.length[b];  // the same place in memory on any machine
            std::memcpy(&table[b], bytes, 4);
        }
        return table;
    }();
    return packed;
}

std::string toUtf8(std::string_view text) {
    const std::size_t size = utf8Size(text);
    std::string out;
    ReserveHuge(out, size + kUtf8Padding);
    out.resize(size + kUtf8Padding);
    writeUtf8(text, out.data());
    // The padding only took the spill of the last copies; cutting it leaves exactly the measured
    // bytes.
    out.resize(size);
    return out;
}

}  // namespace kalupa::cp1250
