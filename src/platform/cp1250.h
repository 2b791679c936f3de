#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// Windows-1250 text is kept as bytes in std::string. These conversions are
// lossless for every byte 0x01-0xFF: the five bytes the code page leaves
// unassigned (0x81, 0x83, 0x88, 0x90, 0x98) map to the C1 control characters
// of the same number and back.
namespace kalupa::cp1250 {

// The Unicode code point of one byte.
char32_t toUnicode(unsigned char byte);

// The byte of a code point, or -1 when Windows-1250 has no such character.
int fromUnicode(char32_t codePoint);

// fromUnicode as a table for loops: the byte of each code point below
// kTableSize (-1 for none); no code point from kTableSize up has a byte.
inline constexpr char32_t kTableSize = 0x2200;
const std::array<short, kTableSize>& byteTable();

// Windows-1250 to UTF-8.
std::string toUtf8(std::string_view text);

// The same in two steps, for a buffer of the caller's: the size of the UTF-8
// form, and the form written to `out`, which has room for that size plus
// kUtf8Padding bytes (each character is copied as four bytes).
inline constexpr std::size_t kUtf8Padding = 3;
std::size_t utf8Size(std::string_view text);
void writeUtf8(std::string_view text, char* out);

// The UTF-8 form of each byte packed in four bytes as they lie in memory,
// with its length (1 to 3) in the last: a byte's form is stored whole and
// the end moves by the length, without a branch.
const std::array<std::uint32_t, 256>& packedUtf8Forms();
inline std::size_t packedLength(std::uint32_t form) {
    return std::endian::native == std::endian::little ? form >> 24 : form & 0xFF;
}

// Writes the UTF-8 form of `size` bytes at `out`, which has room for three
// bytes a byte and one more; returns where the form ends. For short texts
// (cells) between other markup.
inline char* putUtf8(const char* text, std::size_t size, char* out) {
    const std::array<std::uint32_t, 256>& forms = packedUtf8Forms();
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint32_t form = forms[static_cast<unsigned char>(text[i])];
        std::memcpy(out, &form, 4);
        out += packedLength(form);
    }
    return out;
}

}  // namespace kalupa::cp1250
