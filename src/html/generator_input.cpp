#include "html/generator_input.h"

#include "html/render_cell.h"

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "cells/alignment.h"
#include "html/column_cells.h"
#include "platform/error.h"
#include "platform/str_to_int.h"

namespace kalupa {
namespace {

using Bytes = std::uint64_t;
constexpr Bytes kSaturated = std::numeric_limits<Bytes>::max();

Bytes add(Bytes a, Bytes b) {
    Bytes sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? kSaturated : sum;
}

Bytes mul(Bytes a, Bytes b) {
    Bytes product = 0;
    return __builtin_mul_overflow(a, b, &product) ? kSaturated : product;
}

Bytes longest(std::initializer_list<const std::string*> texts) {
    Bytes most = 0;
    for (const std::string* text : texts) {
        most = std::max<Bytes>(most, text->size());
    }
    return most;
}

// The longest text of column `col` of the column table, for any data column.
Bytes longestOverride(const CellGrid& columnTable, int col) {
    Bytes most = 0;
    for (int row = 1; row < columnTable.writtenRowCount(); ++row) {
        most = std::max<Bytes>(most, columnTable.cell(col, row).size());
    }
    return most;
}

// Bytes of one indent unit; 0 when the run stops on indentSpaces first.
Bytes indentUnit(const Settings& s) {
    if (!s.indent) {
        return 0;
    }
    if ((s.indentUnit == IndentUnit::Tab)) {
        return 1;
    }
    const std::optional<int> spaces =
        s.indentSpaces.empty() ? std::optional<int>(2) : TryStrToInt(s.indentSpaces);
    return spaces ? static_cast<Bytes>(std::max(*spaces, 0)) : 0;
}

// A count the run reads before writing: a text that is no whole number stops
// it first, and counts as 0.
Bytes countOf(std::string_view text, int empty, Bytes most) {
    const std::optional<int> read = text.empty() ? std::optional<int>(empty) : TryStrToInt(text);
    return read ? std::min<Bytes>(static_cast<Bytes>(std::max(*read, 0)), most) : 0;
}

Bytes digits(Bytes n) {
    Bytes count = 1;
    for (; n >= 10; n /= 10) {
        ++count;
    }
    return count;
}

// The header markup of all cells: scope and id on header cells, headers on
// data cells, which name at most every header row's cell over each of their
// columns and every row header of each of their rows.
Bytes headerMarkupBound(const Settings& s, std::string_view headerRowsText, Bytes rows,
                        Bytes cols) {
    const Bytes headerRows = countOf(headerRowsText, 1, rows);
    const Bytes headerColumns = countOf(s.headerColumns, 0, cols);
    const Bytes bodyRows = rows - headerRows;
    const Bytes headerCells = add(mul(headerRows, cols), mul(bodyRows, headerColumns));
    Bytes total = 0;
    if (s.accessibleHeaders) {
        total = mul(headerCells, 17);  // ' scope="rowgroup"'
    }
    if (s.headerIds) {
        // The prefix, the row, "-" and the column.
        const Bytes id = s.headerIdPrefix.size() + digits(rows) + 1 + digits(cols);
        total = add(total, mul(headerCells, 6 + id));  // ' id=""'
        const Bytes perDataCell = add(11, mul(headerRows + headerColumns, id + 1));
        total = add(total, mul(mul(bodyRows, cols - headerColumns), perDataCell));
    }
    return total;
}

// What the table's own columns add: the data labels on every cell below the
// head, and the number columns' texts as they are written. A number grows at
// most by U+2212 and U+2008 (7 bytes each where 1 or none stood) and by a
// 7-byte group sign for every three digits, so to 4 times its bytes and 14;
// padded, by 7 bytes for each fraction place of the column's longest.
Bytes columnCellsBound(const GeneratorInput& in, int rows, int cols) {
    const Settings& s = in.settings;
    const std::optional<int> headerCount =
        in.headerRows.empty() ? std::optional<int>(1) : TryStrToInt(in.headerRows);
    const int h = headerCount ? std::clamp(*headerCount, 0, rows) : 0;
    const bool numbers =
        std::any_of(in.columnAlignment.begin(), in.columnAlignment.end(), IsNumberCode);
    if (!(s.dataLabels && h >= 1 && h < rows) && !numbers) {
        return 0;
    }
    const ColumnCells columnCells = ColumnCellsOf(in.grid, in.columnAlignment, s, h);
    const auto bodyRows = static_cast<Bytes>(rows - h);
    Bytes total = 0;
    for (const std::string& label : columnCells.dataLabels) {
        total = add(total, mul(bodyRows, label.size()));
    }
    const int numberColumns = std::min(cols, static_cast<int>(in.columnAlignment.size()));
    for (int col = 1; col <= numberColumns; ++col) {
        if (!IsNumberCode(in.columnAlignment[static_cast<std::size_t>(col - 1)])) {
            continue;
        }
        total = add(total, add(mul(3, in.grid.textBytes(col, col + 1, 1, rows + 1)),
                               mul(static_cast<Bytes>(rows), 14)));
        if (static_cast<std::size_t>(col) < columnCells.fractionWidths.size()) {
            const int width = columnCells.fractionWidths[static_cast<std::size_t>(col)];
            total = add(total, mul(static_cast<Bytes>(rows), mul(7, std::max(width, 0))));
        }
    }
    return total;
}

}  // namespace

Bytes OutputSizeBound(const GeneratorInput& in) {
    const auto rows = in.grid.rowCount() - 1;
    const auto cols = in.grid.columnCount() - 1;
    // A line feed in a cell is written as the cell break, which may be
    // longer than the five bytes a byte escaping may give.
    const Bytes perByte = in.settings.escapeMarkup ? 5 : 1;
    const Bytes breakBytes = in.settings.cellBreak.size();
    const Bytes lineFeeds = breakBytes > perByte ? mul(in.grid.lineFeeds(), breakBytes) : 0;
    const Bytes bound =
        add(OutputSizeBound(in.settings, in.headerRows, in.columnTable, static_cast<Bytes>(rows),
                            static_cast<Bytes>(cols), in.grid.textBytes(1, cols + 1, 1, rows + 1)),
            add(lineFeeds, in.inlineAlignment
                               ? mul(mul(static_cast<Bytes>(rows), static_cast<Bytes>(cols)),
                                     kInlineAlignmentBytes)
                               : 0));
    // Worked out from the cells only when the rest leaves room for it.
    return bound > kMaxOutputBytes ? bound : add(bound, columnCellsBound(in, rows, cols));
}

Bytes OutputSizeBound(const Settings& s, std::string_view headerRows, const CellGrid& columnTable,
                      Bytes rows, Bytes cols, Bytes cellBytes) {
    const Bytes lineBreak = s.allOnOneLine ? 0 : 2;
    const Bytes unit = indentUnit(s);
    const Bytes rowIndent = mul(unit, s.headAndBody ? 2 : 1);
    const Bytes cellIndent = add(rowIndent, unit);

    // <center>, <table ...>, the head, body and footer tags and their closings.
    Bytes total = add(64 + 15 + 10 * lineBreak, s.tableAttributes.size());
    total = add(total, mul(6, unit));

    // Per row: the row tag with its longest attributes and its closing, and
    // the row's own line of cells (or its empty line).
    const Bytes rowAttributes = longest({&s.headerRowAttributes, &s.style1RowAttributes,
                                         &s.style2RowAttributes, &s.lastRowAttributes});
    Bytes perRow = add(mul(2, rowIndent), add(rowAttributes, 10 + 2 * lineBreak));
    if (s.rowOnOneLine || cols == 0) {
        perRow = add(perRow, add(cellIndent, lineBreak));
    }
    if (s.groupBodies && s.headAndBody) {
        // Before a row, at most the closing of one body and the opening of the next.
        perRow = add(perRow, add(mul(2, unit), 15 + 2 * lineBreak));
    }
    total = add(total, mul(rows, perRow));

    // Per cell: its line's indent and break, the tag with the longest
    // attributes, valign and colspan where they can be, the texts before and
    // after, the filler.
    const Bytes attributes = std::max(
        longest({&s.headerCellLeft, &s.headerCellCentre, &s.headerCellRight, &s.style1CellLeft,
                 &s.style1CellCentre, &s.style1CellRight, &s.style2CellLeft, &s.style2CellCentre,
                 &s.style2CellRight, &s.lastRowCellLeft, &s.lastRowCellCentre,
                 &s.lastRowCellRight}),
        std::max({longestOverride(columnTable, kColTH), longestOverride(columnTable, kColTD1),
                  longestOverride(columnTable, kColTD2),
                  longestOverride(columnTable, kColLastRow)}));
    const Bytes before =
        std::max(longest({&s.style1BeforeLeft, &s.style1BeforeCentre, &s.style1BeforeRight,
                          &s.style2BeforeLeft, &s.style2BeforeCentre, &s.style2BeforeRight}),
                 longestOverride(columnTable, kColTextBefore));
    const Bytes after =
        std::max(longest({&s.style1AfterLeft, &s.style1AfterCentre, &s.style1AfterRight,
                          &s.style2AfterLeft, &s.style2AfterCentre, &s.style2AfterRight}),
                 longestOverride(columnTable, kColTextAfter));
    const Bytes filler = std::max<Bytes>(6, s.fillerText.size());
    // "<td", " " before the attributes, ">", "</td>"; ' valign="top"'; ' colspan="N"'.
    Bytes tags = 3 + 1 + 1 + 5;
    tags += s.valignTop ? 13 : 0;
    tags += s.mergeCells ? 19 : 0;
    tags += s.autoDirection ? 11 : 0;  // ' dir="auto"'
    Bytes perCell = add(s.rowOnOneLine ? 0 : add(cellIndent, lineBreak), add(attributes, tags));
    perCell = add(perCell, add(add(before, after), filler));
    total = add(total, mul(mul(rows, cols), perCell));
    // A rowspan costs nothing more: the positions it covers write nothing,
    // and each is counted above with at least 17 bytes (its tags, the
    // filler, the text "^"), more than ' rowspan="N"' needs per covered row.
    total = add(total, headerMarkupBound(s, headerRows, rows, cols));

    // The column groups: a line for each column at most, with its class,
    // span and indent, and the group's two lines.
    if (s.columnGroups) {
        const Bytes col = add(add(mul(2, unit), 24 + lineBreak + digits(cols)),
                              longestOverride(columnTable, kColTD1));
        total = add(total, add(mul(cols, col), add(mul(2, unit), 23 + 2 * lineBreak)));
    }
    // The caption's line: its tags, indent and text, escaped as the cells'.
    if (!s.caption.empty()) {
        const Bytes caption = mul(s.escapeMarkup ? 5 : 1, s.caption.size());
        total = add(total, add(add(19 + lineBreak, rowIndent), caption));
    }
    // The cells' own text; escaping makes a character at most five ("&amp;").
    return add(total, s.escapeMarkup ? mul(5, cellBytes) : cellBytes);
}

GeneratorInput MakeGeneratorInput(const Document& document) {
    return MakeGeneratorInput(document.cells(), document.settings(), document.columns());
}

GeneratorInput MakeGeneratorInput(const CellTable& cells, const Settings& settings,
                                  const ColumnTable& columns) {
    const GeneratorInput input{cells.grid,
                               cells.columnAlignment,
                               settings,
                               cells.countText(CountField::HeaderRows),
                               cells.countText(CountField::GroupSize),
                               columns.grid};
    const auto rows = static_cast<std::uint64_t>(cells.grid.rowCount() - 1);
    const auto cols = static_cast<std::uint64_t>(cells.grid.columnCount() - 1);
    if (rows * std::max<std::uint64_t>(cols, 1) > kMaxConvertedCells ||
        OutputSizeBound(input) > kMaxOutputBytes) {
        throw TableTooLarge();
    }
    return input;
}

}  // namespace kalupa
