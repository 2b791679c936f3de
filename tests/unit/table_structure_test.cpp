// The table's structure beyond single cells: row spans ("^"), row headers,
// scope and id/headers, the footer and the row groups.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "cells/cell_table.h"
#include "document/column_table.h"
#include "document/document.h"
#include "document/presets.h"
#include "html/generator.h"
#include "html/generator_input.h"
#include "html/row_plan.h"
#include "test_support.h"

namespace kalupa {
namespace {

using test::W;
using Strings = std::vector<std::string>;

// Runs the generator on `rows` (the first `headerRows` header rows) and
// gives the structure it wrote: "thead", "tbody", "tfoot" where a section
// opens, and per row its cells, each as its text ("_" for the filler) with
// "[colspan x rowspan]" when it has either, "!" for a th in a body row, and
// the attributes named in `shown` after a "|".
struct Structure {
    // Cell texts by row, then by column. The first row sets the width of the grid, so no later row
    // may be longer. As the first member it is the one that `Structure t{rows}` fills; the others
    // keep the defaults given here until a test changes them.
    std::vector<Strings> rows;
    Settings s = DefaultSettings();
    // The counts stay text and go to the generator as they are, so a case can hand it "0", "-1" or
    // a number larger than the table.
    std::string headerRows = "1";
    std::string groupSize = "1";
    // Attributes come out in this order, whatever their order in the markup. With no names the "|"
    // part is left out.
    Strings shown = {};

    // Builds the grid, generates the table and hands the markup to parse(). A failed check on the
    // way does not stop it, so the caller still gets a structure to compare.
    Strings run() {
        // Cells are numbered from 1 and the sizes count the unused index 0 as well: three rows of
        // two cells make CellGrid(3, 4). With no rows the sizes are 2 and 1, which leaves no row
        // to write.
        CellGrid grid(static_cast<int>(rows.empty() ? 1 : rows[0].size()) + 1,
                      static_cast<int>(rows.size()) + 1);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            for (std::size_t c = 0; c < rows[r].size(); ++c) {
                grid.setCell(static_cast<int>(c) + 1, static_cast<int>(r) + 1, rows[r][c]);
            }
        }
        ColumnTable columns;
        columns.writeTitles();
        // One letter for each real column, so the unused column 0 is taken off again.
        const std::string alignment(static_cast<std::size_t>(grid.columnCount() - 1), 'L');
        // Set after the case has made its changes, so no case can turn centring on for a run.
        s.centreTable = false;
        const GeneratorInput in{grid, alignment, s, headerRows, groupSize, columns.grid};
        std::string output;
        const GeneratorResult result = GenerateTable(in, output);
        // The streamed part is evaluated only when the check fails, which is when there is an
        // error to read.
        EXPECT_FALSE(result.error) << *result.error;
        // Each structure case checks the size bound too, so a span, section or attribute that the
        // bound forgot to count can show up here.
        EXPECT_LE(output.size(), OutputSizeBound(in));
        return parse(output);
    }

    // Reads the markup line by line: a section tag adds its name, cells gather in `row`, and the
    // line with "</tr>" moves that row to the result. It relies on lower-case tags and on a cell
    // opening and closing on the same line.
    Strings parse(const std::string& output) const {
        // Groups: 1 the tag, 2 its attributes, 3 the content up to the nearest closing tag, so
        // several cells on a line stay apart. "<thead>" fits the opening part as well, but a line
        // with that tag alone has no "</th>" or "</td>" and gives no cell.
        static const std::regex cell(R"(<(t[dh])([^>]*)>(.*?)</t[dh]>)");
        static const std::regex section(R"(^\s*<(thead|tbody|tfoot)>)");
        Strings out;
        bool inHead = false;
        std::string row;
        std::size_t begin = 0;
        while (begin < output.size()) {
            // For a last line without a line break `end` is npos: substr then takes the rest of
            // the text, and `begin` moves to the end and stops the loop. Otherwise 2 skips the
            // "\r\n".
            const std::size_t end = output.find("\r\n", begin);
            const std::string line = output.substr(begin, end - begin);
            begin = end == std::string::npos ? output.size() : end + 2;
            std::smatch m;
            if (std::regex_search(line, m, section)) {
                out.push_back(m[1]);
                // Holds until the next section opens. Without section tags it stays false, so
                // header cells then get their "!" too, as in "!H".
                inHead = m[1] == "thead";
            } else if (line.find("</tr>") != std::string::npos) {
                // The row is stored before the cells of this line are looked for, so the "</tr>"
                // has to come on a line after the cells it closes.
                out.push_back(row);
                row.clear();
            }
            for (auto it = std::sregex_iterator(line.begin(), line.end(), cell);
                 it != std::sregex_iterator(); ++it) {
                const std::string attributes = (*it)[2];
                // Only the filler becomes "_". A cell with nothing in it stays an empty text,
                // which keeps the two apart in the expected rows.
                std::string text = (*it)[3] == "&nbsp;" ? std::string("_") : std::string((*it)[3]);
                if ((*it)[1] == "th" && !inHead) {
                    text.insert(0, 1, '!');
                }
                const std::string colspan = attribute(attributes, "colspan");
                const std::string rowspan = attribute(attributes, "rowspan");
                // A span that is not written counts as 1: rowspan="3" alone gives "[1x3]",
                // colspan="2" alone "[2x1]".
                if (!colspan.empty() || !rowspan.empty()) {
                    text += "[" + (colspan.empty() ? "1" : colspan) + "x" +
                            (rowspan.empty() ? "1" : rowspan) + "]";
                }
                std::string named;
                for (const std::string& name : shown) {
                    const std::string value = attribute(attributes, name);
                    if (!value.empty()) {
                        named += named.empty() ? "" : ",";
                        named += name;
                        named += '=';
                        named += value;
                    }
                }
                if (!named.empty()) {
                    text += "|" + named;
                }
                // An empty cell without spans at the start of a row leaves `row` empty, so it
                // shows neither a mark nor a space before the next cell.
                row += (row.empty() ? "" : " ") + text;
            }
        }
        return out;
    }

    // Gives the value between the double quotes, or an empty string when the attribute is absent;
    // an attribute with an empty value looks the same. The space before the name keeps a name from
    // matching the tail of a longer one. Values without quotes, such as class=rs, are not found.
    static std::string attribute(const std::string& attributes, const std::string& name) {
        const std::string key = " " + name + "=\"";
        const std::size_t at = attributes.find(key);
        if (at == std::string::npos) {
            return {};
        }
        const std::size_t start = at + key.size();
        return attributes.substr(start, attributes.find('"', start) - start);
    }
};

// One layout with the structure expected of it. `apply` changes settings or counts for the case,
// and nullptr means that the common ones will do; being a plain function pointer, it takes lambdas
// without captures only.
struct SpanCase {
    const char* name;
    std::vector<Strings> rows;
    void (*apply)(Structure&);
    Strings expected;
};

class RowSpanCases : public ::testing::TestWithParam<SpanCase> {};

TEST_P(RowSpanCases, Layout) {
    const SpanCase& c = GetParam();
    Structure t{c.rows};
    t.s.rowSpans = true;
    t.s.mergeCells = true;
    // Runs after the two options are switched on, so that a case can switch one off again, as
    // "OptionOffMarkerIsText" does.
    if (c.apply != nullptr) {
        c.apply(t);
    }
    EXPECT_EQ(t.run(), c.expected);
}

// In "Alone" the first column reads a, ^, ^, e, so a spans three rows, and in the second d takes
// the marker below it. With two footer rows under h, a, ^, ^, ^ the body is a and one marker,
// whose row vanishes; the footer's first "^" has no cell above it in its section and stays text,
// and the second merges into it. The names become part of the test names, so they must be unique
// and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Markers, RowSpanCases,
    ::testing::Values(
        SpanCase{"Alone",
                 {{"H1", "H2"}, {"a", "b"}, {"^", "c"}, {"^", "d"}, {"e", "^"}},
                 nullptr,
                 {"thead", "H1 H2", "tbody", "a[1x3] b", "c", "d[1x2]", "e"}},
        SpanCase{
            "RectangleWithColumnSpans",
            {{"h", "h", "h"}, {"A~", "", "x"}, {"^", "^", "y"}, {"^", "", "z"}, {"q", "~", "r"}},
            nullptr,
            {"thead", "h h h", "tbody", "A[2x3] x", "y", "z", "q[2x1] r"}},
        SpanCase{"RectangleOfMarkerCells",
                 {{"h", "h"}, {"A", "~"}, {"^", "~"}},
                 nullptr,
                 {"thead", "h h", "tbody", "A[2x1]"}},
        SpanCase{"TextUnderAWiderCellEndsItsRows",
                 {{"h", "h"}, {"A~", ""}, {"^", "x"}, {"y", "^"}},
                 nullptr,
                 {"thead", "h h", "tbody", "A[2x1]", "^ x[1x2]", "y"}},
        SpanCase{"MarkerUnderPartOfAWiderCellStaysText",
                 {{"h", "h"}, {"A~", ""}, {"x", "^"}},
                 nullptr,
                 {"thead", "h h", "tbody", "A[2x1]", "x ^"}},
        SpanCase{"NotAcrossTheHeadAndTheBody",
                 {{"H", "h"}, {"^", "a"}, {"b", "^"}},
                 nullptr,
                 {"thead", "H h", "tbody", "^ a[1x2]", "b"}},
        SpanCase{"NotAcrossTheBodyAndTheFooter",
                 {{"h"}, {"a"}, {"^"}, {"^"}, {"^"}},
                 [](Structure& x) { x.s.footerRows = "2"; },
                 {"thead", "h", "tbody", "a", "tfoot", "^"}},
        SpanCase{"HeaderRowsSpanAmongThemselves",
                 {{"Zboží", "Ceny~", ""}, {"^", "2023", "2024"}, {"a", "1", "2"}},
                 [](Structure& x) { x.headerRows = "2"; },
                 {"thead", "Zboží[1x2] Ceny[2x1]", "2023 2024", "tbody", "a 1 2"}},
        SpanCase{"InTheFirstRow",
                 {{"^", "a"}, {"^", "b"}, {"c", "^"}},
                 [](Structure& x) { x.headerRows = "0"; },
                 {"tbody", "^[1x2] a", "b[1x2]", "c"}},
        SpanCase{"UnderAnEmptyCell",
                 {{"h", "h"}, {"", "x"}, {"^", "y"}},
                 nullptr,
                 {"thead", "h h", "tbody", "_[1x2] x", "y"}},
        SpanCase{"NotAcrossRowGroups",
                 {{"h"}, {"a"}, {"^"}, {"^"}, {"b"}},
                 [](Structure& x) {
                     // The bodies are rows 2 to 3 and 4 to 5. The marker in row 3 joins a and its
                     // row disappears; the one in row 4 opens a group and so is written as text.
                     x.s.groupBodies = true;
                     x.groupSize = "2";
                 },
                 {"thead", "h", "tbody", "a", "tbody", "^", "b"}},
        SpanCase{"WithoutSectionTagsStillByRowKind",
                 {{"H"}, {"^"}, {"^"}},
                 [](Structure& x) { x.s.headAndBody = false; },
                 {"!H", "^"}},
        SpanCase{"OnlyAWholeCellIsAMarker",
                 {{"h", "h"}, {"a", "b"}, {"^~", " ^"}},
                 nullptr,
                 {"thead", "h h", "tbody", "a b", "^  ^"}},
        // A row whose every place a cell above covers has no row of its own
        // (HTML's table model allows none): the spans over it count it not.
        SpanCase{"TitleOverTwoWholeRows",
                 {{"Ceník~", "", ""}, {"^", "~", "~"}, {"a", "b", "c"}, {"d", "^", "e"}},
                 [](Structure& x) { x.headerRows = "2"; },
                 {"thead", "Ceník[3x1]", "tbody", "a b[1x2] c", "d e"}},
        SpanCase{"OptionOffMarkerIsText",
                 {{"h", "h"}, {"a", "b"}, {"^", "^"}},
                 [](Structure& x) { x.s.rowSpans = false; },
                 {"thead", "h h", "tbody", "a b", "^ ^"}}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// The row plan, which the renderer from the text follows with row numbers
// of any size, ends each section where the grid's sections do: the head,
// each group of the body (a short last one before the footer), the footer;
// counts beyond the rows or below 0 included.
TEST(TableSections, RowPlanEndsSectionsAsTheGridDoes) {
    // Counts as the plan takes them, in rows, and the two switches that decide whether the body is
    // cut into groups.
    struct Case {
        int rows, headerRows, footerRows, groupSize;
        bool groupBodies, headAndBody;
    };
    // {9, 2, 2, 3} has header rows 1 to 2, groups 3 to 5 and 6 to 7, and footer rows 8 to 9, so
    // the last group is short. Others ask for -1 or 12 header rows, for 20 footer rows, for groups
    // without section tags, and for a single row wanted by both the header and the footer.
    const Case cases[] = {
        {9, 1, 0, 1, false, true}, {9, 2, 2, 3, true, true},  {9, 0, 3, 2, true, true},
        {9, -1, 2, 2, true, true}, {9, 12, 1, 2, true, true}, {9, 3, 20, 2, true, true},
        {9, 2, 1, 4, true, false}, {10, 1, 0, 4, true, true}, {1, 1, 1, 1, true, true},
        {7, 2, 2, 1, true, true},
    };
    for (const Case& c : cases) {
        Settings s;
        s.groupBodies = c.groupBodies;
        s.headAndBody = c.headAndBody;
        const RowPlan plan(s, c.rows, c.headerRows, c.footerRows, c.groupSize);
        const RowSections sections = plan.sections();
        for (int row = 1; row <= c.rows; ++row) {
            SCOPED_TRACE(std::to_string(c.rows) + " rows, " + std::to_string(c.headerRows) +
                         " header, " + std::to_string(c.footerRows) + " footer, groups of " +
                         std::to_string(c.groupSize) + ", row " + std::to_string(row));
            // Both sides come from the same plan. The comparison shows that the two ways to ask
            // agree, row by row, not which row a section ends at; the expected structures of the
            // other tests pin that down.
            EXPECT_EQ(plan.sectionEnd(row), sections.sectionEnd(row));
            EXPECT_EQ(plan.startsGroup(row), sections.startsGroup(row));
        }
    }
}

// The footer takes the last rows of the body, never header rows, in the last
// row's style; groups of rows each get a body when the body has its tags.
TEST(TableSections, FooterAndRowGroups) {
    // One header row and five body rows, each with its own text, so the expected lists show
    // exactly which row went into which section.
    const std::vector<Strings> rows = {{"h"}, {"1"}, {"2"}, {"3"}, {"4"}, {"5"}};
    struct Case {
        const char* name;
        void (*apply)(Structure&);
        Strings expected;
    };
    // A footer count of 9 is cut to the five body rows. Nothing is left for the body then, and no
    // tbody opens at all.
    const Case cases[] = {
        {"no footer", [](Structure&) {}, {"thead", "h", "tbody", "1", "2", "3", "4", "5"}},
        {"two footer rows",
         [](Structure& x) { x.s.footerRows = "2"; },
         {"thead", "h", "tbody", "1", "2", "3", "tfoot", "4", "5"}},
        {"footer of every body row",
         [](Structure& x) { x.s.footerRows = "9"; },
         {"thead", "h", "tfoot", "1", "2", "3", "4", "5"}},
        {"footer, no header rows",
         [](Structure& x) {
             // With no header rows h is an ordinary body cell, and the tbody opens before it.
             x.s.footerRows = "1";
             x.headerRows = "0";
         },
         {"tbody", "h", "1", "2", "3", "4", "tfoot", "5"}},
        {"footer without section tags",
         [](Structure& x) {
             // Turning the section tags off removes thead and tbody but not tfoot. The "!" before
             // h shows that its row still has th cells.
             x.s.footerRows = "1";
             x.s.headAndBody = false;
         },
         {"!h", "1", "2", "3", "4", "tfoot", "5"}},
        {"every row a header row: no footer",
         [](Structure& x) {
             // Header rows are taken first: all six rows are header rows, so the three footer rows
             // asked for find none to take.
             x.s.footerRows = "3";
             x.headerRows = "6";
         },
         {"thead", "h", "1", "2", "3", "4", "5"}},
        {"groups of two",
         [](Structure& x) {
             x.s.groupBodies = true;
             x.groupSize = "2";
         },
         {"thead", "h", "tbody", "1", "2", "tbody", "3", "4", "tbody", "5"}},
        {"groups and a footer",
         [](Structure& x) {
             x.s.groupBodies = true;
             x.groupSize = "2";
             // The footer is taken off before the groups are counted. Rows 1 to 3 remain, and the
             // second group has just one row instead of reaching into the footer.
             x.s.footerRows = "2";
         },
         {"thead", "h", "tbody", "1", "2", "tbody", "3", "tfoot", "4", "5"}},
        {"group size 0 is one row",
         [](Structure& x) {
             x.s.groupBodies = true;
             // With four header rows only 4 and 5 are left in the body, and each gets a tbody of
             // its own.
             x.groupSize = "0";
             x.headerRows = "4";
         },
         {"thead", "h", "1", "2", "3", "tbody", "4", "tbody", "5"}},
        {"groups need the section tags",
         [](Structure& x) {
             x.s.groupBodies = true;
             x.s.headAndBody = false;
         },
         {"!h", "1", "2", "3", "4", "5"}},
        {"no sections below a header count of 0",
         [](Structure& x) {
             // A count of -1 differs from 0: with 0 a tbody is still written, while here there are
             // no section tags and no groups, although the tags are on by default.
             x.s.groupBodies = true;
             x.headerRows = "-1";
         },
         {"h", "1", "2", "3", "4", "5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Structure t{rows};
        c.apply(t);
        EXPECT_EQ(t.run(), c.expected);
    }
}

// Compares the markup itself, since parse() knows only lower-case tags and leaves out the
// attributes of rows. The last row's style goes to both footer rows, not just to the final one,
// and the body row keeps its own class.
TEST(TableSections, FooterLinesAndTheLastRowStyle) {
    Settings s = DefaultSettings();
    s.centreTable = false;
    s.footerRows = "2";
    s.lastRowAttributes = "class=sum";
    s.lastRowCellLeft = "class=\"total\"";
    s.indent = true;
    s.upperCaseTags = true;
    CellGrid grid(2, 5);
    const char* texts[] = {"h", "a", "b", "c"};
    for (int r = 1; r <= 4; ++r) {
        grid.setCell(1, r, texts[r - 1]);
    }
    ColumnTable columns;
    columns.writeTitles();
    const GeneratorInput in{grid, "L", s, "1", "1", columns.grid};
    std::string output;
    ASSERT_FALSE(GenerateTable(in, output).error);
    // Upper case reaches the row's attributes, so class=sum is written CLASS=SUM, but the
    // attributes of the cells keep their case.
    EXPECT_EQ(output, test::CrLfLines({"<TABLE>",
                                       "\t<THEAD>",
                                       "\t\t<TR>",
                                       "\t\t\t<TH>h</TH>",
                                       "\t\t</TR>",
                                       "\t</THEAD>",
                                       "\t<TBODY>",
                                       "\t\t<TR>",
                                       "\t\t\t<TD class=rs>a</TD>",
                                       "\t\t</TR>",
                                       "\t</TBODY>",
                                       "\t<TFOOT>",
                                       "\t\t<TR CLASS=SUM>",
                                       "\t\t\t<TD class=\"total\">b</TD>",
                                       "\t\t</TR>",
                                       "\t\t<TR CLASS=SUM>",
                                       "\t\t\t<TD class=\"total\">c</TD>",
                                       "\t\t</TR>",
                                       "\t</TFOOT>",
                                       "</TABLE>"}));
}

// scope on header cells with a text, th for the header columns of body and
// footer rows; id and headers for tables with several header levels.
TEST(HeaderMarkup, ScopeAndRowHeaders) {
    // Two header rows, a body of two rows and one footer row. The first column holds the empty
    // corner, a header text and the row headers, and the last has a data cell that spans both body
    // rows.
    const std::vector<Strings> rows = {{"", "Ceny~", ""},
                                       {W("Zboží"), "2023", "2024"},
                                       {W("Čaj"), "35", "36"},
                                       {"^", "40", "^"},
                                       {"Celkem", "75", "76"}};
    struct Case {
        const char* name;
        void (*apply)(Structure&);
        Strings expected;
    };
    // The corner turns into an empty td only when both options are on. With accessible headers but
    // no header columns, as in the last case, it keeps its filler and has no scope.
    const Case cases[] = {
        {"header columns without scope",
         [](Structure& x) { x.s.headerColumns = "1"; },
         {"thead", "_ Ceny[2x1]", W("Zboží 2023 2024"), "tbody", W("!Čaj[1x2] 35 36[1x2]"), "40",
          "tfoot", "!Celkem 75 76"}},
        {"accessible headers",
         [](Structure& x) {
             // The header Čaj covers both rows of the body, hence "rowgroup"; Celkem covers its
             // one footer row, hence "row".
             x.s.headerColumns = "1";
             x.s.accessibleHeaders = true;
         },
         // The empty corner is an empty td; a header over two columns is
         // a column header of each.
         {"thead", "Ceny[2x1]|scope=col", W("Zboží|scope=col 2023|scope=col 2024|scope=col"),
          "tbody", W("!Čaj[1x2]|scope=rowgroup 35 36[1x2]"), "40", "tfoot",
          "!Celkem|scope=row 75 76"}},
        {"scope in header rows only",
         [](Structure& x) { x.s.accessibleHeaders = true; },
         {"thead", "_ Ceny[2x1]|scope=col", W("Zboží|scope=col 2023|scope=col 2024|scope=col"),
          "tbody", W("Čaj[1x2] 35 36[1x2]"), "40", "tfoot", "Celkem 75 76"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Structure t{rows};
        t.s.rowSpans = true;
        t.s.mergeCells = true;
        t.s.footerRows = "1";
        t.headerRows = "2";
        // Set for the cases without accessible headers too, so that a scope written there by
        // mistake would show.
        t.shown = {"scope"};
        c.apply(t);
        EXPECT_EQ(t.run(), c.expected);
    }
}

// A row header's scope: "rowgroup" covers every later row of its group, so
// it is written only for a header whose span reaches the group's end; the
// same span ending sooner is "row".
TEST(HeaderMarkup, RowGroupScopeOnlyToTheGroupsEnd) {
    struct Case {
        const char* name;
        std::vector<Strings> rows;
        const char* groupSize;  // of a tbody each; none: one body
        Strings expected;
    };
    // In the first case A covers rows 2 to 3 of a body that ends at row 4, so it is "row". In the
    // second B covers rows 3 to 4 and reaches the end. In the third the same span of A ends with
    // its group at row 3 and becomes "rowgroup".
    const Case cases[] = {
        {"span ends before the body does",
         {{"h", "x"}, {"A", "1"}, {"^", "2"}, {"B", "3"}},
         nullptr,
         {"thead", "h|scope=col x|scope=col", "tbody", "!A[1x2]|scope=row 1", "2",
          "!B|scope=row 3"}},
        {"span to the body's end",
         {{"h", "x"}, {"A", "1"}, {"B", "2"}, {"^", "3"}},
         nullptr,
         {"thead", "h|scope=col x|scope=col", "tbody", "!A|scope=row 1", "!B[1x2]|scope=rowgroup 2",
          "3"}},
        {"span to the end of its group of two",
         {{"h", "x"}, {"A", "1"}, {"^", "2"}, {"B", "3"}, {"^", "4"}},
         "2",
         {"thead", "h|scope=col x|scope=col", "tbody", "!A[1x2]|scope=rowgroup 1", "2", "tbody",
          "!B[1x2]|scope=rowgroup 3", "4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Structure t{c.rows};
        t.s.rowSpans = true;
        t.s.accessibleHeaders = true;
        t.s.groupBodies = c.groupSize != nullptr;
        t.s.headerColumns = "1";
        // Without a group size the text must still be valid, as a std::string cannot be made from
        // a null pointer. "1" has no effect then, because the groups are off.
        t.groupSize = c.groupSize != nullptr ? c.groupSize : "1";
        t.shown = {"scope"};
        EXPECT_EQ(t.run(), c.expected);
    }
}

// The empty corner above the row headers heads nothing: with accessible
// headers it is an empty td (no th for a reader to announce, no filler),
// its spans kept; without them it stays as it was.
TEST(HeaderMarkup, EmptyCornerIsADataCell) {
    Settings s = DefaultSettings();
    s.centreTable = false;
    s.mergeCells = true;
    s.rowSpans = true;
    s.headerColumns = "1";
    s.accessibleHeaders = true;
    CellGrid grid(3, 4);
    const std::vector<Strings> rows = {{"", "Cena"}, {"^", "2024"}, {W("Čaj"), "35"}};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 2; ++c) {
            // setCell takes the column first and counts from 1, while `rows` is indexed by row
            // first and from 0.
            grid.setCell(c + 1, r + 1,
                         rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
        }
    }
    ColumnTable columns;
    columns.writeTitles();
    std::string output;
    const GeneratorInput in{grid, "LL", s, "2", "1", columns.grid};
    ASSERT_FALSE(GenerateTable(in, output).error);
    // Looks for the exact markup: the corner comes first in its row, keeps the rowspan that the
    // "^" below it gives, and has neither text nor filler, while the header next to it has its
    // scope.
    EXPECT_NE(output.find("<tr>\r\n<td rowspan=\"2\"></td>\r\n<th scope=\"col\">Cena</th>"),
              std::string::npos)
        << output;
    // The same `in` is used again and the new output follows the change, so the input refers to
    // `s` and holds no copy. Changing `s` between calls is therefore enough. Only the tag turns to
    // upper case; rowspan does not.
    s.upperCaseTags = true;
    ASSERT_FALSE(GenerateTable(in, output).error);
    EXPECT_NE(output.find("<TD rowspan=\"2\"></TD>"), std::string::npos) << output;
    s.upperCaseTags = false;
    // Without accessible headers the corner is a th with the filler again, and its span is the
    // same as before.
    s.accessibleHeaders = false;
    ASSERT_FALSE(GenerateTable(in, output).error);
    EXPECT_NE(output.find("<th rowspan=\"2\">&nbsp;</th>"), std::string::npos) << output;
}

// A column in which no cell starts ("~" spans it in every row) is folded
// into the spans over it: HTML's table model allows no such column. A span
// left over one column is no span.
TEST(MergedColumns, AColumnNoCellStartsInIsFolded) {
    struct Case {
        const char* name;
        std::vector<Strings> rows;
        bool rowSpans;
        Strings expected;
    };
    // In the first case the middle column starts no cell, so the span of 2 shrinks to 1 and no
    // colspan is written. Four columns with a span over three lose two of them in the same way.
    // One cell such as x starting there, in any row, keeps the column and the span over it.
    const Case cases[] = {
        {"spanned in every row", {{"a~", "", "b"}, {"c~", "", "d"}}, false, {"a b", "c d"}},
        {"one row starts a cell there",
         {{"a~", "", "b"}, {"c", "x", "d"}},
         false,
         {"a[2x1] b", "c x d"}},
        {"two of three columns folded",
         {{"a~", "", "", "b"}, {"c", "~", "~", "d"}},
         false,
         {"a b", "c d"}},
        {"covered from above", {{"a~", "", "b"}, {"^", "^", "d"}}, true, {"a[1x2] b", "d"}},
        {"a row span starts there below",
         {{"a~", "", "b"}, {"c", "x", "d"}, {"^", "^", "e"}},
         true,
         {"a[2x1] b", "c[1x2] x[1x2] d", "e"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Structure t{c.rows};
        // No header rows and no section tags, so the result holds nothing but the rows of cells.
        t.headerRows = "0";
        t.s.headAndBody = false;
        t.s.mergeCells = true;
        t.s.rowSpans = c.rowSpans;
        EXPECT_EQ(t.run(), c.expected);
    }
}

// The cell 35 in row 3, column 2 names Ceny, which spans over it, then 2023 and then its row
// header Čaj: column headers from the top down come before the row header.
TEST(HeaderMarkup, IdsAndHeaders) {
    Structure t{{{"", "Ceny~", ""},
                 {"^", "2023", "2024"},
                 {W("Čaj"), "35", "36"},
                 {"^", "40", "^"},
                 {W("Obojí~"), "", "99"}}};
    t.headerRows = "2";
    t.s.rowSpans = true;
    t.s.mergeCells = true;
    t.s.headerColumns = "1";
    t.s.headerIds = true;
    // The spaces and quotes are dropped before the prefix is used, which leaves "p1-". This
    // matters because headers is a list separated by spaces, and a space inside an id would split
    // it.
    t.s.headerIdPrefix = " p \"1\"-";
    t.shown = {"id", "headers"};
    // An id is the prefix, the row and the column where the header starts, so 2024 is p1-2-3. The
    // empty corner gets no id, as nothing could refer to it usefully. The cell 40 finds Čaj
    // through the row span from the row above.
    EXPECT_EQ(t.run(), (Strings{"thead", "_[1x2] Ceny[2x1]|id=p1-1-2",
                                "2023|id=p1-2-2 2024|id=p1-2-3", "tbody",
                                W("!Čaj[1x2]|id=p1-3-1 35|headers=p1-1-2 p1-2-2 p1-3-1 "
                                  "36[1x2]|headers=p1-1-2 p1-2-3 p1-3-1"),
                                "40|headers=p1-1-2 p1-2-2 p1-3-1",
                                W("!Obojí[2x1]|id=p1-5-1 99|headers=p1-1-2 p1-2-3 p1-5-1")}));

    // A data cell over several rows names the row header of each; one over
    // several columns every header above them, once each.
    Structure wide{{{"A", "B", "C"}, {"r1", "x~", ""}, {"r2", "^", "^"}}};
    wide.s.rowSpans = true;
    wide.s.mergeCells = true;
    wide.s.headerColumns = "1";
    wide.s.headerIds = true;
    wide.shown = {"headers"};
    // x covers columns 2 to 3 and rows 2 to 3, so it lists B and C, then r1 and r2. The ids start
    // with "t1-" here, as the prefix was left at its default.
    EXPECT_EQ(wide.run(), (Strings{"thead", "A B C", "tbody",
                                   "!r1 x[2x2]|headers=t1-1-2 t1-1-3 t1-2-1 t1-3-1", "!r2"}));
}

// The preset sets only settings: loading the defaults undoes it, and its
// markup has none of the obsolete forms.
TEST(Html5Preset, ModernMarkupUndoneByTheDefaults) {
    // Takes the output under the defaults first, then applies the preset, then goes back to the
    // defaults and compares with that first output.
    Document document;
    document.convertText(W("Zboží\tCena\r\nČaj\t35\r\n"));
    document.setAlignment(2, Align::Right);
    std::string defaults;
    ASSERT_FALSE(GenerateTable(MakeGeneratorInput(document), defaults).error);
    ApplyPreset(Preset::Html5, document);
    std::string modern;
    ASSERT_FALSE(GenerateTable(MakeGeneratorInput(document), modern).error);
    // Indented, with one tab a level.
    EXPECT_EQ(
        modern,
        test::CrLfLines({"<table class=\"kalupa\">", "\t<thead>", "\t\t<tr>",
                         W("\t\t\t<th class=\"zl\">Zboží</th>"), "\t\t\t<th class=\"zr\">Cena</th>",
                         "\t\t</tr>", "\t</thead>", "\t<tbody>", "\t\t<tr>",
                         W("\t\t\t<td class=\"rs\">Čaj</td>"), "\t\t\t<td class=\"rsr\">35</td>",
                         "\t\t</tr>", "\t</tbody>", "</table>"}));
    EXPECT_EQ(document.settings().fileEncoding, TextEncoding::Utf8);
    EXPECT_TRUE(document.settings().previewBefore.starts_with("<!DOCTYPE html>\r\n"));
    EXPECT_TRUE(document.ownFileChanged(Setting(SettingKey::fileEncoding)));

    // The text and the alignment are given again exactly as at the start, so a difference between
    // the two outputs could come only from something the preset left behind.
    ApplyDefaults(document);
    document.convertText(W("Zboží\tCena\r\nČaj\t35\r\n"));
    document.setAlignment(2, Align::Right);
    std::string again;
    ASSERT_FALSE(GenerateTable(MakeGeneratorInput(document), again).error);
    EXPECT_EQ(again, defaults);
    EXPECT_TRUE(document.settings().previewBefore.empty());
    EXPECT_EQ(PresetNamed("HTML5"), Preset::Html5);
    // An unknown name gives no preset rather than some fallback.
    EXPECT_FALSE(PresetNamed("html4"));
}

// Turns on the options that add markup, all in one table with spans, empty cells and letters
// outside ASCII, and checks that the bound is neither too small nor uselessly large.
TEST(GeneratorInputBuilder, BoundHoldsTheNewMarkup) {
    CellTable cells;
    cells.convertText(W("Název~\t\tCena\r\n^\t^\t12\r\nčí\t^\t\r\n^\t~\ty\r\nSoučet\t1\t2\r\n"));
    cells.setCountText(CountField::HeaderRows, "2");
    ColumnTable columns;
    columns.writeTitles();
    Settings s = DefaultSettings();
    s.mergeCells = true;
    s.rowSpans = true;
    s.accessibleHeaders = true;
    s.headerColumns = "2";
    s.headerIds = true;
    // A long prefix is repeated in the id of each header and in each reference to it, so a bound
    // that missed even a few of them would fall short.
    s.headerIdPrefix = std::string(50, 'p');
    s.footerRows = "1";
    s.groupBodies = true;
    s.escapeMarkup = true;
    // Three characters that escaping turns into thirteen: a bound that counted the caption at its
    // plain length would be too low.
    s.caption = "<&>";
    // Line breaks are part of the size, so the bound is checked with them and without. The input
    // is built anew in each pass, after the setting has changed.
    for (const bool oneLine : {false, true}) {
        s.allOnOneLine = oneLine;
        const GeneratorInput in = MakeGeneratorInput(cells, s, columns);
        std::string output;
        ASSERT_FALSE(GenerateTable(in, output).error);
        EXPECT_NE(output.find("<caption>&lt;&amp;&gt;</caption>"), std::string::npos);
        EXPECT_GE(OutputSizeBound(in), output.size());
        // Keeps the bound from passing by being huge: for an output of 2000 bytes it may be 9024
        // at most. The constant leaves room for a fixed part that does not grow with the table.
        EXPECT_LE(OutputSizeBound(in), 4 * output.size() + 1024) << "a bound of use";
    }
}

}  // namespace
}  // namespace kalupa
