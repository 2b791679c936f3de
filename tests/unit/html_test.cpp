/*
 * Checks the HTML table generator by filling a cell grid, an alignment string, settings and a
 * column table, running the code and comparing the exact bytes or lines that come out. The
 * generator fixture goes through GenerateTable and splits its output into CR LF lines, while the
 * cell fixture calls CellRenderer directly and sees one cell's markup without frame or rows. Tests
 * change the fixture's members between runs, so the order of assignments matters: a later run sees
 * whatever settings, grid cells and output text an earlier step left behind. Later tests cover
 * merging, the column table's own rules, output through a sink, escaping, captions, and the size
 * bound checked when an input is built.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cells/cell_grid.h"
#include "cells/cell_table.h"
#include "document/column_table.h"
#include "document/settings.h"
#include "html/escape_markup.h"
#include "html/generator.h"
#include "html/generator_input.h"
#include "html/merge.h"
#include "html/render_cell.h"
#include "platform/error.h"
#include "test_support.h"

namespace kalupa {
namespace {

using test::CrLfLines;
using test::W;
using Strings = std::vector<std::string>;

// A cell grid, its codes, the settings and the column table, as the generator
// reads them.
class GeneratorTest : public ::testing::Test {
protected:
    // Titles go into row 0 of the column table, so overrides for data column n stand in row n,
    // here and in the tests below.
    GeneratorTest() { columns.writeTitles(); }

    // Data rows of cells; the grid takes their size.
    void SetGrid(const std::vector<Strings>& rows) {
        // The width comes from the first row alone, so every row given must be no longer than the
        // first. Row 0 and column 0 of the grid hold no data, hence the extra one in both counts:
        // three rows of two texts make a grid of 4 rows and 3 columns, with data from cell 1, 1
        // on.
        const int cols = rows.empty() ? 0 : static_cast<int>(rows[0].size());
        grid.setRowCount(static_cast<int>(rows.size()) + 1);
        grid.setColumnCount(cols + 1);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            for (std::size_t c = 0; c < rows[r].size(); ++c) {
                grid.setCell(static_cast<int>(c) + 1, static_cast<int>(r) + 1, rows[r][c]);
            }
        }
        // Resets every data column to left, so a test that wants other alignments has to assign
        // them after calling SetGrid; set before, they would be lost.
        alignment = std::string(static_cast<std::size_t>(cols), 'L');
    }

    // Passes the output in as the previous run left it, without clearing it. The failure tests
    // need this: they put a known text there and see whether the run kept or replaced it. The
    // input has no seventh member here, so inline alignment stays off.
    GeneratorResult Run() {
        const GeneratorInput in{grid, alignment, s, eZahlavi, eSkupina, columns.grid};
        return GenerateTable(in, output);
    }
    // The output as lines; every line must end with CR LF.
    Strings Lines() {
        // Takes the text between line ends, which may be empty. For two lines of one byte each,
        // the ends are found at 1 and 4, and the scan stops at 6, the size.
        Strings lines;
        std::size_t begin = 0;
        while (begin < output.size()) {
            const std::size_t end = output.find("\r\n", begin);
            // The break matters as much as the failure report: npos plus 2 wraps round to 1, and
            // the loop would start again near the beginning and never finish.
            if (end == std::string::npos) {
                ADD_FAILURE() << "output does not end with CR LF";
                lines.push_back(output.substr(begin));
                break;
            }
            lines.push_back(output.substr(begin, end - begin));
            begin = end + 2;
        }
        return lines;
    }
    // For runs that must succeed. The error is dereferenced only when the expectation fails, that
    // is, only when there is one, because GoogleTest evaluates the streamed message on failure
    // alone.
    Strings Generate() {
        const GeneratorResult result = Run();
        EXPECT_FALSE(result.error) << *result.error;
        EXPECT_TRUE(result.outputReplaced);
        return Lines();
    }
    // A bare frame: no centring, table or section lines, so that only rows show.
    void BareFrame() {
        // Indentation is left as it is, so rows still get their one unit if a test has indents on.
        // With sections off, header rows and body rows differ only by their cells' tags and
        // attributes.
        s.centreTable = false;
        s.tableTag = false;
        s.headAndBody = false;
    }
    // Only the row tag lines of the output.
    Strings RowTags() {
        // The search at position 0 accepts a line only if it starts with the lower-case tag. It
        // therefore finds nothing with indents or upper-case tags on, and in the one-line mode it
        // is of no use.
        Strings tags;
        for (const std::string& line : Lines()) {
            if (line.rfind("<tr", 0) == 0) {
                tags.push_back(line);
            }
        }
        return tags;
    }

    // Room for one data cell: a title row and column plus row 1 and column 1. Tests that need more
    // call SetGrid or set the counts themselves.
    CellGrid grid{2, 2};
    std::string alignment = "L";
    Settings s = DefaultSettings();
    // The number of header rows, kept as text because the generator converts it itself; empty,
    // negative and invalid texts are cases of their own below.
    std::string eZahlavi = "1";
    // How many body rows in a row share a style before the other style takes over, also as text.
    std::string eSkupina = "1";
    ColumnTable columns;
    std::string output;
};

TEST_F(GeneratorTest, WorkedExampleWithDefaults) {
    SetGrid({{W("Název"), "Cena"}, {"Jablko", "12"}, {W("Hruška"), ""}});
    alignment = "LP";
    const GeneratorResult result = Run();
    EXPECT_FALSE(result.error);
    EXPECT_FALSE(result.headerRowsWrittenBack);
    EXPECT_FALSE(result.valignMaxLengthWrittenBack);
    EXPECT_EQ(output, test::Example1Output());
}

// Shows both ways to merge side by side. The marker at the end of the first header text takes in
// the two empty cells after it, giving colspan 3; the lone marker after b joins b's cell, giving
// colspan 2. The empty cell between c and d has no marker near it and so gets the filler. Upper
// case reaches the tags and the table's attributes, but not class, valign or colspan.
TEST_F(GeneratorTest, WorkedExampleWithIndentsMergingAndUpperCaseTags) {
    s.indent = true;
    s.indentUnit = IndentUnit::Spaces;
    s.indentSpaces = "2";
    s.centreTable = false;
    s.upperCaseTags = true;
    s.tableAttributes = "border=1";
    s.mergeCells = true;
    s.valignTop = true;
    s.rowOnOneLine = true;
    SetGrid({{"Souhrn~", "", ""}, {"a", "b", "~"}, {"c", "", "d"}});
    // Each body row's cells on its one line.
    const std::string firstCells =
        "      <TD class=rs valign=\"top\">a</TD>"
        "<TD class=rs valign=\"top\" colspan=\"2\">b</TD>";
    const std::string secondCells =
        "      <TD class=rt valign=\"top\">c</TD>"
        "<TD class=rt valign=\"top\">&nbsp;</TD><TD class=rt valign=\"top\">d</TD>";
    EXPECT_EQ(Generate(), (Strings{"<TABLE BORDER=1>", "  <THEAD>", "    <TR>",
                                   "      <TH colspan=\"3\">Souhrn</TH>", "    </TR>", "  </THEAD>",
                                   "  <TBODY>", "    <TR>", firstCells, "    </TR>", "    <TR>",
                                   secondCells, "    </TR>", "  </TBODY>", "</TABLE>"}));
    EXPECT_EQ(output.size(), output.rfind("\r\n") + 2);
}

TEST_F(GeneratorTest, InlineAlignmentGivesEveryCellItsTextAlign) {
    BareFrame();
    s.rowOnOneLine = true;
    s.mergeCells = true;
    SetGrid({{"A", "B", "C", "D"}, {"1", "2~", "", "4,5"}});
    // The fourth code is a byte that is none of L, S and P. Such a column is treated as
    // right-aligned, which shows both in its class rsr and in its inline style.
    alignment = "LSP\xC8";
    // The column table's own attributes for column 2 get the style as well.
    columns.grid.setCell(kColTD1, 2, "class=mid");
    // The last member switches inline alignment on. It belongs to the input and not to the
    // settings, so the input is built here by hand instead of through Run.
    const GeneratorInput in{grid, alignment, s, eZahlavi, eSkupina, columns.grid, true};
    ASSERT_FALSE(GenerateTable(in, output).error);
    // Each row's cells on its one line.
    const std::string headCells =
        "<th style=\"text-align:left\">A</th>"
        "<th style=\"text-align:center\">B</th>"
        "<th style=\"text-align:right\">C</th>"
        "<th style=\"text-align:right\">D</th>";
    const std::string bodyCells =
        "<td class=rs style=\"text-align:left\">1</td>"
        "<td class=mid style=\"text-align:center\" colspan=\"2\">2</td>"
        "<td class=rsr style=\"text-align:right\">4,5</td>";
    EXPECT_EQ(Lines(), (Strings{"<tr>", headCells, "</tr>", "<tr>", bodyCells, "</tr>"}));

    // Without it, the same table has no style at all.
    output.clear();
    // Run's input lacks the switch, so the same grid and settings must now give no style attribute
    // in any cell.
    Run();
    EXPECT_EQ(output.find("style="), std::string::npos) << output;
}

// The tag is passed without its closing bracket, as it stands while attributes are still being
// added. A style the tag already has keeps its quotes and letter case and gets the alignment in
// front of its own declarations; an attribute whose name merely ends in style must not be taken
// for it.
TEST(InlineAlignment, JoinsTheTagsOwnStyleOrAddsOne) {
    struct Case {
        const char* tag;
        Align align;
        const char* expected;
    };
    const Case cases[] = {
        {"<td", Align::Left, "<td style=\"text-align:left\""},
        {"<td class=rs", Align::Centre, "<td class=rs style=\"text-align:center\""},
        {"<td class=rs", Align::Number, "<td class=rs style=\"text-align:right\""},
        {"<td style=\"color:red\"", Align::Right, "<td style=\"text-align:right;color:red\""},
        {"<TD STYLE='color:red'", Align::Centre, "<TD STYLE='text-align:center;color:red'"},
        {"<td data-style=\"x\"", Align::Left, "<td data-style=\"x\" style=\"text-align:left\""},
    };
    for (const Case& c : cases) {
        std::string tag = c.tag;
        AddInlineAlignment(c.align, tag);
        EXPECT_EQ(tag, c.expected) << c.tag;
        // The growth has to stay within the constant for every case. Adding a whole centred style
        // attribute costs 26 bytes, while putting right alignment in front of an existing
        // declaration costs 17.
        EXPECT_LE(tag.size() - std::string(c.tag).size(), kInlineAlignmentBytes);
    }
}

// A row count of 1 leaves the title row alone. The header count holds text that would be an error
// in any table with data, so success here proves that it is not converted when there are no rows.
TEST_F(GeneratorTest, NoDataRowsWritesTheFrameOnlyAndReadsNoHeaderCount) {
    grid.setRowCount(1);
    eZahlavi = "not a number";
    EXPECT_EQ(Generate(), (Strings{"<center>", "<table>", "</table>", "</center>"}));
}

// With two data rows, a count of 2 just covers them and 5 goes past the end; both must give the
// same output, with no body section. The last-row style is switched on to show that it has no hold
// on a header row.
TEST_F(GeneratorTest, HeaderCountAtOrAboveRowsMakesEveryRowAHeaderRow) {
    SetGrid({{"a"}, {"b"}});
    s.lastRowStyle = true;
    for (const char* h : {"2", "5"}) {
        eZahlavi = h;
        EXPECT_EQ(Generate(),
                  (Strings{"<center>", "<table>", "<thead>", "<tr>", "<th>a</th>", "</tr>", "<tr>",
                           "<th>b</th>", "</tr>", "</thead>", "</table>", "</center>"}))
            << "H " << h;
    }
}

TEST_F(GeneratorTest, ZeroAndNegativeHeaderCounts) {
    SetGrid({{"a"}, {"b"}});
    // No header section is opened for a count of zero, and the first body row starts with style 1.
    // With a group size of one the second row takes style 2, so the classes are rs and then rt.
    eZahlavi = "0";
    EXPECT_EQ(Generate(), (Strings{"<center>", "<table>", "<tbody>", "<tr>", "<td class=rs>a</td>",
                                   "</tr>", "<tr>", "<td class=rt>b</td>", "</tr>", "</tbody>",
                                   "</table>", "</center>"}));
    eZahlavi = "-1";  // every row a body row, and no section at all
    EXPECT_EQ(Generate(),
              (Strings{"<center>", "<table>", "<tr>", "<td class=rs>a</td>", "</tr>", "<tr>",
                       "<td class=rt>b</td>", "</tr>", "</table>", "</center>"}));
}

TEST_F(GeneratorTest, EmptyHeaderCountCountsAsOneAndIsWrittenBack) {
    SetGrid({{"a"}, {"b"}});
    eZahlavi = "";
    const GeneratorResult result = Run();
    EXPECT_TRUE(result.headerRowsWrittenBack);
    EXPECT_EQ(Lines()[2], "<thead>");
    EXPECT_EQ(Lines()[4], "<th>a</th>");
    EXPECT_EQ(Lines()[9], "<td class=rs>b</td>");
}

// Leaving out the section lines also takes out their level of indentation: rows move from two
// units to one and cells from three to two.
TEST_F(GeneratorTest, WithoutSectionsRowsTakeOneIndentAndCellsTwo) {
    SetGrid({{"h"}, {"a"}});
    s.headAndBody = false;
    s.indent = true;  // the unit is one tab
    EXPECT_EQ(Generate(),
              (Strings{"<center>", "<table>", "\t<tr>", "\t\t<th>h</th>", "\t</tr>", "\t<tr>",
                       "\t\t<td class=rs>a</td>", "\t</tr>", "</table>", "</center>"}));
}

TEST_F(GeneratorTest, TabIndentsWithSections) {
    SetGrid({{"h"}, {"a"}});
    s.indent = true;
    const Strings lines = Generate();
    EXPECT_EQ(lines, (Strings{"<center>", "<table>", "\t<thead>", "\t\t<tr>", "\t\t\t<th>h</th>",
                              "\t\t</tr>", "\t</thead>", "\t<tbody>", "\t\t<tr>",
                              "\t\t\t<td class=rs>a</td>", "\t\t</tr>", "\t</tbody>", "</table>",
                              "</center>"}));
}

TEST_F(GeneratorTest, BlankIndentCounts) {
    SetGrid({{"h"}});
    s.indent = true;
    s.indentUnit = IndentUnit::Spaces;
    struct Case {
        const char* count;
        const char* unit;
    };
    // An empty count means two blanks, not zero, while a negative count is accepted and means
    // none. Each case is checked at depths 1, 2 and 3, so that a count of 3 has to give 3, 6 and 9
    // blanks.
    for (const Case& c : {Case{"0", ""}, Case{"", "  "}, Case{"3", "   "}, Case{"-2", ""}}) {
        s.indentSpaces = c.count;
        // A line `depth` units in.
        const auto in = [&c](int depth, std::string_view line) {
            std::string indented;
            for (int k = 0; k < depth; ++k) {
                indented += c.unit;
            }
            indented += line;
            return indented;
        };
        EXPECT_EQ(Generate(), (Strings{"<center>", "<table>", in(1, "<thead>"), in(2, "<tr>"),
                                       in(3, "<th>h</th>"), in(2, "</tr>"), in(1, "</thead>"),
                                       "</table>", "</center>"}))
            << "eMezeraPocet \"" << c.count << '"';
    }
    // Both buttons off (after a load): the first decides, so blanks.
    s.indentUnit = IndentUnit::Neither;
    s.indentSpaces = "1";
    EXPECT_EQ(Generate()[2], " <thead>");
}

// With groups of two, body rows 1 and 2 take style 1, rows 3 and 4 style 2, and rows 5 and 6 style
// 1 again. The header row is not counted into the groups.
TEST_F(GeneratorTest, RowStylesAlternateByGroupAndTheLastRowCanDiffer) {
    SetGrid({{"h"}, {"1"}, {"2"}, {"3"}, {"4"}, {"5"}, {"6"}});
    s.headerRowAttributes = "th";
    s.style1RowAttributes = "s1";
    s.style2RowAttributes = "s2";
    s.lastRowAttributes = "last";
    eSkupina = "2";
    EXPECT_EQ(RowTags().size(), 0u) << "no run yet";
    Run();
    EXPECT_EQ(RowTags(), (Strings{"<tr th>", "<tr s1>", "<tr s1>", "<tr s2>", "<tr s2>", "<tr s1>",
                                  "<tr s1>"}));
    EXPECT_NE(output.find("<td class=rt>3</td>"), std::string::npos) << "cells follow the rows";
    // The last row's own style replaces the group's in the row tag and in the cells. Row 6 belongs
    // to a style 1 group and had class rs before; as the last row it must have rt, so both the
    // presence of one and the absence of the other are checked.
    s.lastRowStyle = true;
    Run();
    EXPECT_EQ(RowTags().back(), "<tr last>");
    EXPECT_NE(output.find("<td class=rt>6</td>"), std::string::npos);  // ePosL
    EXPECT_EQ(output.find("<td class=rs>6</td>"), std::string::npos);
}

TEST_F(GeneratorTest, GroupSizesOneZeroAndEmptyAlternateEveryRow) {
    SetGrid({{"h"}, {"1"}, {"2"}, {"3"}});
    s.style1RowAttributes = "s1";
    s.style2RowAttributes = "s2";
    // An empty, zero or negative group size works like 1, without an error, so the styles change
    // at every row.
    for (const char* g : {"", "0", "1", "-5"}) {
        eSkupina = g;
        Run();
        EXPECT_EQ(RowTags(), (Strings{"<tr>", "<tr s1>", "<tr s2>", "<tr s1>"})) << g;
    }
}

TEST_F(GeneratorTest, LastRowStyleOnlyForABodyRow) {
    SetGrid({{"h"}, {"a"}, {"b"}});
    s.lastRowAttributes = "last";
    s.lastRowStyle = true;
    Run();
    EXPECT_EQ(RowTags(), (Strings{"<tr>", "<tr>", "<tr last>"}));
    // Now the header count covers all three rows. Being the last row is not enough: the row stays
    // a header row, without the last row's attributes and without any body cell.
    eZahlavi = "3";
    Run();
    EXPECT_EQ(RowTags(), (Strings{"<tr>", "<tr>", "<tr>"}));
    EXPECT_EQ(output.find("<td"), std::string::npos);
}

TEST_F(GeneratorTest, UpperCaseTagsTakeRowAttributesButNotCellAttributes) {
    SetGrid({{"h"}, {"a"}});
    s.upperCaseTags = true;
    s.style1RowAttributes = W("class=x č");
    const Strings lines = Generate();
    EXPECT_EQ(lines[8], W("<TR CLASS=X Č>"));
    EXPECT_EQ(lines[9], "<TD class=rs>a</TD>");
    EXPECT_EQ(lines[0], "<CENTER>");
}

TEST_F(GeneratorTest, TableAttributesWithAndWithoutLeadingBlank) {
    SetGrid({{"h"}});
    for (const char* attributes : {" border=1", "border=1"}) {
        s.tableAttributes = attributes;
        EXPECT_EQ(Generate()[1], "<table border=1>") << attributes;
    }
    // A blank is put in only when the attributes do not begin with one. Text with leading blanks
    // is used as it is, so two blanks in the setting stay two in the tag.
    s.tableAttributes = "  two";
    EXPECT_EQ(Generate()[1], "<table  two>");
}

TEST_F(GeneratorTest, OneLinePerRowWithASpanningFirstCell) {
    SetGrid({{"A~", "", ""}, {"x", "y", "z"}});
    // The indent is written once, before the row's first cell, and the cells follow without
    // anything between them. The header row's line holds a single cell because the spanning cell
    // covers the other two columns.
    s.rowOnOneLine = true;
    s.mergeCells = true;
    s.indent = true;
    const Strings lines = Generate();
    EXPECT_EQ(lines[4], "\t\t\t<th colspan=\"3\">A</th>");
    EXPECT_EQ(lines[9], "\t\t\t<td class=rs>x</td><td class=rs>y</td><td class=rs>z</td>");
}

// Three grid rows and one column mean two data rows without any data column. The cell line is
// still written, with nothing on it, not even the indent that the row tags around it get.
TEST_F(GeneratorTest, NoDataColumnsGiveAnEmptyLinePerRow) {
    grid.setRowCount(3);
    grid.setColumnCount(1);
    alignment.clear();
    BareFrame();
    s.indent = true;
    for (const bool oneLinePerRow : {false, true}) {
        s.rowOnOneLine = oneLinePerRow;
        EXPECT_EQ(Generate(), (Strings{"\t<tr>", "", "\t</tr>", "\t<tr>", "", "\t</tr>"}));
    }
}

// Only the line breaks go; the tabs of the indentation stay where the lines began. The result has
// no final CR LF either, so the output is compared as a whole and not through Lines, which would
// report a failure.
TEST_F(GeneratorTest, OneLineModeJoinsEverythingWithoutABreak) {
    SetGrid({{W("Název"), "Cena"}, {"Jablko", "12"}, {W("Hruška"), ""}});
    alignment = "LP";
    s.allOnOneLine = true;
    s.indent = true;
    Run();
    EXPECT_EQ(output,
              W("<center><table>\t<thead>\t\t<tr>\t\t\t<th>Název</th>\t\t\t<th>Cena</th>\t\t</tr>"
                "\t</thead>\t<tbody>\t\t<tr>\t\t\t<td class=rs>Jablko</td>\t\t\t<td "
                "class=rsr>12</td>\t\t</tr>\t\t<tr>\t\t\t<td class=rt>Hruška</td>\t\t\t<td "
                "class=rtr>&nbsp;</td>\t\t</tr>\t</tbody></table></center>"));
}

// ---------------------------------------------------------------- failures

TEST_F(GeneratorTest, InvalidGroupSizeOrIndentKeepsThePreviousOutput) {
    // The group size and the indent count are converted before the output is touched, which is why
    // an error in either leaves the earlier text standing and outputReplaced false. A wrong header
    // count behaves differently, as the next test shows.
    SetGrid({{"a"}});
    output = "previous";
    eSkupina = "x";
    GeneratorResult result = Run();
    EXPECT_FALSE(result.outputReplaced);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(*result.error, W("'x' není platné celé číslo."));
    EXPECT_EQ(output, "previous");

    eSkupina = "1";
    // The trailing blank makes the text an invalid number. With indents off the run must succeed
    // all the same; only after they are switched on does the same text become an error.
    s.indentSpaces = "2 ";
    EXPECT_FALSE(Run().error) << "the indent's spaces are read only with indents on";
    output = "previous";
    s.indent = true;
    result = Run();
    EXPECT_FALSE(result.outputReplaced);
    EXPECT_TRUE(result.error);
    EXPECT_EQ(output, "previous");
    s.indentUnit = IndentUnit::Tab;  // read even when the unit is the tab
    EXPECT_TRUE(Run().error);
}

// The header count is converted after the centring and table lines are written. The error
// therefore comes together with a replaced output that holds those two lines and no closing tags.
TEST_F(GeneratorTest, InvalidHeaderCountStopsAfterTheFrameLines) {
    SetGrid({{"a"}});
    eZahlavi = "1x";
    output = "previous";
    GeneratorResult result = Run();
    EXPECT_TRUE(result.outputReplaced);
    ASSERT_TRUE(result.error);
    EXPECT_EQ(output, CrLfLines({"<center>", "<table>"}));
    // The lines written so far stay lines: the one-line join never happened.
    s.allOnOneLine = true;
    result = Run();
    EXPECT_TRUE(result.error);
    EXPECT_EQ(output, CrLfLines({"<center>", "<table>"}));
}

// The length limit is converted when the first body cell is rendered, so the complete header
// section and the opening of the first body row come out before the error. Had the table only
// header rows, the field would not be reached.
TEST_F(GeneratorTest, InvalidVAlignMaxStopsAtTheFirstBodyCell) {
    SetGrid({{"h1", "h2"}, {"a", "b"}});
    s.valignTop = true;
    s.valignShort = true;
    s.valignMaxLength = "x";
    const Strings before = {"<center>",    "<table>", "<thead>",  "<tr>",    "<th>h1</th>",
                            "<th>h2</th>", "</tr>",   "</thead>", "<tbody>", "<tr>"};
    // With a line per row, the header cells share one line, but the broken-off body row adds no
    // line at all. Asking for everything on one line changes nothing in either layout, because the
    // run stops before the breaks are taken out.
    for (const bool oneLinePerRow : {false, true}) {
        for (const bool oneLine : {false, true}) {
            s.rowOnOneLine = oneLinePerRow;
            s.allOnOneLine = oneLine;
            const GeneratorResult result = Run();
            ASSERT_TRUE(result.error);
            EXPECT_TRUE(result.outputReplaced);
            if (oneLinePerRow) {
                EXPECT_EQ(output, CrLfLines({"<center>", "<table>", "<thead>", "<tr>",
                                             "<th>h1</th><th>h2</th>", "</tr>", "</thead>",
                                             "<tbody>", "<tr>"}))
                    << "one line " << oneLine;
            } else {
                EXPECT_EQ(output, CrLfLines(before)) << "one line " << oneLine;
            }
        }
    }
    // Only the <BR> restriction: the field is never converted.
    s.valignShort = false;
    s.valignWithoutBreak = true;
    EXPECT_FALSE(Run().error);
}

// ---------------------------------------------------------------- cells

struct RenderCase {
    const char* name;
    RowKind kind;
    char code;
    const char* text;
    const char* markup;
};

// Renders single cells, so a failing test points at the cell rules and not at frame, sections or
// row order. Row kind and span are given by the test instead of being worked out from the grid.
class RenderCellTest : public ::testing::Test {
protected:
    RenderCellTest() { columns.writeTitles(); }

    // Renders the cell of data row 1, data column `col` holding `text`.
    std::string Render(RowKind kind, const std::string& text, int col = 1, int span = 0) {
        grid.setColumnCount(col + 1);
        grid.setCell(col, 1, text);
        // Only ever lengthens the string: a longer one set by the test is kept, which a plain
        // resize would cut. For column 3 and the alignment L, the missing two columns become
        // left-aligned as well.
        if (alignment.size() < static_cast<std::size_t>(col)) {
            alignment.resize(static_cast<std::size_t>(col), 'L');
        }
        // A new renderer for each call, so changes a test makes to the settings or the column
        // table between two calls take effect, and nothing one call notes is carried to the next.
        CellRenderer renderer(s, alignment, columns.grid);
        std::string out;
        renderer.RenderCell(grid, 1, col, kind, span, out);
        return out;
    }

    CellGrid grid{2, 2};
    std::string alignment = "L";
    Settings s = DefaultSettings();
    ColumnTable columns;
};

// The alignment picks the attribute within each row kind: for style 1 these are rs, rsc and rsr
// for left, centre and right, and for style 2 and the last row the same with rt. Header cells have
// no class by default.
TEST_F(RenderCellTest, ExamplesOfTheTabSettings) {
    alignment = "L";
    EXPECT_EQ(Render(RowKind::Style1, "Jablko"), "<td class=rs>Jablko</td>");
    alignment = "S";
    EXPECT_EQ(Render(RowKind::Style2, "12"), "<td class=rtc>12</td>");
    alignment = "P";
    EXPECT_EQ(Render(RowKind::Header, "Cena"), "<th>Cena</th>");
    EXPECT_EQ(Render(RowKind::LastRow, "x"), "<td class=rtr>x</td>");
    alignment = "L";
    EXPECT_EQ(Render(RowKind::Style1, ""), "<td class=rs>&nbsp;</td>");
    // Without a filler, an empty cell is content like any other and gets the texts before and
    // after. With the filler on again, further down, it stands alone, and neither those texts nor
    // the letter case touch it.
    s.fillEmptyCells = false;
    s.style1BeforeLeft = "[";
    s.style1AfterLeft = "]";
    EXPECT_EQ(Render(RowKind::Style1, ""), "<td class=rs>[]</td>");
    s.fillEmptyCells = true;
    s.style1BeforeLeft = "<b>";
    s.style1AfterLeft = "</b>";
    // The conversion runs over the finished content, the surrounding texts included, which is why
    // the bold tags come out in upper case too. The cell's own tag and class are not part of the
    // content.
    s.convertStyle1Case = true;
    EXPECT_EQ(Render(RowKind::Style1, "abc"), "<td class=rs><B>ABC</B></td>");
    EXPECT_EQ(Render(RowKind::Style1, ""), "<td class=rs>&nbsp;</td>")
        << "no texts around the filler";
    EXPECT_EQ(Render(RowKind::Header, "abc"), "<th>abc</th>") << "header rows take no texts";
}

// A filled field of the column table replaces the setting for that column, whatever its alignment.
// A lone marker means deliberately nothing, which also drops the blank before the attributes; an
// empty field leaves the setting in force.
TEST_F(RenderCellTest, ColumnTableOverrides) {
    columns.grid.setCell(kColTD1, 1, "align=left");
    columns.grid.setCell(kColCaseDirection, 1, "M");
    s.convertStyle1Case = true;
    EXPECT_EQ(Render(RowKind::Style1, "abc"), "<td align=left>abc</td>");
    columns.grid.setCell(kColTD2, 1, "~");
    alignment = "P";
    EXPECT_EQ(Render(RowKind::Style2, "x"), "<td>x</td>");
    EXPECT_EQ(Render(RowKind::Header, "x"), "<th>x</th>");
    columns.grid.setCell(kColTH, 1, "scope=col");
    EXPECT_EQ(Render(RowKind::Header, "x"), "<th scope=col>x</th>");
    columns.grid.setCell(kColLastRow, 1, "class=end");
    EXPECT_EQ(Render(RowKind::LastRow, "x"), "<td class=end>x</td>");
}

TEST_F(RenderCellTest, ColumnTableChangesTheDirectionNeverTheConversion) {
    s.convertStyle1Case = false;
    columns.grid.setCell(kColCaseDirection, 1, "V");
    EXPECT_EQ(Render(RowKind::Style1, "abc"), "<td class=rs>abc</td>");
    s.convertStyle1Case = true;
    s.style1CaseDirection = CaseDirection::Lower;
    columns.grid.setCell(kColCaseDirection, 1, "");
    columns.grid.setCell(kColCaseDirection, 2, "V");
    EXPECT_EQ(Render(RowKind::Style1, "AbC", 1), "<td class=rs>abc</td>");
    EXPECT_EQ(Render(RowKind::Style1, W("AbČ"), 2), W("<td class=rs>ABČ</td>"));
    // The column's direction is upper case for exactly a capital V. Every other text tried here
    // gives lower case, even against a setting of upper case, and only an empty field falls back
    // to the setting.
    for (const char* token : {"v", "~", "M", "x"}) {
        s.style1CaseDirection = CaseDirection::Upper;
        columns.grid.setCell(kColCaseDirection, 2, token);
        EXPECT_EQ(Render(RowKind::Style1, "AbC", 2), "<td class=rs>abc</td>") << token;
    }
    // Both buttons off (after a load): lower case.
    s.style1CaseDirection = CaseDirection::Neither;
    EXPECT_EQ(Render(RowKind::Style1, "AbC", 1), "<td class=rs>abc</td>");
}

// The column's texts apply to both alternating styles but not to header cells or to the last row.
// They need no switch in the settings.
TEST_F(RenderCellTest, TextsBeforeAndAfterFromTheColumnTable) {
    columns.grid.setCell(kColTextBefore, 1, "(");
    columns.grid.setCell(kColTextAfter, 1, ")");
    EXPECT_EQ(Render(RowKind::Style1, "t"), "<td class=rs>(t)</td>");
    EXPECT_EQ(Render(RowKind::Style2, "t"), "<td class=rt>(t)</td>");
    EXPECT_EQ(Render(RowKind::Header, "t"), "<th>t</th>");
    EXPECT_EQ(Render(RowKind::LastRow, "t"), "<td class=rt>t</td>");
    // Column 1 has a lone marker, which suppresses the setting's text before, while its text after
    // stays. Column 2, below, has no such field and so does show the setting's text.
    s.style1BeforeLeft = "<";
    columns.grid.setCell(kColTextBefore, 1, "~");
    EXPECT_EQ(Render(RowKind::Style1, "t"), "<td class=rs>t)</td>");
    // The name column changes nothing.
    columns.grid.setCell(kColName, 2, "Cena");
    EXPECT_EQ(Render(RowKind::Style1, "t", 2), "<td class=rs><t</td>");
}

// Each property is looked up on its own, so one overridden field does not switch the column away
// from its alignment. In the centred case below, the text before comes from the column table and
// the text after from the centre setting.
TEST_F(RenderCellTest, OverriddenColumnKeepsItsOwnAlignmentForTheRest) {
    alignment = "LP";
    columns.grid.setCell(kColTextBefore, 2, "#");
    EXPECT_EQ(Render(RowKind::Style1, "t", 2), "<td class=rsr>#t</td>");
    EXPECT_EQ(Render(RowKind::Style2, "t", 2), "<td class=rtr>#t</td>");
    EXPECT_EQ(Render(RowKind::LastRow, "t", 2), "<td class=rtr>t</td>");
    alignment = "LS";
    s.style1AfterCentre = "!";
    EXPECT_EQ(Render(RowKind::Style1, "t", 2), "<td class=rsc>#t!</td>");
    EXPECT_EQ(Render(RowKind::Style1, "t", 1), "<td class=rs>t</td>");
}

// Lowering the count from 3 to 1 leaves two grid rows, the titles and column 1, but the cells of
// the rows cut off keep their text. Rendering looks them up without regard to the count, so data
// columns 2 and 3 still find their overrides.
TEST_F(RenderCellTest, HiddenColumnTableRowsStillApply) {
    columns.setRowCountText("3");
    columns.grid.setCell(kColTD1, 2, "class=first");
    columns.grid.setCell(kColTD1, 3, "class=third");
    columns.setRowCountText("1");
    EXPECT_EQ(columns.grid.rowCount(), 2);
    EXPECT_EQ(Render(RowKind::Style1, "x", 2), "<td class=first>x</td>");
    EXPECT_EQ(Render(RowKind::Style1, "x", 3), "<td class=third>x</td>");
    EXPECT_EQ(Render(RowKind::Style2, "x", 2), "<td class=rt>x</td>");
}

TEST_F(RenderCellTest, FillerChoice) {
    s.filler = Filler::Neither;  // both off after a load: the other filler
    EXPECT_EQ(Render(RowKind::Style1, ""), "<td class=rs><BR></td>");
    s.fillerText = "-";
    s.filler = Filler::Text;
    EXPECT_EQ(Render(RowKind::Header, ""), "<th>-</th>");
    // With neither direction chosen, a conversion gives lower case, as seen for style 1 above. The
    // filler is therefore a capital X, which would show at once as a small x if the conversion
    // reached it.
    s.convertHeaderCase = true;
    s.headerCaseDirection = CaseDirection::Neither;
    s.fillerText = "X";
    EXPECT_EQ(Render(RowKind::Header, ""), "<th>X</th>") << "no letter case on the filler";
}

// A blank always goes before a cell's attributes, unlike the table's attributes, where a leading
// blank in the setting is taken into account.
TEST_F(RenderCellTest, LeadingBlankOfACellAttributeGivesTwoBlanks) {
    s.style2CellLeft = " class=rt";
    EXPECT_EQ(Render(RowKind::Style2, "a"), "<td  class=rt>a</td>");
}

// A span of 0 or 1 writes no attribute. With all of them present the order is the cell's own
// attributes, then valign, then colspan, and none of the three is turned to upper case with the
// tag.
TEST_F(RenderCellTest, SpanAttribute) {
    // A span of one column is no span.
    EXPECT_EQ(Render(RowKind::Style1, "a", 1, 1), "<td class=rs>a</td>");
    s.upperCaseTags = true;
    s.valignTop = true;
    EXPECT_EQ(Render(RowKind::Style1, "a", 1, 3),
              "<TD class=rs valign=\"top\" colspan=\"3\">a</TD>");
    EXPECT_EQ(Render(RowKind::Style1, "a"), "<TD class=rs valign=\"top\">a</TD>");
}

// One combination of the two restrictions on valign: whether the cell must be free of breaks,
// whether it must be short, the limit as text, the cell, and whether the attribute is expected.
struct ValignCase {
    const char* name;
    bool byBreak;
    bool byLength;
    const char* max;
    const char* text;
    RowKind kind;
    bool valign;
};

class ValignCases : public RenderCellTest, public ::testing::WithParamInterface<ValignCase> {};

TEST_P(ValignCases, Restrictions) {
    const ValignCase& c = GetParam();
    s.valignTop = true;
    s.valignWithoutBreak = c.byBreak;
    s.valignShort = c.byLength;
    s.valignMaxLength = c.max;
    // An empty cell thus becomes a break tag before the restrictions are tested, which lets one
    // case show that the filler counts as content.
    s.filler = Filler::Text;  // filler "<BR>"
    const std::string markup = Render(c.kind, c.text);
    EXPECT_EQ(markup.find("valign") != std::string::npos, c.valign) << markup;
}

// With both restrictions on, passing either is enough: the six characters of x, break, y fail the
// first test but are below 10, while a limit of 3 fails both. The length must be strictly below
// the limit, so with 5 four characters pass and five do not. An empty limit counts as 1, which a
// single character already reaches.
INSTANTIATE_TEST_SUITE_P(
    Cells, ValignCases,
    ::testing::Values(
        ValignCase{"NoRestriction", false, false, "", "x", RowKind::Style1, true},
        ValignCase{"HeaderNever", false, false, "", "x", RowKind::Header, false},
        ValignCase{"LastRow", false, false, "", "x", RowKind::LastRow, true},
        ValignCase{"EmptyCellGetsBrFiller", true, false, "", "", RowKind::Style1, false},
        ValignCase{"NoBr", true, false, "", "x", RowKind::Style1, true},
        ValignCase{"LowerCaseBr", true, false, "", "a<br>b", RowKind::Style2, false},
        ValignCase{"MixedCaseBr", true, false, "", "a<bR>b", RowKind::Style2, false},
        ValignCase{"ShorterThanMax", false, true, "5", "abcd", RowKind::Style1, true},
        ValignCase{"AtMax", false, true, "5", "abcde", RowKind::Style1, false},
        ValignCase{"EitherTestPasses", true, true, "10", "x<BR>y", RowKind::Style1, true},
        ValignCase{"NeitherPasses", true, true, "3", "x<BR>y", RowKind::Style1, false},
        ValignCase{"EmptyMaxIsOne", false, true, "", "a", RowKind::Style1, false},
        ValignCase{"NegativeMax", false, true, "-1", "a", RowKind::Style1, false},
        ValignCase{"OnlyBrAnyMaxText", true, false, "junk", "a", RowKind::Style1, true}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// With a limit of 4, three characters pass, but a bracket from the text before makes four and
// fails. The filler is measured by its six written characters, not by the one blank it displays
// as.
TEST_F(RenderCellTest, LengthIsMeasuredOnTheWholeContent) {
    s.valignTop = true;
    s.valignShort = true;
    s.valignMaxLength = "4";
    EXPECT_NE(Render(RowKind::Style1, "abc").find("valign"), std::string::npos);
    s.style1BeforeLeft = "[";
    EXPECT_EQ(Render(RowKind::Style1, "abc").find("valign"), std::string::npos);
    s.style1BeforeLeft.clear();
    s.fillEmptyCells = true;  // the filler "&nbsp;" is 6 characters
    EXPECT_EQ(Render(RowKind::Style1, "").find("valign"), std::string::npos);
}

TEST_F(RenderCellTest, EmptyVAlignMaxIsWrittenBackWhenARestrictionIsUsed) {
    s.valignTop = true;
    s.valignWithoutBreak = true;
    grid.setCell(1, 1, "a");
    // Built here and not through Render, because the flag is read from the renderer afterwards and
    // both calls have to go to the same one. The flag is set by the first body cell, even though
    // only the break restriction is on and no length is asked for.
    CellRenderer renderer(s, alignment, columns.grid);
    std::string out;
    renderer.RenderCell(grid, 1, 1, RowKind::Header, 0, out);
    EXPECT_FALSE(renderer.valignMaxLengthWrittenBack()) << "header cells do not read it";
    renderer.RenderCell(grid, 1, 1, RowKind::Style1, 0, out);
    EXPECT_TRUE(renderer.valignMaxLengthWrittenBack());
}

// The flag a cell's rendering sets must reach the generator's result. Without valign the
// restrictions are not looked at, so the empty field stays as it is.
TEST_F(GeneratorTest, VAlignMaxWriteBackIsReported) {
    SetGrid({{"h"}, {"a"}});
    s.valignTop = true;
    s.valignShort = true;
    EXPECT_TRUE(Run().valignMaxLengthWrittenBack);
    s.valignTop = false;
    EXPECT_FALSE(Run().valignMaxLengthWrittenBack);
}

// ---------------------------------------------------------------- merging

struct MergeCase {
    // A row's texts with the merge markers in them, and the cells that must be written for it. A
    // span of 0 means no colspan attribute; covered cells are simply absent from the list.
    const char* name;
    Strings texts;
    // Cells written: content and span ("" content is the filler).
    std::vector<std::pair<std::string, int>> cells;
};

class MergeCases : public GeneratorTest, public ::testing::WithParamInterface<MergeCase> {};

// Each case's row above a row of four cells, so that a cell starts in every
// column and no column is folded into a span.
TEST_P(MergeCases, SpansAndCoveredCells) {
    const MergeCase& c = GetParam();
    SetGrid({c.texts, {"1", "2", "3", "4"}});
    const std::string below =
        "<td class=rt>1</td><td class=rt>2</td><td class=rt>3</td><td class=rt>4</td>";
    BareFrame();
    // No header rows, so the case's row is the first body row with class rs and the row below it
    // takes rt.
    eZahlavi = "0";
    s.rowOnOneLine = true;
    s.mergeCells = true;
    Strings cells;
    for (const auto& [content, span] : c.cells) {
        std::string cell = "<td class=rs";
        if (span > 0) {
            cell += " colspan=\"" + std::to_string(span) + "\"";
        }
        // Empty expected content stands for the default filler, since a cell whose text is empty
        // once its marker is off is treated as an empty cell.
        cells.push_back(cell + ">" + (content.empty() ? std::string("&nbsp;") : content) + "</td>");
    }
    std::string joinedCells;
    for (const std::string& cell : cells) {
        joinedCells += cell;
    }
    EXPECT_EQ(Generate(), (Strings{"<tr>", joinedCells, "</tr>", "<tr>", below, "</tr>"}));
    // One line per cell.
    s.rowOnOneLine = false;
    Strings lines = {"<tr>"};
    lines.insert(lines.end(), cells.begin(), cells.end());
    lines.push_back("</tr>");
    Strings written = Generate();
    // Cuts off the lines of the second row, which the comparison above has already covered. Should
    // the output be too short, resize adds empty lines and the comparison still fails.
    written.resize(lines.size());
    EXPECT_EQ(written, lines);
}

// A trailing marker takes in the empty cells after it, and lone markers join the text cell on
// their left. The two ways do not mix: after A with a trailing marker and one empty cell, a lone
// marker ends the span and starts its own. An empty cell takes no markers in, a marker with
// nothing to cover is just removed, and of two markers only the last one is taken off.
INSTANTIATE_TEST_SUITE_P(
    Rows, MergeCases,
    ::testing::Values(
        MergeCase{"TrailingMarker", {"A~", "", "", "B"}, {{"A", 3}, {"B", 0}}},
        MergeCase{"MarkerCells", {"A", "~", "~", "B"}, {{"A", 3}, {"B", 0}}},
        MergeCase{
            "TrailingMarkerSpanOne", {"A~", "B", "", ""}, {{"A", 0}, {"B", 0}, {"", 0}, {"", 0}}},
        MergeCase{"LoneMarkerSpans", {"", "~", "", ""}, {{"", 0}, {"", 3}}},
        MergeCase{"LastMarkerStripped", {"A", "~", "", "~"}, {{"A", 2}, {"", 0}, {"", 0}}},
        MergeCase{"DoubleMarker", {"A~~", "", "x", ""}, {{"A~", 2}, {"x", 0}, {"", 0}}},
        MergeCase{"ToTheEnd", {"A", "~", "~", "~"}, {{"A", 4}}},
        MergeCase{"MarkerEndsTrailingSpan", {"A~", "", "~", ""}, {{"A", 2}, {"", 2}}},
        MergeCase{"EmptyEndsMarkerCells", {"A", "~", "", "~"}, {{"A", 2}, {"", 0}, {"", 0}}}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// With merging off the marker is ordinary text. With merging on but a single column there is
// nothing to span, yet the marker is still taken off the text.
TEST_F(GeneratorTest, MergingOffOrOneColumn) {
    BareFrame();
    eZahlavi = "0";
    s.rowOnOneLine = true;
    SetGrid({{"A~", "~"}});
    EXPECT_EQ(Generate()[1], "<td class=rs>A~</td><td class=rs>~</td>");
    s.mergeCells = true;
    SetGrid({{"a~"}});
    EXPECT_EQ(Generate()[1], "<td class=rs>a</td>");
    EXPECT_EQ(MergeSpan(grid, true, 1, 1, 1), 0);
}

// The texts before and after are put once round the merged cell, and the covered cells bring none
// of their own. The third row has a text in each column, so that no column is folded into a span.
TEST_F(GeneratorTest, MergedHeaderCellAndTextsOnTheSpanningCellOnly) {
    SetGrid({{"Souhrn~", "", ""}, {"a~", "", "b"}, {"1", "2", "3"}});
    s.mergeCells = true;
    s.style1BeforeLeft = "<";
    s.style1AfterLeft = ">";
    const Strings lines = Generate();
    EXPECT_EQ(lines[4], "<th colspan=\"3\">Souhrn</th>");
    EXPECT_EQ(lines[9], "<td class=rs colspan=\"2\"><a></td>");
    EXPECT_EQ(lines[10], "<td class=rs><b></td>");
}

TEST(Merge, StripMergeMarker) {
    EXPECT_EQ(StripMergeMarker("a~", true), "a");
    EXPECT_EQ(StripMergeMarker("a~~", true), "a~");
    EXPECT_EQ(StripMergeMarker("~", true), "");
    EXPECT_EQ(StripMergeMarker("", true), "");
    EXPECT_EQ(StripMergeMarker("a~", false), "a~");
}

// ---------------------------------------------------------------- column table

TEST(ColumnTable, SetUpAndNumbering) {
    ColumnTable table;
    table.writeTitles();
    const Strings titles = {W("Pořadí"),     W("Název sloupce"), "Parametry TH",
                            "Parametry TD1", "Parametry TD2",    W("Par. pos. řádku"),
                            W("Text před"),  "Text za",          "Kon. (VM)"};
    for (int c = 0; c < ColumnTable::kColumns; ++c) {
        EXPECT_EQ(table.grid.cell(c, 0), titles[static_cast<std::size_t>(c)]);
    }
    EXPECT_EQ(table.rowCountText(), "1");
    EXPECT_EQ(table.grid.rowCount(), 2);

    table.setRowCountText("3");
    EXPECT_EQ(table.grid.rowCount(), 4);
    for (int r = 1; r <= 3; ++r) {
        EXPECT_EQ(table.grid.cell(0, r), std::to_string(r));
    }
    table.setRowCountText("0");
    EXPECT_EQ(table.grid.rowCount(), 1);
    table.setRowCountText("");
    EXPECT_EQ(table.grid.rowCount(), 2);
    table.setRowCountText("-4");
    EXPECT_EQ(table.grid.rowCount(), 1);
}

// The text is stored before it is converted: after the exception the field shows the wrong text,
// while the grid keeps the three rows of the last valid count.
TEST(ColumnTable, InvalidCountKeepsRows) {
    ColumnTable table;
    table.setRowCountText("2");
    EXPECT_THROW(table.setRowCountText("2x"), EConvertError);
    EXPECT_EQ(table.rowCountText(), "2x");
    EXPECT_EQ(table.grid.rowCount(), 3);
}

// Unlike setting the count, this raises no error: text that is no number gives 0, and so does an
// empty one, which counts as 1 there. Leading zeros are accepted; 99999 is still taken, while
// 100000 gives 0.
TEST(ColumnTable, storedRowCount) {
    struct Case {
        const char* text;
        int rows;
    };
    for (const Case& c : {Case{"1", 1}, Case{"3", 3}, Case{"007", 7}, Case{"0", 0}, Case{"", 0},
                          Case{"-2", 0}, Case{"x", 0}, Case{"99999", 99999}, Case{"100000", 0}}) {
        EXPECT_EQ(ColumnTable::storedRowCount(c.text), c.rows) << c.text;
    }
}

// The four outcomes of the lookup: a text replaces the default, a lone marker gives nothing, two
// markers are an ordinary text, and an empty field gives the default. Row 50 is far outside this
// grid of three rows and must also give the default instead of failing.
TEST(ColumnTable, ColumnOverrideRule) {
    CellGrid grid(9, 3);
    grid.setCell(3, 1, "text");
    grid.setCell(4, 1, "~");
    grid.setCell(5, 1, "~~");
    EXPECT_EQ(ColumnOverride(grid, 3, 1, "def"), "text");
    EXPECT_EQ(ColumnOverride(grid, 4, 1, "def"), "");
    EXPECT_EQ(ColumnOverride(grid, 5, 1, "def"), "~~");
    EXPECT_EQ(ColumnOverride(grid, 6, 1, "def"), "def");
    EXPECT_EQ(ColumnOverride(grid, 3, 50, "def"), "def");
}

}  // namespace
}  // namespace kalupa

namespace kalupa {
namespace {

// Joins the pieces in the order they arrive, so the comparison does not depend on where the
// generator cuts them. The bytes are copied at once, since a view does not own what it points to.
class CollectingSink : public OutputSink {
public:
    void write(std::string_view bytes) override { collected.append(bytes); }
    std::string collected;
};

// A table taller than the pieces the generator works in: the output handed to
// a sink must equal the output built in memory, and row styles must run on
// across every piece boundary.
class LargeTableTest : public GeneratorTest,
                       public ::testing::WithParamInterface<std::tuple<bool, bool>> {};

TEST_P(LargeTableTest, SinkOutputEqualsMemoryOutput) {
    const auto [oneLinePerRow, merging] = GetParam();
    // This makes 24593 rows, of which 9000 are header rows and 15593 body rows.
    const int rows = 3 * 8192 + 17;
    const int headerRows = 9000;
    const int group = 3;
    grid.setRowCount(rows + 1);
    grid.setColumnCount(4);
    alignment = "LSP";
    // The three patterns repeat every 7, 5 and 11 rows, so all their combinations come round
    // within 385 rows: row 385 has an empty cell, a lone marker and a trailing marker at once. The
    // row's number in the first column makes a lost, doubled or misplaced row show up in the
    // comparison.
    for (int j = 1; j <= rows; ++j) {
        grid.setCell(1, j, j % 7 == 0 ? std::string() : "r" + std::to_string(j));
        grid.setCell(2, j, j % 5 == 0 ? "~" : "x");
        grid.setCell(3, j, j % 11 == 0 ? "end~" : "");
    }
    eZahlavi = std::to_string(headerRows);
    eSkupina = std::to_string(group);
    s.headerRowAttributes = "h";
    s.style1RowAttributes = "s1";
    s.style2RowAttributes = "s2";
    s.lastRowAttributes = "last";
    s.lastRowStyle = true;
    s.indent = true;
    s.rowOnOneLine = oneLinePerRow;
    s.mergeCells = merging;
    s.valignTop = true;
    s.valignShort = true;  // eVAlignMax empty: written back

    const GeneratorInput in{grid, alignment, s, eZahlavi, eSkupina, columns.grid};
    std::string memory;
    const GeneratorResult a = GenerateTable(in, memory);
    CollectingSink sink;
    std::string rest;
    // Part of the output may still be in the string when the call returns, so neither it nor the
    // sink alone is the result. The two are joined below, with the sink's bytes first.
    const GeneratorResult b = GenerateTable(in, rest, &sink);
    ASSERT_FALSE(a.error);
    ASSERT_FALSE(b.error);
    EXPECT_TRUE(a.valignMaxLengthWrittenBack);
    EXPECT_TRUE(b.valignMaxLengthWrittenBack);
    EXPECT_EQ(sink.collected + rest, memory);

    output = memory;
    Strings tags;
    for (const std::string& line : Lines()) {
        // The indent stands before the row tags here, so they are searched for within the line and
        // cut out from where they begin; RowTags would find none.
        const std::size_t at = line.find("<tr");
        if (at != std::string::npos && line.find("</") == std::string::npos) {
            tags.push_back(line.substr(at));
        }
    }
    ASSERT_EQ(tags.size(), static_cast<std::size_t>(rows));
    for (int j = 1; j <= rows; ++j) {
        // Being the last row goes before the groups, which are counted from the first body row:
        // rows 9001 to 9003 give 0 and style 1, and row 9004 gives 1 and style 2.
        std::string expected = "<tr h>";
        if (j == rows) {
            expected = "<tr last>";
        } else if (j > headerRows) {
            expected = ((j - headerRows - 1) / group) % 2 == 0 ? "<tr s1>" : "<tr s2>";
        }
        ASSERT_EQ(tags[static_cast<std::size_t>(j - 1)], expected) << "row " << j;
    }
}

// All four combinations of one line per row and merging, as both change how a row's cells are put
// together.
INSTANTIATE_TEST_SUITE_P(Layouts, LargeTableTest,
                         ::testing::Combine(::testing::Bool(), ::testing::Bool()));

// ---------------------------------------------------------------- table options

TEST(EscapeMarkup, CharactersReferencesAndLineBreaks) {
    struct Case {
        const char* text;
        const char* lineBreak;
        const char* escaped;
    };
    // A numeric character reference passes through only when it is complete, with digits of its
    // kind and the semicolon. In a broken one the ampersand is escaped, and so it is in a named
    // reference such as the non-breaking space. With no break markup given, a line feed stays a
    // line feed.
    for (const Case& c : {
             Case{"abc", "", "abc"},
             Case{"a < b", "", "a &lt; b"},
             Case{"R&D", "", "R&amp;D"},
             Case{"<3 >", "", "&lt;3 &gt;"},
             Case{"&&<<>>", "", "&amp;&amp;&lt;&lt;&gt;&gt;"},
             Case{"&#8594; &#x2192; &#X21D2;", "", "&#8594; &#x2192; &#X21D2;"},
             Case{"&#; &#12 &#x; &#xZ; &#", "", "&amp;#; &amp;#12 &amp;#x; &amp;#xZ; &amp;#"},
             Case{"&nbsp;", "", "&amp;nbsp;"},
             // A line feed is where a cell's line broke: the break's markup
             // goes in after the escaping, and text like it stays text.
             Case{"a\nb<c", "<br>", "a<br>b&lt;c"},
             Case{"a<br>b", "<br>", "a&lt;br&gt;b"},
             Case{"\n\n&\n", "<br />", "<br /><br />&amp;<br />"},
             Case{"x\ny", "[<]", "x[<]y"},
             Case{"a\nb", "", "a\nb"},
         }) {
        // The text already there must come out unchanged, since the function appends to a string
        // under construction.
        std::string out = "prefix:";
        AppendEscapedMarkup(c.text, c.lineBreak, out);
        EXPECT_EQ(out, std::string("prefix:") + c.escaped) << c.text;
    }
}

// The same special characters stand in the row's attributes, the cell's attributes and the texts
// around the content, and must come out as they are. Only what comes from the grid is escaped, in
// header cells as well as in body cells.
TEST_F(GeneratorTest, EscapingTouchesCellContentOnly) {
    BareFrame();
    s.style1BeforeLeft = "<b>";
    s.style1AfterLeft = "</b>";
    s.style1CellLeft = "title=\"a<b&c\"";
    s.style1RowAttributes = "data-x=\"<&>\"";
    s.mergeCells = true;
    SetGrid({{"h<"}, {"a < b"}});
    eZahlavi = "1";
    s.escapeMarkup = true;
    EXPECT_EQ(Generate(), (Strings{"<tr>", "<th>h&lt;</th>", "</tr>", "<tr data-x=\"<&>\">",
                                   "<td title=\"a<b&c\"><b>a &lt; b</b></td>", "</tr>"}));

    // The merge marker is taken off before, the filler is not escaped, a
    // line feed where a cell's line broke becomes the cell break's markup,
    // and a "<br>" the cell holds is its text.
    s.style1BeforeLeft.clear();
    s.style1AfterLeft.clear();
    s.style1CellLeft = "class=rs";
    s.style1RowAttributes.clear();
    s.filler = Filler::Text;
    s.fillerText = "<i>-</i>";
    SetGrid({{"x&~", "", "~"}, {"1\n2 & &#8594;", "", "R<br>D"}});
    eZahlavi = "0";
    EXPECT_EQ(
        Generate(),
        (Strings{"<tr>", "<td class=rs colspan=\"2\">x&amp;</td>", "<td class=rs><i>-</i></td>",
                 "</tr>", "<tr>", "<td class=rt>1<br>2 &amp; &#8594;</td>",
                 "<td class=rt><i>-</i></td>", "<td class=rt>R&lt;br&gt;D</td>", "</tr>"}));

    // Letter case converts the whole content, entities included.
    s.convertStyle1Case = true;
    // The upper-case entity shows the order of the steps: the less-than sign is escaped first and
    // the letter case is applied to the result.
    SetGrid({{"a<b"}});
    EXPECT_EQ(Generate(), (Strings{"<tr>", "<td class=rs>A&LT;B</td>", "</tr>"}));

    // Off: the bytes as they always were.
    s.escapeMarkup = false;
    s.convertStyle1Case = false;
    SetGrid({{"a<b&c"}});
    EXPECT_EQ(Generate(), (Strings{"<tr>", "<td class=rs>a<b&c</td>", "</tr>"}));
    // ...but for cells read while escaping was on, whose line feeds still
    // become the cell break.
    SetGrid({{"a\nb<c"}});
    EXPECT_EQ(Generate(), (Strings{"<tr>", "<td class=rs>a<br>b<c</td>", "</tr>"}));
}

TEST_F(GeneratorTest, CaptionFollowsTheTableTagLikeASectionLine) {
    struct Case {
        const char* name;
        void (*apply)(Settings&);
        Strings firstLines;  // up to and including the line after the caption
    };
    const Case cases[] = {
        {"defaults",
         [](Settings&) {},
         {"<center>", "<table>", W("<caption>Ceník</caption>"), "<thead>"}},
        {"indented by two blanks",
         [](Settings& o) {
             o.indent = true;
             o.indentUnit = IndentUnit::Spaces;
             o.indentSpaces = "2";
         },
         {"<center>", "<table>", W("  <caption>Ceník</caption>"), "  <thead>"}},
        {"upper-case tags keep the caption's letters",
         [](Settings& o) {
             o.upperCaseTags = true;
             o.tableAttributes = "border=1";
         },
         {"<CENTER>", "<TABLE BORDER=1>", W("<CAPTION>Ceník</CAPTION>"), "<THEAD>"}},
        {"table tag off: where the table's content starts",
         [](Settings& o) { o.tableTag = false; },
         {"<center>", W("<caption>Ceník</caption>"), "<thead>"}},
        {"no sections, tab indent",
         [](Settings& o) {
             o.indent = true;
             o.headAndBody = false;
             o.centreTable = false;
         },
         {"<table>", W("\t<caption>Ceník</caption>"), "\t<tr>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the defaults, so nothing set by an earlier one, such as indents or
        // a missing table tag, reaches the next.
        s = DefaultSettings();
        c.apply(s);
        SetGrid({{W("Název"), "Cena"}, {"Jablko", "12"}});
        s.caption = W("Ceník");
        const Strings lines = Generate();
        ASSERT_GE(lines.size(), c.firstLines.size());
        EXPECT_EQ(Strings(lines.begin(),
                          lines.begin() + static_cast<std::ptrdiff_t>(c.firstLines.size())),
                  c.firstLines);
        // Nothing else changes.
        s.caption.clear();
        // Generates the same table without a caption and puts the expected caption line back in.
        // It is the last but one of the case's lines: of four lines it has index 2. Equality then
        // shows that the caption adds that one line and alters no other.
        Strings without = Generate();
        without.insert(without.begin() + static_cast<std::ptrdiff_t>(c.firstLines.size()) - 2,
                       c.firstLines[c.firstLines.size() - 2]);
        EXPECT_EQ(lines, without);
    }
}

// The caption takes its place between the table tag and the body section without a break, and the
// bold tags inside it are written as they stand.
TEST_F(GeneratorTest, CaptionInTheOneLineMode) {
    SetGrid({{"a"}});
    eZahlavi = "0";
    s.allOnOneLine = true;
    s.caption = "<b>Tab</b> 1";
    Run();
    EXPECT_EQ(output,
              "<center><table><caption><b>Tab</b> 1</caption><tbody><tr><td "
              "class=rs>a</td></tr></tbody></table></center>");
}

// The builder refuses, before any work, tables whose cells or markup would
// pass the limits, and the bound it checks is never below the real output.
TEST(GeneratorInputBuilder, RefusesTooLargeTablesAtOnce) {
    struct Case {
        const char* name;
        const char* rows;
        const char* cols;
        const char* spaces;  // eMezeraPocet with indentation by spaces; "" none
        bool refused;
    };
    // Cells are limited by the product of rows and columns: ten million pass, 134218752 do not.
    // Indentation counts once per indented line, so a width that passes with 2 rows is refused
    // with 300. An indent that is no number is not refused here; the generator reports it when it
    // runs.
    const Case cases[] = {
        {"99999 x 99999", "99999", "99999", "", true},
        {"a million rows of ten", "1000000", "10", "", false},
        {"cells past the limit", "131073", "1024", "", true},
        {"huge indentation", "2", "3", "2147483647", true},
        {"large indentation, few rows", "2", "3", "16777214", false},
        {"large indentation, 300 rows", "300", "3", "16777214", true},
        {"indentation that is no number", "2", "3", "x", false},
        {"16777214 empty rows", "16777214", "1", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CellTable cells;
        cells.setCountText(CountField::Rows, c.rows);
        cells.setCountText(CountField::Columns, c.cols);
        Settings s = DefaultSettings();
        // An empty text leaves indentation off altogether, which is not the same as an empty count
        // with indentation on.
        if (c.spaces[0] != '\0') {
            s.indent = true;
            s.indentUnit = IndentUnit::Spaces;
            s.indentSpaces = c.spaces;
        }
        ColumnTable columns;
        // Both ways out check the flag: a table that should have been refused fails in the try
        // block, and one refused wrongly fails in the catch. No table is generated, only the bound
        // is compared, so the large cases cost little here.
        try {
            const GeneratorInput in = MakeGeneratorInput(cells, s, columns);
            EXPECT_FALSE(c.refused);
            EXPECT_LE(OutputSizeBound(in), kMaxOutputBytes);
        } catch (const Error& e) {
            EXPECT_TRUE(c.refused);
            EXPECT_EQ(std::string(e.what()), W("Tabulka je příliš velká."));
        }
    }
}

TEST(GeneratorInputBuilder, BoundIsNeverBelowTheOutput) {
    CellTable cells;
    // Tabs separate cells and CR LF separates rows, so this gives four rows of three columns, with
    // both kinds of merge marker, a row of empty cells, accented letters and a break.
    cells.convertText(W("Název~\t\tCena\r\nJablko\t~\t12\r\n\t\t\r\nčí<BR>\tx\ty"));
    cells.columnAlignment = "SLP";
    ColumnTable columns;
    columns.writeTitles();
    // Long overrides in the column table lengthen the markup of two columns beyond what the
    // settings alone would give, so a bound that left the column table out could come out too low.
    columns.grid.setCell(kColTD1, 2, "class=\"a very long class for column two\"");
    columns.grid.setCell(kColTextAfter, 3, " (after)");
    // Each variant changes a fresh copy of the defaults and drives a different part of the size:
    // indents, row layout, merging with valign and letter case, long fillers and texts, and a bare
    // frame on one line.
    const std::vector<void (*)(Settings&)> variants = {
        [](Settings&) {},
        [](Settings& s) {
            s.indent = true;
            s.indentUnit = IndentUnit::Neither;
            s.indentSpaces = "7";
        },
        [](Settings& s) {
            s.rowOnOneLine = true;
            s.indent = true;
        },
        [](Settings& s) {
            s.mergeCells = true;
            s.valignTop = true;
            s.valignShort = true;
            s.valignMaxLength = "50";
            s.convertStyle1Case = true;
        },
        [](Settings& s) {
            s.filler = Filler::Neither;
            s.fillerText = "<span class=empty>&#160;</span>";
            s.lastRowStyle = true;
            s.lastRowCellCentre = "class=\"last row, centred\"";
            s.style1BeforeLeft = "<b>";
            s.style2AfterRight = "</i> and more";
        },
        [](Settings& s) {
            s.allOnOneLine = true;
            s.headAndBody = false;
            s.tableTag = false;
            s.centreTable = false;
        },
    };
    for (std::size_t v = 0; v < variants.size(); ++v) {
        SCOPED_TRACE(v);
        Settings s = DefaultSettings();
        variants[v](s);
        const GeneratorInput in = MakeGeneratorInput(cells, s, columns);
        std::string output;
        ASSERT_FALSE(GenerateTable(in, output).error);
        EXPECT_GE(OutputSizeBound(in), output.size());
        // Guards the other side: a bound that was simply huge would pass the check above but
        // refuse tables that fit. For an output of 500 bytes it may be at most 3024.
        EXPECT_LE(OutputSizeBound(in), 4 * output.size() + 1024) << "a bound of use";

        // Escaping and a caption grow the markup; the bound grows with them.
        Settings withOptionsSettings = s;
        // Works on a copy of the settings, so that the inline alignment check below starts again
        // from the variant itself.
        withOptionsSettings.escapeMarkup = true;
        withOptionsSettings.caption = W("Ceník & <b>spol.</b>");
        const GeneratorInput withOptions = MakeGeneratorInput(cells, withOptionsSettings, columns);
        std::string escaped;
        ASSERT_FALSE(GenerateTable(withOptions, escaped).error);
        EXPECT_GT(escaped.size(), output.size());
        EXPECT_GE(OutputSizeBound(withOptions), escaped.size());

        // Each cell's alignment inline makes every cell longer; the bound too.
        GeneratorInput styledInput = MakeGeneratorInput(cells, s, columns);
        // Set on the finished input, because the settings have no such option. The bound is worked
        // out after this from the same input, so it has to take the switch into account and not
        // only the settings.
        styledInput.inlineAlignment = true;
        std::string styled;
        ASSERT_FALSE(GenerateTable(styledInput, styled).error);
        EXPECT_GT(styled.size(), output.size());
        EXPECT_GE(OutputSizeBound(styledInput), styled.size());
    }
}

}  // namespace
}  // namespace kalupa
