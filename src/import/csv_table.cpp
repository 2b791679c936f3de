/*
 * Turns the text or bytes of a CSV file into a table of cells. ReadCsvBytes settles the encoding
 * and passes UTF-16 and UTF-8 on to ReadUtf8Csv, which in turn has ReadCsv do the cutting; other
 * bytes go to ReadCsv as they are. ReadCsv fixes the separator first, from a "sep=" line, the
 * setting or a count over the first lines, and then scans cell after cell into the table's one
 * text buffer. CsvSeparatorSetting checks a setting's text before it becomes a separator.
 */
#include "import/csv_table.h"

#include <array>
#include <cstddef>

#include "cells/spreadsheet_cells.h"
#include "platform/ascii.h"
#include "platform/error.h"
#include "platform/nul_bytes.h"
#include "platform/text_encoding.h"
#include "platform/text_lines.h"

namespace kalupa {
namespace {

// Lines a separator is looked for in.
constexpr int kSampleLines = 20;

struct Candidate {
    char separator;
    int firstCount = -1;  // on the first line; -1 before it
    bool equal = true;    // every line had firstCount
    long long total = 0;
};

}  // namespace

namespace {

// FindCsvSeparator's count over `text`; `sampled` tells whether it ended
// after its sample of lines, before the text's last byte, so that no byte
// after `text` could change it.
char findSeparator(std::string_view text, bool& sampled) {
    std::array<Candidate, 3> candidates = {Candidate{';'}, Candidate{'\t'}, Candidate{','}};
    std::array<int, 3> counts = {};
    bool quoted = false;
    int lines = 0;
    // The first line sets the count the later ones must match. For "a;b,c" and then "d;e", ";"
    // counts 1 and 1 and stays equal, while "," counts 1 and 0 and drops out.
    auto endLine = [&] {
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            Candidate& c = candidates[i];
            if (c.firstCount < 0) {
                c.firstCount = counts[i];
            } else if (counts[i] != c.firstCount) {
                c.equal = false;
            }
            c.total += counts[i];
            counts[i] = 0;
        }
        ++lines;
    };
    std::size_t p = 0;
    for (; p < text.size() && lines < kSampleLines; ++p) {
        const char c = text[p];
        if (c == '"') {
            quoted = !quoted;  // a doubled quote turns it back
        } else if (quoted) {
            continue;
        } else if (c == '\n' || c == '\r') {
            // CR LF is one line end. Taken as two, it would add an empty line with no separators
            // and make every candidate found on the first line unequal.
            if (c == '\r' && p + 1 < text.size() && text[p + 1] == '\n') {
                ++p;
            }
            endLine();
        } else {
            for (std::size_t i = 0; i < candidates.size(); ++i) {
                counts[i] += c == candidates[i].separator ? 1 : 0;
            }
        }
    }
    sampled = lines >= kSampleLines && p < text.size();
    // What follows the last line break counts as a line only if it holds a candidate outside
    // quotes: in "a;b" with a line break after it, the empty rest would otherwise spoil the equal
    // count. A text without any line break is always counted.
    if (p >= text.size() && (counts[0] + counts[1] + counts[2] > 0 || lines == 0)) {
        endLine();  // the last line has no line break
    }
    for (const Candidate& c : candidates) {
        if (c.equal && c.firstCount > 0) {
            return c.separator;
        }
    }
    // Only a greater total replaces the choice, so a tie goes to the earlier candidate and a text
    // with none of them gives ";".
    const Candidate* most = &candidates[0];
    for (const Candidate& c : candidates) {
        if (c.total > most->total) {
            most = &c;
        }
    }
    return most->separator;
}

}  // namespace

char FindCsvSeparator(std::string_view text) {
    bool sampled = false;
    return findSeparator(text, sampled);
}

std::optional<char> FindCsvSeparatorInHead(std::string_view head) {
    bool sampled = false;
    const char separator = findSeparator(head, sampled);
    return sampled ? std::optional<char>(separator) : std::nullopt;
}

ImportedTable ReadCsv(std::string_view text, const CsvReading& reading) {
    using spreadsheet_detail::CellEnd;
    RefuseNulBytes(text);
    std::optional<char> separator = reading.separator;
    // Excel's first line "sep=;" names the separator.
    if (text.size() >= 5 && text.substr(0, 4) == "sep=" &&
        (text.size() == 5 || text[5] == '\r' || text[5] == '\n')) {
        // Overrides the separator of the setting. A line such as "sep=;x" does not get here and is
        // read as a record.
        separator = text[4];
        text.remove_prefix(text.size() > 6 && text[5] == '\r' && text[6] == '\n' ? 7
                           : text.size() > 5                                     ? 6
                                                                                 : 5);
    }
    const char sep = separator ? *separator : FindCsvSeparator(text);
    ImportedTable table;
    CellRows& cells = table.cells;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // The end of the text is not tested between cells, so a separator as the last byte is
        // still followed by one more cell in its row. CellEnd::Tab here means that the cell ended
        // at `sep`, whatever character that is.
        for (;;) {
            const std::size_t begin = cells.text().size();
            const spreadsheet_detail::CellScan scan =
                spreadsheet_detail::ScanCell(text, pos, reading.cellBreak, &cells.text(), sep);
            cells.endCell(begin);
            pos = scan.next;
            if (scan.how != CellEnd::Tab) {
                break;
            }
        }
        cells.endRow();
    }
    return table;
}

namespace {

bool isAscii(char c) {
    return static_cast<unsigned char>(c) < 0x80;
}

// The cells of `rows`, read from UTF-8 with line feeds for their breaks, as
// the program's text with `cellBreak` for each line feed.
ImportedTable cellsAsText(const CellRows& rows, std::string_view cellBreak) {
    ImportedTable table;
    CellRows& cells = table.cells;
    cells.reserve(rows.text().size(), 0);
    for (std::size_t r = 0; r < rows.rowCount(); ++r) {
        for (const CellGrid::TextSpan& span : rows.row(r)) {
            const std::size_t begin = cells.text().size();
            // The break is put in after the conversion because `cellBreak` is already the
            // program's text and must not be decoded as UTF-8.
            AppendWithLineBreaks(Utf8ToText(rows.cellText(span), false), cellBreak, cells.text());
            cells.endCell(begin);
        }
        cells.endRow();
    }
    return table;
}

}  // namespace

ImportedTable ReadUtf8Csv(std::string_view utf8, const CsvReading& reading) {
    if (utf8.starts_with("\xEF\xBB\xBF")) {
        utf8.remove_prefix(3);
    }
    // A separator beyond ASCII is a byte of the program's text only.
    const bool namedByFile = utf8.starts_with("sep=") && utf8.size() >= 5;
    // An ASCII separator can be looked for in the raw bytes, since UTF-8 builds its longer
    // characters only from bytes of 0x80 and above. Others need the converted text: "§" is the one
    // byte A7 in Windows-1250 but C2 A7 in UTF-8.
    if ((reading.separator && !isAscii(*reading.separator)) || (namedByFile && !isAscii(utf8[4]))) {
        return ReadCsv(Utf8ToText(utf8), reading);
    }
    const CsvReading byBytes{.separator = reading.separator, .cellBreak = std::string(1, '\n')};
    return cellsAsText(ReadCsv(utf8, byBytes).cells, reading.cellBreak);
}

ImportedTable ReadCsvBytes(std::string_view bytes, const CsvReading& reading) {
    if (const std::optional<Utf16Order> order = Utf16ByteOrderMark(bytes)) {
        return ReadUtf8Csv(Utf16ToUtf8(bytes, *order), reading);
    }
    if (LooksLikeUtf8(bytes)) {
        return ReadUtf8Csv(bytes, reading);
    }
    return ReadCsv(bytes, reading);
}

std::optional<char> CsvSeparatorSetting(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    // The first form is two characters, a backslash and a "t"; a real tab character passes the
    // test for a single one below.
    if (text == "\\t" || EqualsIgnoringAsciiCase(text, "tab")) {
        return '\t';
    }
    if (text.size() == 1 && text[0] != '"' && text[0] != '\r' && text[0] != '\n') {
        return text[0];
    }
    throw Error(std::string(kMsgBadSeparator), std::string(kMsgBadSeparatorEnglish));
}

}  // namespace kalupa
