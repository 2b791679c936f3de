/*
 * Feeds texts to number columns, single cells through a CellRenderer and whole tables through
 * GenerateTable, and compares the markup with the expected bytes. Inputs with letters or signs
 * outside ASCII are written in UTF-8 and pass through W, which gives the program's own bytes. The
 * first tests cover which texts count as numbers and how they are written in the Czech and in the
 * English format. The later ones cover the padding of fractions, the size that OutputSizeBound
 * promises, and the one-byte code that marks a number column in an alignment string.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cells/alignment.h"
#include "document/column_table.h"
#include "document/settings.h"
#include "html/generator.h"
#include "html/generator_input.h"
#include "html/number_cell.h"
#include "html/render_cell.h"
#include "test_support.h"

namespace kalupa {
namespace {

using test::W;

// A cell text (UTF-8, as the user sees it) and the markup of its body cell in
// a number column, in the Czech and in the English format; nullptr: the cell
// is written as it is.
struct NumberCase {
    const char* name;
    const char* text;
    const char* czech;
    const char* english;
};

class NumberCases : public ::testing::TestWithParam<NumberCase> {};

// Renders one text as a body cell of a table whose only column is a number column: the alignment
// string holds a single code and the column passed is 1, as columns count from 1. RenderText
// appends to its output, so the empty string made here ends up holding that cell alone.
std::string RenderNumberCell(const std::string& text, bool english) {
    Settings s = DefaultSettings();
    s.englishNumbers = english;
    ColumnTable columns;
    const std::string alignment(1, CodeOf(Align::Number));
    CellRenderer renderer(s, alignment, columns.grid);
    std::string out;
    renderer.RenderText(text, 1, RowKind::Style1, CellMarkup{}, out);
    return out;
}

TEST_P(NumberCases, CellMarkupInBothFormats) {
    const NumberCase& c = GetParam();
    const std::string text = W(c.text);
    // The default settings fill empty cells, so an empty text is expected as &nbsp; and not as an
    // empty td.
    const std::string unchanged = "<td class=rsr>" + (text.empty() ? "&nbsp;" : text) + "</td>";
    // The text is read in the format it is rendered in. "1 234,50" is a number in the Czech run
    // and gets a no-break space; in the English run it is none, so its expectation is nullptr and
    // the cell must keep its plain blank.
    EXPECT_EQ(RenderNumberCell(text, false),
              c.czech ? "<td class=rsr>" + W(c.czech) + "</td>" : unchanged)
        << "Czech";
    EXPECT_EQ(RenderNumberCell(text, true),
              c.english ? "<td class=rsr>" + W(c.english) + "</td>" : unchanged)
        << "English";
}

// U+00A0 is "\u00A0" (a byte of Windows-1250), U+2212 and U+202F are
// references in the program's text.
INSTANTIATE_TEST_SUITE_P(
    Texts, NumberCases,
    ::testing::Values(NumberCase{"GroupedByBlank", "1 234,50", "1\u00A0234,50", nullptr},
                      NumberCase{"Ungrouped", "1234,5", "1\u00A0234,5", nullptr},
                      NumberCase{"UnicodeMinus", "\u22127", "\u22127", "\u22127"},
                      NumberCase{"HyphenMinus", "-7", "\u22127", "\u22127"},
                      NumberCase{"MinusEntity", "&minus;0,5", "\u22120,5", nullptr},
                      NumberCase{"Percent", "12 %", "12\u00A0%", "12\u00A0%"},
                      NumberCase{"PercentWithoutBlank", "12,5%", "12,5%", nullptr},
                      NumberCase{"GroupedByDot", "1.234,50", "1\u00A0234,50", nullptr},
                      NumberCase{"Koruna", "1 234 Kč", "1\u00A0234\u00A0Kč", "1,234\u00A0Kč"},
                      NumberCase{"EuroBefore", "€ 99,00", "€\u00A099,00", nullptr},
                      NumberCase{"EuroBeforeEnglish", "€ 99.00", nullptr, "€\u00A099.00"},
                      NumberCase{"NoBreakSpaces", "1\u00A0234,50", "1\u00A0234,50", nullptr},
                      NumberCase{"NarrowNoBreakSpaces", "1\u202F234\u202F567",
                                 "1\u00A0234\u00A0567", "1,234,567"},
                      NumberCase{"NbspEntity", "1&nbsp;234", "1\u00A0234", "1,234"},
                      NumberCase{"EnglishGrouping", "1,234.50", nullptr, "1,234.50"},
                      NumberCase{"EnglishUngrouped", "1234.5", nullptr, "1,234.5"},
                      NumberCase{"Million", "1000000", "1\u00A0000\u00A0000", "1,000,000"},
                      NumberCase{"ThreeDigitsStayUngrouped", "999", "999", "999"},
                      NumberCase{"Zero", "0", "0", "0"},
                      NumberCase{"BlanksAround", "  42 ", "42", "42"},
                      NumberCase{"Date", "1.2.2025", nullptr, nullptr},
                      NumberCase{"Phone", "+420 777 123 456", nullptr, nullptr},
                      NumberCase{"Range", "12-15", nullptr, nullptr},
                      NumberCase{"Empty", "", nullptr, nullptr},
                      NumberCase{"Word", "cena", nullptr, nullptr},
                      NumberCase{"GroupOfFour", "1 2345", nullptr, nullptr},
                      NumberCase{"FirstGroupTooLong", "12345 678", nullptr, nullptr},
                      NumberCase{"MixedGrouping", "1.234 567", nullptr, nullptr},
                      NumberCase{"TrailingDecimalSign", "12,", nullptr, nullptr},
                      NumberCase{"OnlyAFraction", ",5", nullptr, nullptr},
                      NumberCase{"TwoSigns", "--5", nullptr, nullptr},
                      NumberCase{"UnitAndCurrency", "€ 5 Kč", nullptr, nullptr}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(NumberCells, NarrowGroupsInTheCzechFormatOnly) {
    // A default NumberFormat reads the Czech way: the comma starts the fraction, giving seven
    // whole digits and one fraction digit.
    const std::optional<NumberText> number = ReadNumber("-1234567,5", NumberFormat{});
    ASSERT_TRUE(number);
    std::string czech;
    // With -1 as the third argument the fraction keeps its own length. Groups are cut from the
    // right, 1|234|567, and the narrow space between them is a reference because Windows-1250 has
    // no byte for it.
    AppendNumber(*number, NumberFormat{.narrowGroups = true}, -1, czech);
    EXPECT_EQ(czech, "&#8722;1&#8239;234&#8239;567,5");
    std::string english;
    // The same parsed number is written in the other format, so the format read and the format
    // written are independent. English groups take the comma, and narrowGroups changes nothing for
    // them.
    AppendNumber(*number, NumberFormat{.english = true, .narrowGroups = true}, -1, english);
    EXPECT_EQ(english, "&#8722;1,234,567.5");
}

// Header cells, and cells of other columns, stay as they are.
TEST(NumberCells, OnlyBodyCellsOfNumberColumns) {
    Settings s = DefaultSettings();
    ColumnTable columns;
    // Column 1 is right-aligned and column 2 is the number column, so one text meets three
    // outcomes: untouched in column 1, untouched in a header cell of column 2, rewritten in a body
    // cell of column 2.
    const std::string alignment = std::string("P") + CodeOf(Align::Number);
    CellRenderer renderer(s, alignment, columns.grid);
    std::string out;
    renderer.RenderText("-1234", 1, RowKind::Style1, CellMarkup{}, out);
    renderer.RenderText("-1234", 2, RowKind::Header, CellMarkup{}, out);
    renderer.RenderText("-1234", 2, RowKind::LastRow, CellMarkup{}, out);
    // The literal is split after \xA0 because a hexadecimal escape takes in the hex digits that
    // follow it: \xA0234 in one piece would be a single escape.
    EXPECT_EQ(out,
              "<td class=rsr>-1234</td><th>-1234</th><td class=rtr>&#8722;1\xA0"
              "234</td>");
}

// With the padding on, every number of a column has as many fraction places
// as its longest, in figure spaces, and a number without a fraction a
// punctuation space for the comma; header and text cells stay.
TEST(NumberCells, FractionsPaddedToTheColumnsLongest) {
    // Column 0 and row 0 are not used for the table's cells, so two columns by five rows need a 3
    // by 6 grid.
    CellGrid grid(3, 6);
    const char* const texts[] = {"Cena", "1 234,5", "7", "0,125", "n/a"};
    for (int row = 1; row <= 5; ++row) {
        grid.setCell(1, row, "x");
        grid.setCell(2, row, texts[row - 1]);
    }
    // Without the centring, table, head and body tags the output is the rows alone and can be
    // compared whole.
    Settings s = DefaultSettings();
    s.centreTable = false;
    s.tableTag = false;
    s.headAndBody = false;
    s.rowOnOneLine = true;
    s.alignDecimalComma = true;
    ColumnTable columns;
    const std::string alignment = std::string("L") + CodeOf(Align::Number);
    // The two "1" texts are the header row count and the group size: "Cena" becomes a header cell,
    // and the body rows alternate between the rs and rt classes.
    const GeneratorInput in{grid, alignment, s, "1", "1", columns.grid};
    std::string output;
    const GeneratorResult result = GenerateTable(in, output);
    ASSERT_FALSE(result.error);
    // The longest fraction is 0,125 with three places. 1 234,5 has one place and gets two &#8199;;
    // 7 has none and gets &#8200; for the comma and then three &#8199;; n/a is no number and gets
    // nothing.
    const std::string expected =
        "<tr>\r\n<th>x</th><th>Cena</th>\r\n</tr>\r\n"
        "<tr>\r\n<td class=rs>x</td><td class=rsr>1\xA0"
        "234,5&#8199;&#8199;</td>\r\n</tr>\r\n"
        "<tr>\r\n<td class=rt>x</td>"
        "<td class=rtr>7&#8200;&#8199;&#8199;&#8199;</td>\r\n</tr>\r\n"
        "<tr>\r\n<td class=rs>x</td><td class=rsr>0,125</td>\r\n</tr>\r\n"
        "<tr>\r\n<td class=rt>x</td><td class=rtr>n/a</td>\r\n</tr>\r\n";
    EXPECT_EQ(output, expected);
}

// The bound of the markup's size holds for the texts number columns grow
// most: ungrouped digits grouped by references, minus signs, fractions
// padded to a long one; and for data labels, directions and column groups.
TEST(NumberCells, OutputSizeBoundHoldsForTheNewMarkup) {
    CellGrid grid(5, 7);
    // With narrow groups 1234567 takes two &#8239; and grows from 7 to 21 bytes. Padded to the 13
    // places of 0,1234567890123, the lone 1 takes one &#8200; and thirteen &#8199;, which is 98
    // bytes added to a text of one.
    const char* const texts[] = {"\"\"\"", "1234567", "-1", "0,1234567890123", "-9999999", "1"};
    for (int row = 1; row <= 6; ++row) {
        for (int col = 1; col <= 4; ++col) {
            grid.setCell(col, row, col == 4 ? "&#1488;" : texts[row - 1]);
        }
    }
    ColumnTable columns;
    columns.setRowCountText("4");
    for (int col = 1; col <= 4; ++col) {
        // A row of the column table stands for a column of the converted table, so this gives each
        // of the four columns its own class.
        columns.grid.setCell(kColTD1, col, "class=c" + std::to_string(col));
    }
    const std::string alignment = std::string("L") + CodeOf(Align::Number) + CodeOf(Align::Number);
    for (const bool padded : {false, true}) {
        Settings s = DefaultSettings();
        s.narrowGroupSpace = true;
        s.alignDecimalComma = padded;
        s.dataLabels = true;
        s.autoDirection = true;
        s.columnGroups = true;
        s.fillEmptyCells = false;
        const GeneratorInput in{grid, alignment, s, "1", "1", columns.grid};
        std::string output;
        ASSERT_FALSE(GenerateTable(in, output).error);
        // The bound may not fall below the real size, and the second check keeps it from passing
        // by being far too large: an output of 5000 bytes allows a bound of at most 21024.
        EXPECT_GE(OutputSizeBound(in), output.size()) << output;
        EXPECT_LE(OutputSizeBound(in), 4 * output.size() + 1024) << "a bound of use";
    }
}

// The code reads back from its byte, and a number column takes the right
// alignment's texts.
TEST(NumberCells, CodeOfTheNumberColumn) {
    // 0xC8 is the letter Č in Windows-1250, so this code takes one char of an alignment string,
    // like the other codes.
    EXPECT_EQ(CodeOf(Align::Number), '\xC8');
    EXPECT_EQ(AlignOf('\xC8'), Align::Number);
    EXPECT_EQ(AlignOf('C'), Align::Left) << "C is the command line's spelling only";
    // Sharing its index with Align::Right is how a number column comes by the right alignment's
    // attributes, as the last check shows with class=rtr.
    EXPECT_EQ(IndexOf(Align::Number), IndexOf(Align::Right));
    const Settings s = DefaultSettings();
    EXPECT_EQ(s.cellAttributes(RowKind::Style2, Align::Number), "class=rtr");
}

}  // namespace
}  // namespace kalupa
