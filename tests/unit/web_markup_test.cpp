#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/column_table.h"
#include "document/settings.h"
#include "html/column_groups.h"
#include "html/generator.h"
#include "html/generator_input.h"
#include "html/text_direction.h"
#include "test_support.h"

namespace kalupa {
namespace {

using test::W;
using Strings = std::vector<std::string>;

// The generator on a table of UTF-8 texts, in a bare frame with each row on
// one line, so that the lines are the rows.
class WebMarkupTest : public ::testing::Test {
protected:
    WebMarkupTest() {
        columns.writeTitles();
        s.centreTable = false;
        s.tableTag = false;
        s.headAndBody = false;
        s.rowOnOneLine = true;
        s.fillEmptyCells = false;
    }

    void SetGrid(const std::vector<Strings>& rows) {
        const int cols = static_cast<int>(rows[0].size());
        grid.setRowCount(static_cast<int>(rows.size()) + 1);
        grid.setColumnCount(cols + 1);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            for (std::size_t c = 0; c < rows[r].size(); ++c) {
                grid.setCell(static_cast<int>(c) + 1, static_cast<int>(r) + 1, W(rows[r][c]));
            }
        }
        alignment = std::string(static_cast<std::size_t>(cols), 'L');
    }
    // The cell lines of the output (the rows' tags left out).
    Strings Generate() {
        const GeneratorInput in{grid, alignment, s, headerRows, "1", columns.grid};
        std::string output;
        const GeneratorResult result = GenerateTable(in, output);
        EXPECT_FALSE(result.error);
        Strings lines;
        for (std::size_t begin = 0; begin < output.size();) {
            const std::size_t end = output.find("\r\n", begin);
            const std::string line = output.substr(begin, end - begin);
            if (line != "<tr>" && line != "</tr>") {
                lines.push_back(line);
            }
            begin = end + 2;
        }
        return lines;
    }

    CellGrid grid{2, 2};
    std::string alignment;
    std::string headerRows = "1";
    Settings s = DefaultSettings();
    ColumnTable columns;
};

// Two header rows, the first with a cell merged over two columns: the
// labels join the rows' texts, the merged text counting for both columns.
TEST_F(WebMarkupTest, DataLabelsJoinHeaderRowsThroughMergedCells) {
    s.dataLabels = true;
    s.mergeCells = true;
    headerRows = "2";
    SetGrid({{"Zboží", "Cena~", ""}, {"", "bez DPH", "s DPH"}, {"Chléb", "10", "12"}});
    EXPECT_EQ(Generate(), (Strings{W("<th>Zboží</th><th colspan=\"2\">Cena</th>"),
                                   "<th></th><th>bez DPH</th><th>s DPH</th>",
                                   W("<td class=rs data-label=\"Zboží\">Chléb</td>"
                                     "<td class=rs data-label=\"Cena – bez DPH\">10</td>"
                                     "<td class=rs data-label=\"Cena – s DPH\">12</td>")}));
}

// A header joined to the one above by a row span counts once; an empty
// header gives no attribute.
TEST_F(WebMarkupTest, DataLabelsThroughRowSpansAndEmptyHeaders) {
    s.dataLabels = true;
    s.rowSpans = true;
    headerRows = "2";
    SetGrid({{"Den", "Vlak", ""}, {"^", "číslo", ""}, {"Po", "R 123", "x"}});
    const Strings lines = Generate();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], W("<td class=rs data-label=\"Den\">Po</td>"
                          "<td class=rs data-label=\"Vlak – číslo\">R 123</td>"
                          "<td class=rs>x</td>"));
}

// The label is the header's visible text: tags left out (a break a blank),
// quotes escaped; with escaping on the text's own & < > are escaped too.
struct LabelCase {
    const char* name;
    bool escape;
    const char* header;
    const char* attribute;
};

class DataLabelTexts : public WebMarkupTest, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(DataLabelTexts, StrippedAndEscaped) {
    const LabelCase& c = GetParam();
    s.dataLabels = true;
    s.escapeMarkup = c.escape;
    SetGrid({{c.header}, {"v"}});
    EXPECT_EQ(Generate().back(), W(std::string("<td class=rs") + c.attribute + ">v</td>"));
}

INSTANTIATE_TEST_SUITE_P(
    Headers, DataLabelTexts,
    ::testing::Values(
        LabelCase{"Bold", false, "<b>Cena</b>", " data-label=\"Cena\""},
        LabelCase{"Break", false, "Cena<br>bez DPH", " data-label=\"Cena bez DPH\""},
        LabelCase{"BreakOfXhtml", false, "Cena<BR/>s DPH", " data-label=\"Cena s DPH\""},
        LabelCase{"InlineTag", false, "Ce<i>n</i>a", " data-label=\"Cena\""},
        LabelCase{"NotABreak", false, "a<bra>b", " data-label=\"ab\""},
        LabelCase{"Quote", false, "Rozměr 5\"", " data-label=\"Rozměr 5&quot;\""},
        LabelCase{"Entity", false, "R&amp;D", " data-label=\"R&amp;D\""},
        LabelCase{"Blanks", false, "  a \t b  ", " data-label=\"a b\""},
        LabelCase{"OnlyTags", false, "<i></i>", ""},
        LabelCase{"EscapedText", true, "R&D <x>", " data-label=\"R&amp;D &lt;x&gt;\""},
        LabelCase{"EscapedReference", true, "&#8594;", " data-label=\"&#8594;\""}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// Row headers keep their column's label; footer rows get theirs; header rows
// none.
TEST_F(WebMarkupTest, DataLabelsOnRowHeadersAndFooters) {
    s.dataLabels = true;
    s.accessibleHeaders = true;
    s.headerColumns = "1";
    s.footerRows = "1";
    s.headAndBody = true;
    SetGrid({{"Zboží", "Cena"}, {"Chléb", "10"}, {"Celkem", "10"}});
    Strings lines = Generate();
    std::erase_if(lines, [](const std::string& line) {
        return line.find("head>") != line.npos || line.find("body>") != line.npos ||
               line.find("foot>") != line.npos;
    });
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], W("<th scope=\"col\">Zboží</th><th scope=\"col\">Cena</th>"));
    EXPECT_EQ(lines[1], W("<th scope=\"row\" data-label=\"Zboží\">Chléb</th>"
                          "<td class=rs data-label=\"Cena\">10</td>"));
    EXPECT_EQ(lines[2].rfind(W("<th scope=\"row\" data-label=\"Zboží\">Celkem</th><td "), 0), 0u)
        << lines[2];
    EXPECT_NE(lines[2].find(" data-label=\"Cena\">10</td>"), std::string::npos) << lines[2];
}

TEST_F(WebMarkupTest, NoLabelsWithoutHeaderRows) {
    s.dataLabels = true;
    headerRows = "0";
    SetGrid({{"a", "b"}});
    EXPECT_EQ(Generate(), Strings{"<td class=rs>a</td><td class=rs>b</td>"});
}

// One col for each run of columns of the same class, from the column
// table's TD1 parameters, after the caption.
TEST_F(WebMarkupTest, ColumnGroupsAfterTheCaption) {
    s.columnGroups = true;
    s.caption = "Ceny";
    columns.setRowCountText("4");
    columns.grid.setCell(kColTD1, 1, "class=\"zbozi\"");
    columns.grid.setCell(kColTD1, 2, "class=cena id=x");
    columns.grid.setCell(kColTD1, 3, "CLASS='cena'");
    columns.grid.setCell(kColTD1, 4, "style=\"color: red\"");
    SetGrid({{"a", "b", "c", "d", "e"}, {"1", "2", "3", "4", "5"}});
    const Strings lines = Generate();
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(Strings(lines.begin(), lines.begin() + 6),
              (Strings{"<caption>Ceny</caption>", "<colgroup>", "<col class=\"zbozi\">",
                       "<col class=\"cena\" span=\"2\">", "<col span=\"2\">", "</colgroup>"}));
}

// A column no cell starts in is folded into the spans over it, so it is no
// column of the table and takes no <col>: the <col>s count what the rows do.
TEST_F(WebMarkupTest, ColumnGroupsLeaveFoldedColumnsOut) {
    s.columnGroups = true;
    s.mergeCells = true;
    columns.setRowCountText("3");
    columns.grid.setCell(kColTD1, 1, "class=a");
    columns.grid.setCell(kColTD1, 2, "class=b");
    columns.grid.setCell(kColTD1, 3, "class=a");
    SetGrid({{"x~", "", "y"}, {"1~", "", "2"}});
    const Strings lines = Generate();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(Strings(lines.begin(), lines.begin() + 3),
              (Strings{"<colgroup>", "<col class=\"a\" span=\"2\">", "</colgroup>"}));
}

TEST(ColumnGroups, ClassOfAColumn) {
    ColumnTable columns;
    columns.setRowCountText("5");
    const char* const attributes[] = {"class=a", "id=1 class = \"b c\"", "~", "class=\"x\"y\"",
                                      "data-class=z"};
    for (int row = 1; row <= 5; ++row) {
        columns.grid.setCell(kColTD1, row, attributes[row - 1]);
    }
    EXPECT_EQ(ColumnClass(columns.grid, 1), "a");
    EXPECT_EQ(ColumnClass(columns.grid, 2), "b c");
    EXPECT_EQ(ColumnClass(columns.grid, 3), "") << "~ blanks the parameters";
    EXPECT_EQ(ColumnClass(columns.grid, 4), "x") << "the value ends at its closing quote";
    EXPECT_EQ(ColumnClass(columns.grid, 5), "");
    EXPECT_EQ(ColumnClass(columns.grid, 9), "") << "beyond the table";
}

TEST(TextDirection, RightToLeftStarts) {
    struct Case {
        const char* text;
        bool rtl;
    };
    const Case cases[] = {
        {"&#1488;&#1489;", true},   {"&#x5D0;", true},     {"&#X627;", true},
        {"  <b>&#1575;</b>", true}, {"\xA0&#1488;", true}, {"&#64336;", true},
        {"a&#1488;", false},        {"&#8594;", false},    {"", false},
        {"&#1488", false},          {"<b", false},         {"12 &#1488;", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StartsRightToLeft(c.text), c.rtl) << c.text;
    }
}

// dir="auto" on cells that start right to left, header cells and cells with
// other attributes among them; none on the others.
TEST_F(WebMarkupTest, AutoDirectionOnRightToLeftCells) {
    s.autoDirection = true;
    s.mergeCells = true;
    SetGrid({{"שם", "Name"}, {"שלום~", ""}, {"x", "مرحبا"}});
    EXPECT_EQ(Generate(), (Strings{W("<th dir=\"auto\">שם</th><th>Name</th>"),
                                   W("<td class=rs colspan=\"2\" dir=\"auto\">שלום</td>"),
                                   W("<td class=rt>x</td><td class=rt dir=\"auto\">مرحبا</td>")}));
}

}  // namespace
}  // namespace kalupa
