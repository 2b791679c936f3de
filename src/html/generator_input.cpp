#include "html/generator_input.h"

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <utility>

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

}  // namespace

Bytes OutputSizeBound(const GeneratorInput& in) {
    const auto rows = in.grid.rowCount() - 1;
    const auto cols = in.grid.columnCount() - 1;
    return OutputSizeBound(in.settings, in.columnTable, static_cast<Bytes>(rows),
                           static_cast<Bytes>(cols), in.grid.textBytes(1, cols + 1, 1, rows + 1));
}

Bytes OutputSizeBound(const Settings& s, const CellGrid& columnTable, Bytes rows, Bytes cols,
                      Bytes cellBytes) {
    const Bytes lineBreak = s.allOnOneLine ? 0 : 2;
    const Bytes unit = indentUnit(s);
    const Bytes rowIndent = mul(unit, s.headAndBody ? 2 : 1);
    const Bytes cellIndent = add(rowIndent, unit);

    // <center>, <table ...>, the head and body tags and their closings.
    Bytes total = add(64 + 8 * lineBreak, s.tableAttributes.size());
    total = add(total, mul(4, unit));

    // Per row: the row tag with its longest attributes and its closing, and
    // the row's own line of cells (or its empty line).
    const Bytes rowAttributes = longest({&s.headerRowAttributes, &s.style1RowAttributes,
                                         &s.style2RowAttributes, &s.lastRowAttributes});
    Bytes perRow = add(mul(2, rowIndent), add(rowAttributes, 10 + 2 * lineBreak));
    if (s.rowOnOneLine || cols == 0) {
        perRow = add(perRow, add(cellIndent, lineBreak));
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
    Bytes perCell = add(s.rowOnOneLine ? 0 : add(cellIndent, lineBreak), add(attributes, tags));
    perCell = add(perCell, add(add(before, after), filler));
    total = add(total, mul(mul(rows, cols), perCell));

    // The caption's line: its tags, indent and text.
    if (!s.caption.empty()) {
        total = add(total, add(add(19 + lineBreak, rowIndent), s.caption.size()));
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
        throw Error(std::string(kMsgTableTooLarge));
    }
    return input;
}

}  // namespace kalupa
