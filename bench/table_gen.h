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
//
// As CSV the same cells stand between ";", and one in ten is quoted with a
// ";" inside it, as a spreadsheet writes such a cell.
class TableRows {
public:
    // What the cells are: a text's (tab-separated), a CSV file's, or a text's
    // with cells that merge: the first column's texts are joined by "^"
    // cells below them over 1 to 16 rows, every seventh row merges its fifth
    // cell into the fourth with "~", and every 50th row starts a rectangle of
    // two columns and three rows in the eighth and ninth ("t~", then "^" over
    // empty cells).
    enum class Kind { Text, Csv, Spans };
    explicit TableRows(int cols, Kind kind = Kind::Text)
        : cols_(cols), csv_(kind == Kind::Csv), spans_(kind == Kind::Spans) {}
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
                    text += csv_ ? ';' : '\t';
                }
                const std::uint64_t v = next();
                const int length = 3 + static_cast<int>(v % 6);  // 3 to 8 bytes
                const bool quoted = csv_ && (v >> 56) % 10 == 0;
                if (quoted) {
                    text += '"';
                }
                for (int i = 0; i < length; ++i) {
                    text += letters[(v >> (8 + 5 * i)) % letters.size()];
                    if (quoted && i == 1) {
                        text += ';';
                    }
                }
                if (quoted) {
                    text += '"';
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
    bool csv_;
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

// A generated table as LibreOffice Calc 7.4 exports it as HTML (File, Save
// As, "HTML Document (Calc)"), in the program's text as the converter
// decodes it: a start tag with its height and alignment on each row's first
// cell, an alignment on every other one, numbers right-aligned with their
// values, an empty cell as "<br>", tabs and line feeds between tags.
inline std::string GenerateCalcPage(std::size_t rows, int cols) {
    const std::string text = GenerateTable(rows, cols);
    std::string page =
        "<!DOCTYPE html>\n\n<html>\n<head>\n\t\n\t<meta http-equiv=\"content-type\" "
        "content=\"text/html; charset=utf-8\"/>\n\t<title></title>\n\t<meta "
        "name=\"generator\" content=\"LibreOffice 7.4.7.2 (Linux)\"/>\n\t<style "
        "type=\"text/css\">\n\t\tbody,div,table,thead,tbody,tfoot,tr,th,td,p { "
        "font-family:\"DejaVu Sans\"; font-size:x-small }\n\t</style>\n\t\n</head>\n\n<body>\n"
        "<table cellspacing=\"0\" border=\"0\">\n";
    page.reserve(text.size() * 6);
    for (int c = 0; c < cols; ++c) {
        page += "\t<colgroup width=\"" + std::to_string(85 + 13 * c) + "\"></colgroup>\n";
    }
    std::size_t at = 0;
    while (at < text.size()) {
        page += "\t<tr>\n";
        for (int c = 0; at < text.size(); ++c) {
            const std::size_t end = text.find_first_of("\t\r", at);
            const std::string_view cell = std::string_view(text).substr(at, end - at);
            page += c == 0 ? "\t\t<td height=\"17\" " : "\t\t<td ";
            if (cell.empty()) {
                page += "align=\"left\"><br>";
            } else if (cell.find_first_not_of("0123456789") == std::string_view::npos) {
                page += "align=\"right\" sdval=\"";
                page += cell;
                page += "\" sdnum=\"1033;\">";
                page += cell;
            } else {
                page += "align=\"left\">";
                page += cell;
            }
            page += "</td>\n";
            at = end + 1;
            if (text[end] == '\r') {
                ++at;  // the line feed
                break;
            }
        }
        page += "\t</tr>\n";
    }
    page +=
        "</table>\n<!-- ************************************************************************** "
        "-->\n</body>\n\n</html>\n";
    return page;
}

}  // namespace kalupa::bench
