#include "import/csv_table.h"

#include <array>
#include <cstddef>

#include "cells/spreadsheet_cells.h"
#include "platform/ascii.h"
#include "platform/error.h"
#include "platform/nul_bytes.h"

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

char FindCsvSeparator(std::string_view text) {
    std::array<Candidate, 3> candidates = {Candidate{';'}, Candidate{'\t'}, Candidate{','}};
    std::array<int, 3> counts = {};
    bool quoted = false;
    int lines = 0;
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
    if (p >= text.size() && (counts[0] + counts[1] + counts[2] > 0 || lines == 0)) {
        endLine();  // the last line has no line break
    }
    for (const Candidate& c : candidates) {
        if (c.equal && c.firstCount > 0) {
            return c.separator;
        }
    }
    const Candidate* most = &candidates[0];
    for (const Candidate& c : candidates) {
        if (c.total > most->total) {
            most = &c;
        }
    }
    return most->separator;
}

ImportedTable ReadCsv(std::string_view text, const CsvReading& reading) {
    using spreadsheet_detail::CellEnd;
    RefuseNulBytes(text);
    std::optional<char> separator = reading.separator;
    // Excel's first line "sep=;" names the separator.
    if (text.size() >= 5 && text.substr(0, 4) == "sep=" &&
        (text.size() == 5 || text[5] == '\r' || text[5] == '\n')) {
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

std::optional<char> CsvSeparatorSetting(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    if (text == "\\t" || EqualsIgnoringAsciiCase(text, "tab")) {
        return '\t';
    }
    if (text.size() == 1 && text[0] != '"' && text[0] != '\r' && text[0] != '\n') {
        return text[0];
    }
    throw Error(std::string(kMsgBadSeparator), std::string(kMsgBadSeparatorEnglish));
}

}  // namespace kalupa
