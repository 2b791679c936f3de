/*
 * Builds the byte strings that unit tests feed in or compare against, and gives them a place on
 * disk. Texts start as UTF-8 literals and pass through W or Utf16Of to reach the wanted encoding;
 * lists of lines go through CrLfLines to become one block of text. Paths from TempDir can be
 * handed to WriteBytes and ReadBytes, which move the bytes unchanged, but only while the TempDir
 * object lives. The free functions keep no state between calls.
 */
#pragma once

// Small helpers shared by the unit tests.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp1250.h"
#include "platform/text_encoding.h"
#include "state/app_state.h"

namespace kalupa::test {

// Windows-1250 bytes of a UTF-8 literal, so that tests can spell Czech texts.
inline std::string W(std::string_view utf8) {
    return Utf8ToText(utf8);
}

// UTF-16 of a UTF-8 text, in either byte order, with or without a mark:
// made here by a small encoder so that every boundary character is checked.
inline std::string Utf16Of(std::string_view utf8, Utf16Order order, bool mark) {
    // The input must be well-formed UTF-8: the length comes from the lead byte alone, and the
    // continuation bytes are read without a check against the end.
    std::u16string units;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const std::size_t len = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // The mask keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07
        // for four. For C4 8C that is 4, then 4 << 6 | 0x0C = 0x10C.
        char32_t cp = len == 1 ? lead : lead & (0x7F >> len);
        for (std::size_t k = 1; k < len; ++k) {
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        }
        i += len;
        // Above U+FFFF one unit is too small, so a surrogate pair is made: U+1F600 less 0x10000 is
        // 0xF600, giving D83D and DE00.
        if (cp >= 0x10000) {
            units += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            units += static_cast<char16_t>(cp);
        }
    }
    // The mark goes in as a unit, before the split into bytes, so it takes the same byte order as
    // the text: FF FE or FE FF.
    if (mark) {
        units.insert(units.begin(), u'\uFEFF');
    }
    std::string bytes;
    for (const char16_t u : units) {
        const char lo = static_cast<char>(u & 0xFF);
        const char hi = static_cast<char>(u >> 8);
        bytes += order == Utf16Order::LittleEndian ? lo : hi;
        bytes += order == Utf16Order::LittleEndian ? hi : lo;
    }
    return bytes;
}

// Lines joined, each followed by CR LF.
inline std::string CrLfLines(const std::vector<std::string>& lines) {
    // The last line gets its CR LF too, and an empty list gives an empty string.
    std::string out;
    for (const std::string& line : lines) {
        out += line;
        out += "\r\n";
    }
    return out;
}

// The lines of a parameter file with every field at its default and the
// given window bounds.
inline std::vector<std::string> DefaultParamFileLines(const char* top, const char* left,
                                                      const char* width, const char* height) {
    // The lines carry no field names, so a value is known only by its position: adding or dropping
    // one, even a blank, shifts all that follow. There are 81 in all, returned without line ends.
    std::vector<std::string> lines = {std::string("Verze ") + kVersionText,
                                      top,
                                      left,
                                      width,
                                      height,
                                      "1",
                                      "1",
                                      "1",
                                      "1",
                                      "",
                                      "",
                                      "",
                                      "class=rs",
                                      "class=rsc",
                                      "class=rsr",
                                      "class=rt",
                                      "class=rtc",
                                      "class=rtr",
                                      "class=rt",
                                      "class=rtc",
                                      "class=rtr"};
    lines.insert(lines.end(), 12, "");
    for (const char* l : {"N", "N", "A", "A", "A", "N", "<BR>", "A", "N", "N",
                          "A", "N", "2", "A", "N", "N", "N",    "N", "N", ""}) {
        lines.push_back(l);
    }
    lines.insert(lines.end(), 5, "");
    for (const char* l : {"N", "N", "N", "N", "A", "N", "A", "N", "A", "N", "A", "N", "1"}) {
        lines.push_back(l);
    }
    lines.insert(lines.end(), 8, "");
    lines.push_back("0");
    lines.push_back("0");
    return lines;
}

// The markup of the first worked example: 3 rows (one header row), codes L and
// P, every setting at its default.
inline std::string Example1Output() {
    // Body rows alternate between the rs and rt classes, and the P column adds an r to them. Only
    // lines with Czech letters need W, as ASCII is the same in both encodings.
    return CrLfLines({"<center>",
                      "<table>",
                      "<thead>",
                      "<tr>",
                      W("<th>Název</th>"),
                      "<th>Cena</th>",
                      "</tr>",
                      "</thead>",
                      "<tbody>",
                      "<tr>",
                      "<td class=rs>Jablko</td>",
                      "<td class=rsr>12</td>",
                      "</tr>",
                      "<tr>",
                      W("<td class=rt>Hruška</td>"),
                      "<td class=rtr>&nbsp;</td>",
                      "</tr>",
                      "</tbody>",
                      "</table>",
                      "</center>"});
}

// A fresh folder that is removed with the object.
class TempDir {
public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kalupa-unit-XXXXXX").string();
        // mkdtemp writes the final name over the X's, so the pattern must be a writable string. On
        // failure it returns null and path_ stays empty.
        const char* made = ::mkdtemp(pattern.data());
        path_ = made != nullptr ? std::string(made) : std::string();
    }
    ~TempDir() {
        std::error_code ec;
        // A test may have taken away rights to the folder, and its entries cannot be deleted
        // without them. Errors go to ec, since an exception leaving a destructor would end the
        // program.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    // A copy would remove the same folder a second time, while the other object may still be using
    // it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }

private:
    std::string path_;
};

// A file that cannot be opened reads as an empty string, just like an empty file.
inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces earlier content. The stream closes on return, so a ReadBytes that follows sees what was
// written.
inline void WriteBytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace kalupa::test
