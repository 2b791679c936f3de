#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kalupa {

// How the text-to-cells conversion reads the text. Plainly, every line
// break ends a row and every tab ends a cell. Spreadsheets put a cell that
// holds a line break, a tab or a leading double quote in double quotes, with
// inner quotes doubled; with `spreadsheetCells` such a cell is read whole, and
// each line break inside it becomes `cellBreak`. A quote opens a quoted cell
// only at the start of a cell, and only when its closing quote (the first one
// after it that is not doubled) is followed by a tab, a line break or the end
// of the text; otherwise it is ordinary text, as LibreOffice Calc, which
// quotes no cell, writes `"Bílá" barva` or `"neuzavřená`.
struct CellReading {
    bool spreadsheetCells = false;
    std::string cellBreak = "<br>";
};

// The most text the cells of one table may hold once their line breaks are
// written as the cell break: as much as the largest markup, which holds every
// byte of them, so that a table past it is refused before its cells are made.
inline constexpr std::uint64_t kMaxCellTextBytes = std::uint64_t{1} << 30;

// Whether some cell of `text` starts with a double quote, so that reading it
// as spreadsheet cells can differ from the plain cutting.
bool HasQuotedCell(std::string_view text);

// One row of a text read as spreadsheet cells: bytes [begin, end) without the
// line break that ends it, its number of cells, whether one of them is
// quoted (a row without one is cut at its tabs plainly), and the line breaks
// inside its quoted cells.
struct SpreadsheetRow {
    std::size_t begin;
    std::size_t end;
    std::size_t cells;
    bool quoted;
    std::size_t breaks = 0;
};

// The rows of `text` read as spreadsheet cells; a line break at the very end
// starts no further row.
std::vector<SpreadsheetRow> ScanSpreadsheetRows(std::string_view text);

// Calls fn(cellText) for each cell of the row that starts at `begin`, with its
// quotes taken off, doubled quotes made single and line breaks inside it made
// `cellBreak`. A cell whose quote is ordinary text, and every other unquoted
// cell, is read as it stands up to its tab or line break.
template <typename Fn>
void ForEachSpreadsheetCell(std::string_view text, std::size_t begin, std::string_view cellBreak,
                            Fn&& fn);

namespace spreadsheet_detail {

enum class CellEnd { Tab, LineBreak, TextEnd };  // Tab: the separator

struct CellScan {
    std::size_t next;  // where the next cell or row starts
    std::size_t end;   // where the cell's bytes end, before its tab or line break
    CellEnd how;
    bool quoted;  // read as a quoted cell
};

// Reads the cell at `pos`; appends its text to `out` when given. Cells end at
// `separator` (CellEnd::Tab) or a line break. Throws TableTooLarge before
// `out` would pass kMaxCellTextBytes.
CellScan ScanCell(std::string_view text, std::size_t pos, std::string_view cellBreak,
                  std::string* out, char separator = '\t');

// The line breaks in bytes [begin, end) of `text`, CR LF counted once.
std::size_t LineBreaksIn(std::string_view text, std::size_t begin, std::size_t end);

}  // namespace spreadsheet_detail

template <typename Fn>
void ForEachSpreadsheetCell(std::string_view text, std::size_t begin, std::string_view cellBreak,
                            Fn&& fn) {
    using spreadsheet_detail::CellEnd;
    std::string cell;
    std::size_t pos = begin;
    for (;;) {
        cell.clear();
        const spreadsheet_detail::CellScan scan =
            spreadsheet_detail::ScanCell(text, pos, cellBreak, &cell);
        fn(std::string_view(cell));
        if (scan.how != CellEnd::Tab) {
            return;
        }
        pos = scan.next;
    }
}

}  // namespace kalupa
