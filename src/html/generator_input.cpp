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
Bytes longestOverride(const JCellGrid& columnTable, int col) {
    Bytes most = 0;
    for (int row = 1; row < columnTable.WrittenRowCount(); ++row) {
        most = std::max<Bytes>(most, columnTable.Cells(col, row).size());
    }
    return most;
}

// Bytes of one indent unit; 0 when the run stops on eMezeraPocet first.
Bytes indentUnit(const JSettings& s) {
    if (!s.chbOdskoky) {
        return 0;
    }
    if (s.rbTab) {
        return 1;
    }
    const std::optional<int> spaces =
        s.eMezeraPocet.empty() ? std::optional<int>(2) : TryStrToInt(s.eMezeraPocet);
    return spaces ? static_cast<Bytes>(std::max(*spaces, 0)) : 0;
}

}  // namespace

Bytes OutputSizeBound(const GeneratorInput& in) {
    const JSettings& s = in.settings;
    const auto rows = static_cast<Bytes>(in.grid.RowCount() - 1);
    const auto cols = static_cast<Bytes>(in.grid.ColCount() - 1);
    const Bytes lineBreak = s.chbVseDoJedneRadky ? 0 : 2;
    const Bytes unit = indentUnit(s);
    const Bytes rowIndent = mul(unit, s.chbTHeadBody ? 2 : 1);
    const Bytes cellIndent = add(rowIndent, unit);

    // <center>, <table ...>, the head and body tags and their closings.
    Bytes total = add(64 + 8 * lineBreak, s.eTable.size());
    total = add(total, mul(4, unit));

    // Per row: the row tag with its longest attributes and its closing, and
    // the row's own line of cells (or its empty line).
    const Bytes rowAttributes = longest({&s.eTRTH, &s.eTRTD1, &s.eTRTD2, &s.eTRPosRadku});
    Bytes perRow = add(mul(2, rowIndent), add(rowAttributes, 10 + 2 * lineBreak));
    if (s.chbTdDoRady || cols == 0) {
        perRow = add(perRow, add(cellIndent, lineBreak));
    }
    total = add(total, mul(rows, perRow));

    // Per cell: its line's indent and break, the tag with the longest
    // attributes, valign and colspan where they can be, the texts before and
    // after, the filler.
    const Bytes attributes = std::max(
        longest({&s.eZL, &s.eZS, &s.eZP, &s.e1L, &s.e1S, &s.e1P, &s.e2L, &s.e2S, &s.e2P, &s.ePosL,
                 &s.ePosS, &s.ePosP}),
        std::max({longestOverride(in.columnTable, kColTH), longestOverride(in.columnTable, kColTD1),
                  longestOverride(in.columnTable, kColTD2),
                  longestOverride(in.columnTable, kColLastRow)}));
    const Bytes before = std::max(longest({&s.e1LP, &s.e1SP, &s.e1PP, &s.e2LP, &s.e2SP, &s.e2PP}),
                                  longestOverride(in.columnTable, kColTextBefore));
    const Bytes after = std::max(longest({&s.e1LZ, &s.e1SZ, &s.e1PZ, &s.e2LZ, &s.e2SZ, &s.e2PZ}),
                                 longestOverride(in.columnTable, kColTextAfter));
    const Bytes filler = std::max<Bytes>(6, s.eJine.size());
    // "<td", " " before the attributes, ">", "</td>"; ' valign="top"'; ' colspan="N"'.
    Bytes tags = 3 + 1 + 1 + 5;
    tags += s.chbValignTop ? 13 : 0;
    tags += s.chbSlucovatBunky ? 19 : 0;
    Bytes perCell = add(s.chbTdDoRady ? 0 : add(cellIndent, lineBreak), add(attributes, tags));
    perCell = add(perCell, add(add(before, after), filler));
    total = add(total, mul(mul(rows, cols), perCell));

    // The caption's line: its tags, indent and text.
    if (!in.options.caption.empty()) {
        total = add(total, add(add(19 + lineBreak, rowIndent), in.options.caption.size()));
    }
    // The cells' own text, read only where cells were written; escaping makes
    // a character at most five ("&amp;").
    const Bytes text =
        in.grid.TextBytes(1, static_cast<int>(cols) + 1, 1, static_cast<int>(rows) + 1);
    return add(total, in.options.escapeMarkup ? mul(5, text) : text);
}

GeneratorInput MakeGeneratorInput(const CellTable& cells, const JSettings& settings,
                                  const ColumnTable& columns, MarkupOptions options) {
    const GeneratorInput input{cells.sgBunky,
                               cells.columnAlignment,
                               settings,
                               cells.text(CountField::eZahlavi),
                               cells.text(CountField::eSkupina),
                               columns.sgSloupce,
                               std::move(options)};
    const auto rows = static_cast<std::uint64_t>(cells.sgBunky.RowCount() - 1);
    const auto cols = static_cast<std::uint64_t>(cells.sgBunky.ColCount() - 1);
    if (rows * std::max<std::uint64_t>(cols, 1) > kMaxConvertedCells ||
        OutputSizeBound(input) > kMaxOutputBytes) {
        throw Error(std::string(kMsgTableTooLarge));
    }
    return input;
}

}  // namespace kalupa
