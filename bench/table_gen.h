#pragma once

// Generated tab-separated tables for the benchmarks: Windows-1250 cells of a
// few letters and digits, some of them Czech, CR LF line ends; and the same in
// UTF-8 with characters beyond Windows-1250.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kalupa::bench {

// The rows of the generated table one after the other, in as many pieces as
// wanted: a table larger than the memory is written a piece at a time.
class TableRows {
public:
    // With `spans`, cells merge: the first column's texts are joined by "^"
    // cells below them over 1 to 16 rows, every seventh row merges its fifth
    // cell into the fourth with "~", and every 50th row starts a rectangle of
    // two columns and three rows in the eighth and ninth ("t~", then "^" over
    // empty cells).
    explicit TableRows(int cols, bool spans = false) : cols_(cols), spans_(spans) {}
    void append(std::size_t rows, std::string& text) {
        if (spans_) {
            appendWithSpans(rows, text);
            return;
        }
        // a-z, 0-9 and the Czech letters (Windows-1250): č ď ě ň ř š ť ž ů á é í ó ú ý Č Ř Š Ž
        static const std::string letters =
            "abcdefghijklmnopqrstuvwxyz0123456789"
            "\xE8\xEF\xEC\xF2\xF8\x9A\x9D\x9E\xF9\xE1\xE9\xED\xF3\xFA\xFD\xC8\xD8\x8A\x8E";
        for (std::size_t r = 0; r < rows; ++r) {
            for (int c = 0; c < cols_; ++c) {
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
    }

private:
    void appendWithSpans(std::size_t rows, std::string& text) {
        for (std::size_t r = 0; r < rows; ++r, ++row_) {
            for (int c = 0; c < cols_; ++c) {
                if (c > 0) {
                    text += '\t';
                }
                const std::uint64_t v = next();
                if (c == 0) {
                    if (joined_ > 0) {
                        --joined_;
                        text += '^';
                        continue;
                    }
                    joined_ = static_cast<int>(v % 16);
                } else if (c == 4 && row_ % 7 == 0) {
                    text += '~';
                    continue;
                } else if ((c == 7 || c == 8) && row_ % 50 < 3) {
                    text += c == 8 ? "" : row_ % 50 == 0 ? "t~" : "^";
                    continue;
                }
                const int length = 3 + static_cast<int>(v % 6);
                for (int i = 0; i < length; ++i) {
                    text += static_cast<char>('a' + (v >> (8 + 5 * i)) % 26);
                }
            }
            text += "\r\n";
        }
    }

    std::uint64_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }

    int cols_;
    bool spans_;
    int joined_ = 0;         // "^" cells still to come in the first column
    std::uint64_t row_ = 0;  // rows written with spans
    std::uint64_t state_ = 0x9E3779B97F4A7C15ULL;
};

inline std::string GenerateTable(std::size_t rows, int cols) {
    std::string text;
    text.reserve(rows * static_cast<std::size_t>(cols) * 7);
    TableRows(cols).append(rows, text);
    return text;
}

// The same table as UTF-8, with characters beyond Windows-1250 in every row:
// "→" in column 1, "Ж" in column 5 and an emoji in column 9, LF line ends.
inline std::string GenerateWideTable(std::size_t rows, int cols) {
    const std::string cp1250 = GenerateTable(rows, cols);
    std::string text;
    text.reserve(cp1250.size() * 5 / 4);
    int col = 0;
    for (std::size_t i = 0; i < cp1250.size(); ++i) {
        const auto b = static_cast<unsigned char>(cp1250[i]);
        const bool cellEnds = b == '\t' || b == '\r';
        if (cellEnds && col % 4 == 0) {
            text += col == 0 ? "\xE2\x86\x92" : col == 4 ? "\xD0\x96" : "\xF0\x9F\x98\x80";
        }
        if (b == '\t') {
            ++col;
        } else if (b == '\n') {
            col = 0;
        }
        if (b == '\r') {
            continue;
        }
        // The Czech letters of GenerateTable, in UTF-8.
        static const std::string_view czech[][2] = {
            {"\xE8", "č"}, {"\xEF", "ď"}, {"\xEC", "ě"}, {"\xF2", "ň"}, {"\xF8", "ř"},
            {"\x9A", "š"}, {"\x9D", "ť"}, {"\x9E", "ž"}, {"\xF9", "ů"}, {"\xE1", "á"},
            {"\xE9", "é"}, {"\xED", "í"}, {"\xF3", "ó"}, {"\xFA", "ú"}, {"\xFD", "ý"},
            {"\xC8", "Č"}, {"\xD8", "Ř"}, {"\x8A", "Š"}, {"\x8E", "Ž"}};
        if (b < 0x80) {
            text += static_cast<char>(b);
            continue;
        }
        for (const auto& pair : czech) {
            if (static_cast<unsigned char>(pair[0][0]) == b) {
                text += pair[1];
            }
        }
    }
    return text;
}

}  // namespace kalupa::bench
