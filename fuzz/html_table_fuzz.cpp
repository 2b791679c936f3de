// Fuzz target: the readers of HTML tables and CSV files on arbitrary bytes.
//
// Input layout:
//   byte 0  bit 0 tags kept, bit 1 plain text (& < > decoded), bit 2 the
//           &nbsp; filler read as an empty cell, bit 3 a table picked by
//           byte 1 from the list of tables, bit 4 the bytes read as CSV too
//   byte 1  the table picked, modulo the tables listed and one more
//   then    the page, as the program's text
//
// Checked after every run that reads a table:
//   - every cell lies in the text block, and no cell holds a tab, CR or LF;
//   - the text is at most the page with each byte made a break text (a line
//     feed where white space is kept) and a few bytes, and the cells laid
//     out at most the budget of cells a page's bytes allow;
//   - the header rows are at most the rows;
//   - a table picked from the list has the rows and columns the list gave;
//   - the table as the window's input text cuts into the same cells;
//   - the careful reading of every cell (HtmlReading::PlainCells::Careful)
//     gives the same tables, the same list and the same refusal as the
//     quick reading of plain cells.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cells/cell_table.h"
#include "document/document.h"
#include "fuzz_support.h"
#include "import/csv_table.h"
#include "import/html_table.h"
#include "import/table_import.h"
#include "platform/error.h"

namespace {

using namespace kalupa;

// Cuts the input text of a table no larger than this into cells again.
constexpr std::size_t kCheckedCells = 1 << 14;

void check(const ImportedTable& table, std::string_view page, const HtmlReading& reading,
           std::size_t budget) {
    const CellRows& cells = table.cells;
    const std::string& text = cells.text();
    // A break text for a byte, or a reference of U+FFFD for "&#0".
    if (text.size() > std::max<std::size_t>(reading.cellBreak.size(), 3) * page.size() + 8) {
        fuzz::Fail("the cells hold more text than the page allows");
    }
    std::size_t laidOut = 0;
    for (std::size_t r = 0; r < cells.rowCount(); ++r) {
        for (const CellGrid::TextSpan& cell : cells.row(r)) {
            if (std::size_t{cell.offset} + cell.size > text.size()) {
                fuzz::Fail("a cell lies outside the text block");
            }
            if (cells.cellText(cell).find_first_of("\t\r\n") != std::string_view::npos) {
                fuzz::Fail("a cell holds a tab or a line break");
            }
        }
        laidOut += cells.row(r).size();
    }
    if (laidOut > budget) {
        fuzz::Fail("more cells than the page's bytes allow");
    }
    if (table.headerRows < 0 || static_cast<std::size_t>(table.headerRows) > cells.rowCount()) {
        fuzz::Fail("more header rows than rows");
    }
    if (table.footerRows < 0 || static_cast<std::size_t>(table.footerRows) > cells.rowCount()) {
        fuzz::Fail("more footer rows than rows");
    }
    if (table.headerColumns < 0 ||
        static_cast<std::size_t>(table.headerColumns) > cells.columnCount()) {
        fuzz::Fail("more header columns than columns");
    }
    if (!std::is_sorted(table.rowsJoiningAbove.begin(), table.rowsJoiningAbove.end()) ||
        (!table.rowsJoiningAbove.empty() && table.rowsJoiningAbove.back() >= cells.rowCount())) {
        fuzz::Fail("the rows joining the rows above are out of order or beyond the rows");
    }
    if (cells.rowCount() * cells.columnCount() > kCheckedCells) {
        return;
    }
    // A span from the head cut where the head ends keeps every row's cells.
    {
        ImportedTable cut = table;
        Document document;
        document.setText(Setting(SettingKey::headerRows), "1");
        ApplyTableSettings(document, cut);
        if (cut.cells.rowCount() != cells.rowCount()) {
            fuzz::Fail("cutting the head's spans changed the rows");
        }
        for (std::size_t r = 0; r < cells.rowCount(); ++r) {
            if (cut.cells.row(r).size() != cells.row(r).size()) {
                fuzz::Fail("cutting the head's spans changed a row's cells");
            }
        }
    }
    Document fromRows;
    Document fromText;
    fromRows.setCells(cells);
    fromText.convertText(TableInputText(cells, fromText.settings()));
    if (fromRows.rowCount() != fromText.rowCount() ||
        fromRows.columnCount() != fromText.columnCount()) {
        fuzz::Fail("the input text cuts into other counts");
    }
    for (int r = 1; r <= fromRows.rowCount(); ++r) {
        for (int c = 1; c <= fromRows.columnCount(); ++c) {
            if (fromRows.cellText(c, r) != fromText.cellText(c, r)) {
                fuzz::Fail("the input text cuts into other cells");
            }
        }
    }
}

bool sameTables(const std::optional<ImportedTable>& a, const std::optional<ImportedTable>& b) {
    if (!a || !b) {
        return a.has_value() == b.has_value();
    }
    if (a->headerRows != b->headerRows || a->footerRows != b->footerRows ||
        a->headerColumns != b->headerColumns || a->columnSpans != b->columnSpans ||
        a->rowSpans != b->rowSpans || a->rowsJoiningAbove != b->rowsJoiningAbove ||
        a->caption != b->caption || a->columnAlignment != b->columnAlignment ||
        a->cells.rowCount() != b->cells.rowCount() ||
        a->cells.columnCount() != b->cells.columnCount()) {
        return false;
    }
    for (std::size_t r = 0; r < a->cells.rowCount(); ++r) {
        const std::span<const CellGrid::TextSpan> ra = a->cells.row(r);
        const std::span<const CellGrid::TextSpan> rb = b->cells.row(r);
        if (ra.size() != rb.size()) {
            return false;
        }
        for (std::size_t c = 0; c < ra.size(); ++c) {
            if (a->cells.cellText(ra[c]) != b->cells.cellText(rb[c])) {
                return false;
            }
        }
    }
    return true;
}

bool sameLists(const std::vector<HtmlTableSummary>& a, const std::vector<HtmlTableSummary>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const HtmlTableSummary& x, const HtmlTableSummary& y) {
                          return x.rows == y.rows && x.columns == y.columns && x.depth == y.depth &&
                                 x.caption == y.caption && x.firstText == y.firstText;
                      });
}

// What a reading gives or the message it refuses with, the two compared.
template <typename Read, typename Same>
void expectSameReadings(Read&& read, Same&& same, const HtmlReading& quick) {
    HtmlReading careful = quick;
    careful.plainCells = HtmlReading::PlainCells::Careful;
    auto outcome = [&read](const HtmlReading& reading) {
        using Result = decltype(read(reading));
        try {
            return std::pair<std::optional<Result>, std::string>(read(reading), "");
        } catch (const Error& e) {
            return std::pair<std::optional<Result>, std::string>(std::nullopt, e.what());
        }
    };
    const auto a = outcome(quick);
    const auto b = outcome(careful);
    if (a.second != b.second || a.first.has_value() != b.first.has_value() ||
        (a.first && !same(*a.first, *b.first))) {
        fuzz::Fail("the quick and the careful readings give other tables");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const std::uint8_t flags = data[0];
    const std::string_view page(reinterpret_cast<const char*>(data) + 2, size - 2);
    HtmlReading reading;
    reading.keepMarkup = (flags & 0x01) != 0;
    reading.plainText = (flags & 0x02) != 0;
    reading.emptyFiller = (flags & 0x04) != 0 ? "&nbsp;" : "";
    const std::size_t budget = std::max<std::size_t>(page.size() * 16, std::size_t{1} << 16);
    if ((flags & 0x08) != 0) {
        expectSameReadings([page](const HtmlReading& r) { return ListHtmlTables(page, r); },
                           sameLists, reading);
        const std::size_t index = data[1] % 4;
        expectSameReadings(
            [page, index](const HtmlReading& r) { return ReadHtmlTable(page, index, r); },
            sameTables, reading);
    } else {
        expectSameReadings([page](const HtmlReading& r) { return ReadFirstHtmlTable(page, r); },
                           sameTables, reading);
    }
    try {
        if ((flags & 0x08) != 0) {
            const std::vector<HtmlTableSummary> tables = ListHtmlTables(page, reading);
            const std::size_t index = data[1] % (tables.size() + 1);
            const std::optional<ImportedTable> table = ReadHtmlTable(page, index, reading);
            if (table.has_value() != (index < tables.size())) {
                fuzz::Fail("a listed table cannot be read, or one not listed can");
            }
            if (table) {
                if (table->cells.rowCount() != tables[index].rows ||
                    table->cells.columnCount() != tables[index].columns) {
                    fuzz::Fail("a table read has other counts than the list gave");
                }
                check(*table, page, reading, budget);
            }
        } else if (const std::optional<ImportedTable> table = ReadFirstHtmlTable(page, reading)) {
            check(*table, page, reading, budget);
        }
    } catch (const Error& e) {
        if (std::string_view(e.what()) != kMsgTableTooLarge) {
            fuzz::Fail("a page was refused for another reason than its size");
        }
    }
    if ((flags & 0x10) != 0) {
        try {
            const ImportedTable table = ReadCsv(page, CsvReading{});
            if (table.cells.text().size() > 4 * page.size() + 8) {
                fuzz::Fail("the CSV cells hold more text than the file allows");
            }
        } catch (const Error& e) {
            // A NUL byte no cell may hold refuses the file too.
            const bool nul = page.find('\0') != std::string_view::npos &&
                             std::string_view(e.what()).starts_with("Text obsahuje na ");
            if (std::string_view(e.what()) != kMsgTableTooLarge && !nul) {
                fuzz::Fail("a CSV file was refused for another reason than its size");
            }
        }
    }
    return 0;
}
