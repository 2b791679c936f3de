// Fuzz target: the spreadsheet cell reader (ScanSpreadsheetRows with
// ForEachSpreadsheetCell), against a plain reference reader written here from
// the rules, one byte at a time.
//
// The first byte picks the cell break; the rest is the text. Checked after
// every run:
//   - the rows, their cells and the cells' texts are the reference's;
//   - each row's count of cells, whether one is quoted, and its count of line
//     breaks inside quoted cells are the reference's;
//   - a text in which no cell starts with a quote (HasQuotedCell false) reads
//     as the plain cut at line breaks and tabs.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cells/spreadsheet_cells.h"
#include "fuzz_support.h"

using namespace kalupa;

namespace {

struct Row {
    std::vector<std::string> cells;
    bool quoted = false;
    std::size_t breaks = 0;  // line breaks inside quoted cells
};

bool isBreak(char c) {
    return c == '\r' || c == '\n';
}

// The length of the line break at `i`: CR LF is one break.
std::size_t breakAt(std::string_view s, std::size_t i) {
    return s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n' ? 2 : 1;
}

// A quote at the start of a cell opens a quoted cell when a quote that is
// not doubled comes later and a tab, a line break or the end follows it.
bool closes(std::string_view s, std::size_t open, std::size_t& close) {
    for (std::size_t i = open + 1; i < s.size(); ++i) {
        if (s[i] != '"') {
            continue;
        }
        if (i + 1 < s.size() && s[i + 1] == '"') {
            ++i;  // a doubled quote
            continue;
        }
        if (i + 1 == s.size() || s[i + 1] == '\t' || isBreak(s[i + 1])) {
            close = i;
            return true;
        }
        return false;
    }
    return false;
}

std::vector<Row> referenceRows(std::string_view s, std::string_view cellBreak) {
    std::vector<Row> rows;
    std::size_t i = 0;
    while (i < s.size()) {
        Row row;
        for (;;) {
            std::string cell;
            std::size_t close = 0;
            if (i < s.size() && s[i] == '"' && closes(s, i, close)) {
                row.quoted = true;
                for (std::size_t k = i + 1; k < close;) {
                    if (s[k] == '"') {
                        cell += '"';
                        k += 2;
                    } else if (isBreak(s[k])) {
                        cell += cellBreak;
                        ++row.breaks;
                        k += breakAt(s, k);
                    } else {
                        cell += s[k++];
                    }
                }
                i = close + 1;
            } else {
                while (i < s.size() && s[i] != '\t' && !isBreak(s[i])) {
                    cell += s[i++];
                }
            }
            row.cells.push_back(cell);
            if (i < s.size() && s[i] == '\t') {
                ++i;
                continue;
            }
            if (i < s.size()) {
                i += breakAt(s, i);
            }
            break;
        }
        rows.push_back(row);
    }
    return rows;
}

// Every line break ends a row, every tab a cell.
std::vector<Row> plainRows(std::string_view s) {
    std::vector<Row> rows;
    std::size_t i = 0;
    while (i < s.size()) {
        Row row;
        std::string cell;
        while (i < s.size() && !isBreak(s[i])) {
            if (s[i] == '\t') {
                row.cells.push_back(cell);
                cell.clear();
            } else {
                cell += s[i];
            }
            ++i;
        }
        row.cells.push_back(cell);
        if (i < s.size()) {
            i += breakAt(s, i);
        }
        rows.push_back(row);
    }
    return rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    static const char* const kBreaks[] = {"<br>", "", "\n", " / ", "\"\t\r\n"};
    const std::string_view cellBreak = kBreaks[data[0] % std::size(kBreaks)];
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

    const std::vector<Row> want = referenceRows(text, cellBreak);
    const std::vector<SpreadsheetRow> rows = ScanSpreadsheetRows(text);
    if (rows.size() != want.size()) {
        fuzz::Fail("the reader and the reference count different rows");
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
        std::vector<std::string> cells;
        ForEachSpreadsheetCell(text, rows[r].begin, cellBreak,
                               [&](std::string_view cell) { cells.emplace_back(cell); });
        if (cells != want[r].cells) {
            fuzz::Fail("a row's cells are not the reference's");
        }
        if (rows[r].cells != want[r].cells.size() || rows[r].quoted != want[r].quoted ||
            rows[r].breaks != want[r].breaks) {
            fuzz::Fail("a row's counts are not the reference's");
        }
        if (rows[r].begin > rows[r].end || rows[r].end > text.size()) {
            fuzz::Fail("a row's bytes lie outside the text");
        }
    }
    if (!HasQuotedCell(text)) {
        const std::vector<Row> plain = plainRows(text);
        bool same = plain.size() == want.size();
        for (std::size_t r = 0; same && r < plain.size(); ++r) {
            same = plain[r].cells == want[r].cells;
        }
        if (!same) {
            fuzz::Fail("a text without a quoted cell reads otherwise than cut plainly");
        }
    }
    return 0;
}
