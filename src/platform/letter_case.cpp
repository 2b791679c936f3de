#include "platform/letter_case.h"

#include <array>

namespace kalupa {
namespace {

struct CaseTables {
    std::array<unsigned char, 256> upper{};
    std::array<unsigned char, 256> lower{};
};

constexpr CaseTables makeTables() {
    CaseTables t;
    for (int i = 0; i < 256; ++i) {
        t.upper[static_cast<size_t>(i)] = static_cast<unsigned char>(i);
        t.lower[static_cast<size_t>(i)] = static_cast<unsigned char>(i);
    }
    auto pair = [&t](int small, int capital) {
        t.upper[static_cast<size_t>(small)] = static_cast<unsigned char>(capital);
        t.lower[static_cast<size_t>(capital)] = static_cast<unsigned char>(small);
    };
    for (int c = 'a'; c <= 'z'; ++c) {
        pair(c, c - 0x20);
    }
    // š ś ť ž ź ł ą ş ľ ż and their capitals Š Ś Ť Ž Ź Ł Ą Ş Ľ Ż.
    pair(0x9A, 0x8A);
    pair(0x9C, 0x8C);
    pair(0x9D, 0x8D);
    pair(0x9E, 0x8E);
    pair(0x9F, 0x8F);
    pair(0xB3, 0xA3);
    pair(0xB9, 0xA5);
    pair(0xBA, 0xAA);
    pair(0xBE, 0xBC);
    pair(0xBF, 0xAF);
    // 0xE0-0xFE are the small letters of 0xC0-0xDE; ÷ (0xF7) is no letter and
    // × (0xD7) has no small form.
    for (int c = 0xE0; c <= 0xFE; ++c) {
        if (c != 0xF7) {
            pair(c, c - 0x20);
        }
    }
    return t;
}

constexpr CaseTables kTables = makeTables();

void mapInPlace(char* text, std::size_t size, const std::array<unsigned char, 256>& table) {
    for (std::size_t i = 0; i < size; ++i) {
        text[i] = static_cast<char>(table[static_cast<unsigned char>(text[i])]);
    }
}

}  // namespace

void AnsiUpperCaseInPlace(char* text, std::size_t size) {
    mapInPlace(text, size, kTables.upper);
}
void AnsiLowerCaseInPlace(char* text, std::size_t size) {
    mapInPlace(text, size, kTables.lower);
}

std::string AnsiUpperCase(std::string_view text) {
    std::string out(text);
    AnsiUpperCaseInPlace(out.data(), out.size());
    return out;
}

std::string AnsiLowerCase(std::string_view text) {
    std::string out(text);
    AnsiLowerCaseInPlace(out.data(), out.size());
    return out;
}

}  // namespace kalupa
