// Large tables are split into cells and rendered on several threads; the
// result must be the one a single thread gives, byte for byte.

#include <gtest/gtest.h>

#include <string>

#include "cells/cell_table.h"
#include "document/column_table.h"
#include "html/generator.h"
#include "html/generator_input.h"
#include "test_support.h"

namespace kalupa {
namespace {

using test::W;

// Rows of varying width with Czech letters, merge markers and empty cells, CR
// LF, lone LF and lone CR line ends: about 12 MB.
std::string largeTable() {
    // The steps 7 and 3 used below have no factor in common with the eight words, so each word
    // turns up along a row as well as down a column. Row 0 takes the words 0, 3, 6, 1, 4 and 7.
    const std::string words[] = {W("Hruška"), "12", "", "a~", "~", W("Žluť"), "x<BR>y", "0,5"};
    std::string text;
    for (int r = 0; r < 200000; ++r) {
        // Rows have 6 to 10 cells, so the grid's width comes from the longest rows and the shorter
        // ones have to be filled up the same way by every thread.
        const int cells = 6 + r % 5;
        for (int c = 0; c < cells; ++c) {
            if (c > 0) {
                text += '\t';
            }
            text += words[static_cast<std::size_t>((r * 7 + c * 3) % 8)];
            text += std::to_string(r % 97);
        }
        // The tests run from left to right: row 0 ends in LF, row 77 in a lone CR, row 78 in CR
        // LF, and row 3850, a multiple of both 50 and 77, in LF.
        text += r % 50 == 0 ? "\n" : r % 77 == 0 ? "\r" : "\r\n";
    }
    return text;
}

// Joins what GenerateTable writes, in the order of the calls, so blocks handed over out of order
// would show up as a difference. The bytes are copied at once, so the view need not outlive the
// call.
class CollectingSink : public OutputSink {
public:
    void write(std::string_view bytes) override { text.append(bytes); }
    std::string text;
};

// Keeps a converted table and its column table together, as the generator needs both.
struct Converted {
    CellTable cells;
    ColumnTable columns;
};

// Converts the text with the given number of threads, which has to be set before convertText to
// have an effect on it. The alignment codes are set afterwards, on the columns that the text gave;
// index 2 needs at least three columns, which both large texts have.
void convert(Converted& c, const std::string& text, int threads, const CellReading& reading = {}) {
    c.cells.threads = threads;
    c.columns.writeTitles();
    c.columns.numberRows();
    c.columns.grid.setCell(kColTD1, 2, "class=second");
    c.cells.convertText(text, reading);
    c.cells.columnAlignment[0] = 'P';
    c.cells.columnAlignment[2] = 'S';
}

// The same rows as spreadsheets copy them: every third row has a quoted cell
// with line breaks (LF, CR LF, a lone CR), doubled quotes or a tab in it, and
// markup characters, so that the parts the text would be cut into for threads
// start inside quoted cells.
std::string largeSpreadsheetTable() {
    // Picked by r % 5 in every third row. In grid coordinates row 0 puts the first at column 2,
    // row 1; row 3 puts the empty quoted cell at column 3, row 4; row 6 puts the second at column
    // 2, row 7.
    const std::string quoted[] = {"\"a\nb \"\"q\"\"\"", "\"x\r\ny\rz\"", "\"t\tab <&>\"", "\"\"",
                                  "\"\n\n\n\""};
    std::string text;
    for (int r = 0; r < 200000; ++r) {
        const int cells = 3 + r % 4;
        for (int c = 0; c < cells; ++c) {
            if (c > 0) {
                text += '\t';
            }
            // A row has at least three cells, so the chosen index, 1 or 2, exists in every row.
            if (r % 3 == 0 && c == 1 + r % 2) {
                text += quoted[static_cast<std::size_t>(r % 5)];
            } else {
                // A quote inside a cell that does not begin with one is plain text, so "in keeps
                // its quote when read as a spreadsheet cell.
                text += W("Žluť") + std::to_string(r % 89) + (c == 2 ? "\"in" : "");
            }
        }
        text += r % 7 == 0 ? "\n" : "\r\n";
    }
    return text;
}

// Compares sizes first, so that the loops index only cells both grids have, and includes row 0 and
// column 0. An ASSERT leaves this helper at the first difference, but not the test that called it.
void expectSameCells(const CellGrid& a, const CellGrid& b) {
    ASSERT_EQ(a.rowCount(), b.rowCount());
    ASSERT_EQ(a.columnCount(), b.columnCount());
    for (int r = 0; r < a.rowCount(); ++r) {
        for (int c = 0; c < a.columnCount(); ++c) {
            ASSERT_EQ(a.cell(c, r), b.cell(c, r)) << "column " << c << ", row " << r;
        }
    }
}

TEST(ParallelConversion, GivesTheCellsOfASingleThread) {
    const std::string text = largeTable();
    Converted one;
    Converted many;
    convert(one, text, 1);
    convert(many, text, 4);
    // 200000 rows of text and the grid's row 0; the line break at the end adds no further row.
    EXPECT_EQ(one.cells.grid.rowCount(), 200001);
    expectSameCells(one.cells.grid, many.cells.grid);
    // Read as spreadsheet cells, a text without quoted cells gives the same.
    Converted spreadsheet;
    convert(spreadsheet, text, 4, CellReading{true, "<br>"});
    expectSameCells(one.cells.grid, spreadsheet.cells.grid);
}

TEST(ParallelConversion, QuotedCellsGiveTheCellsAndMarkupOfASingleThread) {
    const std::string text = largeSpreadsheetTable();
    const CellReading reading{true, "<br>"};
    Converted one;
    Converted many;
    convert(one, text, 1, reading);
    convert(many, text, 4, reading);
    const CellGrid& grid = one.cells.grid;
    ASSERT_EQ(grid.rowCount(), 200001) << "one row per table row, not per line";
    // The longest rows have 3 + 3 = 6 cells, and column 0 makes seven.
    EXPECT_EQ(grid.columnCount(), 7);
    EXPECT_EQ(grid.cell(2, 1), "a<br>b \"q\"");
    EXPECT_EQ(grid.cell(3, 4), "");
    EXPECT_EQ(grid.cell(2, 7), "x<br>y<br>z");
    EXPECT_EQ(grid.cell(2, 13), "t\tab <&>");
    EXPECT_EQ(grid.cell(3, 1), W("Žluť") + "0\"in");
    expectSameCells(grid, many.cells.grid);

    Settings s = DefaultSettings();
    s.indent = true;
    s.escapeMarkup = true;
    // The generator is given the same reading options as the conversion, so cells that contain
    // <br> from a line break are judged by the same rule.
    s.spreadsheetCells = reading.spreadsheetCells;
    s.cellBreak = reading.cellBreak;
    s.caption = W("Velká tabulka");
    const GeneratorInput in{grid,
                            one.cells.columnAlignment,
                            s,
                            one.cells.countText(CountField::HeaderRows),
                            one.cells.countText(CountField::GroupSize),
                            one.columns.grid};
    std::string whole;
    ASSERT_FALSE(GenerateTable(in, whole).error);
    // With escapeMarkup on, the typed <&> is escaped while the tab inside the quoted cell goes
    // through unchanged.
    EXPECT_NE(whole.find(">t\tab &lt;&amp;&gt;</td>"), std::string::npos);
    EXPECT_NE(whole.find(W("\t<caption>Velká tabulka</caption>\r\n")), std::string::npos);
    CollectingSink sink;
    std::string rest;
    const GeneratorResult parallel = GenerateTable(in, rest, &sink, 4);
    EXPECT_FALSE(parallel.error.has_value());
    ASSERT_EQ(whole.size(), sink.text.size());
    // Compared as a bool, because EXPECT_EQ on two strings would print megabytes when they differ.
    EXPECT_TRUE(whole == sink.text);
}

// A named change of settings and cells. The lambdas capture nothing, so they convert to the plain
// function pointer.
struct Variant {
    const char* name;
    void (*apply)(Settings&, CellTable&);
};

TEST(ParallelGeneration, GivesTheOutputOfASingleThread) {
    const Variant variants[] = {
        {"defaults", [](Settings&, CellTable&) {}},
        {"groups and last row",
         [](Settings& s, CellTable& c) {
             c.setCountText(CountField::HeaderRows, "5");
             c.setCountText(CountField::GroupSize, "3");
             s.lastRowStyle = true;
             s.indent = true;
             s.valignTop = true;
             s.valignWithoutBreak = true;  // with valignMaxLength empty: written back
         }},
        {"merging, valign, letter case, one line",
         [](Settings& s, CellTable&) {
             s.mergeCells = true;
             s.valignTop = true;
             s.valignWithoutBreak = true;
             s.valignShort = true;
             s.valignMaxLength = "6";
             s.convertStyle2Case = true;
             s.upperCaseTags = true;
             s.allOnOneLine = true;
         }},
        {"negative header count, rows on one line",
         [](Settings& s, CellTable& c) {
             c.setCountText(CountField::HeaderRows, "-3");
             s.rowOnOneLine = true;
             s.headAndBody = false;
         }},
        {"every row a header row",
         [](Settings&, CellTable& c) { c.setCountText(CountField::HeaderRows, "300000"); }},
        // Spans that reach across blocks, one of them across many, and the
        // header markup, footer and groups, which blocks must know of.
        {"row spans and header markup",
         [](Settings& s, CellTable& c) {
             for (int r = 8000; r < 8400; ++r) {
                 c.grid.setCell(1, r, "^");
             }
             // Column 2 merges upwards through 40000 rows in one span, while column 3 starts a new
             // span at each row divisible by 3, so long and short spans cross the same block
             // borders.
             for (int r = 20000; r < 60000; ++r) {
                 c.grid.setCell(2, r, "^");
                 c.grid.setCell(3, r, r % 3 == 0 ? "x" : "^");
             }
             for (int r = 2; r < 200000; r += 7) {
                 c.grid.setCell(4, r, "^");
             }
             c.setCountText(CountField::HeaderRows, "2");
             c.setCountText(CountField::GroupSize, "30000");
             s.mergeCells = true;
             s.rowSpans = true;
             s.accessibleHeaders = true;
             s.headerColumns = "1";
             s.headerIds = true;
             s.footerRows = "3";
             s.groupBodies = true;
         }},
        // Labels, padded fractions and the rest that a run works out before
        // its first row, which every block must share.
        {"data labels, number columns, column groups, text direction",
         [](Settings& s, CellTable& c) {
             // The longest fraction, 0,125, first comes in row 12 (12 % 5 is 2), but the padding
             // of earlier rows depends on it too. Row 6 gets -7 and the Hebrew letter, row 3 gets
             // 12 % and the date.
             const char* const numbers[] = {"1 234,5", "-7", "0,125", "12 %", "x"};
             for (int r = 3; r < 200000; r += 3) {
                 c.grid.setCell(2, r, numbers[r % 5]);
                 c.grid.setCell(3, r, r % 2 == 0 ? "&#1488;" : "1.2.2025");
             }
             c.setCountText(CountField::HeaderRows, "2");
             c.setAlignment(2, Align::Number);
             c.setAlignment(3, Align::Number);
             s.dataLabels = true;
             s.alignDecimalComma = true;
             s.columnGroups = true;
             s.autoDirection = true;
         }},
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        Settings s = DefaultSettings();
        // Converted anew for each variant, as apply writes into the cells.
        Converted fresh;
        convert(fresh, largeTable(), 1);
        v.apply(s, fresh.cells);
        const GeneratorInput in = MakeGeneratorInput(fresh.cells, s, fresh.columns);
        std::string whole;
        const GeneratorResult single = GenerateTable(in, whole);
        CollectingSink sink;
        std::string rest;
        const GeneratorResult parallel = GenerateTable(in, rest, &sink, 4);
        // With a sink the whole output goes there and the string passed stays empty.
        EXPECT_TRUE(rest.empty());
        EXPECT_FALSE(parallel.error.has_value());
        // Values the run writes back to the settings must not depend on the number of threads
        // either.
        EXPECT_EQ(single.headerRowsWrittenBack, parallel.headerRowsWrittenBack);
        EXPECT_EQ(single.valignMaxLengthWrittenBack, parallel.valignMaxLengthWrittenBack);
        ASSERT_EQ(whole.size(), sink.text.size());
        EXPECT_TRUE(whole == sink.text);
    }
}

}  // namespace
}  // namespace kalupa
