#pragma once

// Generated tab-separated tables for the benchmarks: Windows-1250 cells of a
// few letters and digits, some of them Czech, CR LF line ends.

#include <cstddef>
#include <cstdint>
#include <string>

namespace kalupa::bench {

inline std::string GenerateTable(std::size_t rows, int cols) {
    // a-z, 0-9 and the Czech letters (Windows-1250): č ď ě ň ř š ť ž ů á é í ó ú ý Č Ř Š Ž
    static const std::string letters =
        "abcdefghijklmnopqrstuvwxyz0123456789"
        "\xE8\xEF\xEC\xF2\xF8\x9A\x9D\x9E\xF9\xE1\xE9\xED\xF3\xFA\xFD\xC8\xD8\x8A\x8E";
    std::uint64_t state = 0x9E3779B97F4A7C15ULL;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    std::string text;
    text.reserve(rows * static_cast<std::size_t>(cols) * 7);
    for (std::size_t r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            if (c > 0) {
                text += '\t';
            }
            const std::uint64_t v = next();
            const int length = 3 + static_cast<int>(v % 6);  // 3 to 8 bytes
            for (int i = 0; i < length; ++i) {
                text += letters[(v >> (8 + 5 * i)) % letters.size()];
            }
        }
        text += "\r\n";
    }
    return text;
}

}  // namespace kalupa::bench
