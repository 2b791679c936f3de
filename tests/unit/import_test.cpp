// Tables read from HTML and CSV: the clipboard's HTML of the programs people
// copy from, small pages of every rule, Kalupa's own markup read back, and
// CSV files as spreadsheets in Czech write them.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cells/cell_table.h"
#include "document/document.h"
#include "html/generator.h"
#include "html/generator_input.h"
#include "import/csv_table.h"
#include "import/html_table.h"
#include "import/table_import.h"
#include "platform/error.h"
#include "platform/text_encoding.h"
#include "test_support.h"

namespace kalupa {
namespace {

using Strings = std::vector<std::string>;
using Rows = std::vector<Strings>;

// The program's text of a UTF-8 literal: references for what Windows-1250 lacks.
std::string T(std::string_view utf8) {
    return Utf8ToText(utf8);
}

Rows rowsOf(const CellRows& cells) {
    Rows rows;
    for (std::size_t r = 0; r < cells.rowCount(); ++r) {
        Strings row;
        for (const CellGrid::TextSpan& cell : cells.row(r)) {
            row.emplace_back(cells.cellText(cell));
        }
        rows.push_back(row);
    }
    return rows;
}

Rows T(const Rows& utf8) {
    Rows rows;
    for (const Strings& row : utf8) {
        Strings converted;
        for (const std::string& cell : row) {
            converted.push_back(T(cell));
        }
        rows.push_back(converted);
    }
    return rows;
}

std::string fixture(const std::string& name) {
    std::ifstream in(std::string(KALUPA_FIXTURES_DIR) + "/clipboard/" + name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The reading of the default settings: tags dropped, "<br>", the &nbsp; filler.
HtmlReading defaultReading() {
    Document document;
    return HtmlReadingOf(document.settings());
}

// ------------------------------------------------------ the programs' HTML

struct ProgramCase {
    const char* name;
    const char* file;
    int headerRows;
    const char* caption;  // nullptr for none
    Rows cells;           // UTF-8
};

class ProgramHtml : public ::testing::TestWithParam<ProgramCase> {};

// Each program's clipboard HTML: the merged title as "~" cells, the merged
// note as "^", the line break as the break text, no-break spaces as 0xA0,
// "€" as its byte, "→" as its reference, the empty cell empty, and "<" "&"
// kept as the markup wrote them.
TEST_P(ProgramHtml, GivesTheCellsAsShown) {
    const ProgramCase& c = GetParam();
    const std::string page = fixture(c.file);
    ASSERT_FALSE(page.empty()) << c.file;
    const std::optional<ImportedTable> table =
        ReadFirstHtmlTable(Utf8ToText(page), defaultReading());
    ASSERT_TRUE(table);
    EXPECT_EQ(rowsOf(table->cells), T(c.cells));
    EXPECT_EQ(table->headerRows, c.headerRows);
    EXPECT_TRUE(table->columnSpans);
    EXPECT_TRUE(table->rowSpans);
    EXPECT_EQ(table->caption, c.caption ? std::optional<std::string>(T(c.caption)) : std::nullopt);

    // The window's input text gives the same cells when cut, with and
    // without spreadsheet cells.
    for (const bool spreadsheet : {false, true}) {
        Document fromRows;
        Document fromText;
        fromRows.setCells(ReadFirstHtmlTable(Utf8ToText(page), defaultReading())->cells);
        fromText.settings().spreadsheetCells = spreadsheet;
        fromText.convertText(TableInputText(table->cells, fromText.settings()));
        ASSERT_EQ(fromText.rowCount(), fromRows.rowCount());
        ASSERT_EQ(fromText.columnCount(), fromRows.columnCount());
        for (int r = 1; r <= fromRows.rowCount(); ++r) {
            for (int col = 1; col <= fromRows.columnCount(); ++col) {
                EXPECT_EQ(fromText.cellText(col, r), fromRows.cellText(col, r));
            }
        }
    }
}

// The alignment each program's clipboard HTML gives the columns: the codes
// most of a column's body cells ask for, " " where they do not agree.
TEST(HtmlAlignment, FromTheProgramsClipboards) {
    const struct {
        const char* file;
        const char* codes;
    } cases[] = {
        // Calc writes align="left" on its texts.
        {"libreoffice_calc.html", "LLL"},
        // Excel: the prices align=right, the rest by class (no vote).
        {"excel.html", " P "},
        // Google Sheets: the prices text-align:right in their style.
        {"google_sheets.html", " P "},
        // Firefox: nothing said.
        {"firefox.html", "   "},
    };
    for (const auto& c : cases) {
        const std::optional<ImportedTable> table =
            ReadFirstHtmlTable(Utf8ToText(fixture(c.file)), defaultReading());
        ASSERT_TRUE(table) << c.file;
        EXPECT_EQ(table->columnAlignment, c.codes) << c.file;
    }
}

TEST(HtmlAlignment, MostBodyCellsOfAColumnDecide) {
    const struct {
        const char* name;
        const char* html;
        const char* codes;
    } cases[] = {
        {"Calc's numbers", R"(<table><tr><td>Zboží</td><td>Cena</td></tr>
            <tr><td>Káva</td><td align="right" sdval="12500" sdnum="1029;0;0">12 500</td></tr>
            <tr><td>Čaj</td><td align="right" sdval="35">35</td></tr></table>)",
         " P"},
        {"style wins over align", R"(<table><tr><td align=right style="text-align: center">a
            </td><td style='TEXT-ALIGN:Right !important'>b</td><td align=CENTER>c</td></tr></table>)",
         "SPS"},
        {"half is no majority", R"(<table><tr><td align=right>1</td></tr>
            <tr><td>2</td></tr></table>)",
         " "},
        {"empty cells have no vote", R"(<table><tr><td align=right>1</td></tr>
            <tr><td></td></tr><tr><td><br></td></tr><tr><td align=right>2</td></tr></table>)",
         "P"},
        {"header rows and cells have no vote", R"(<table><thead><tr><td>Název</td>
            <td>Cena</td></tr></thead><tr><th align=center>Káva</th><td align=right>5</td></tr>
            <tr><th>Čaj</th><td align=right>6</td></tr><tr><th>Cukr</th><td>7</td></tr></table>)",
         " P"},
        {"a spanning cell has no vote", R"(<table><tr><td colspan=2 align=center>Titul</td></tr>
            <tr><td>a</td><td align=right>1</td></tr></table>)",
         " P"},
        {"unknown values say nothing", R"(<table><tr><td align=justify>a</td>
            <td style="text-align:inherit" align=left>b</td><td align="end">c</td></tr></table>)",
         " LP"},
        {"cells below a row span", R"(<table><tr><td rowspan=2>x</td><td align=right>1</td></tr>
            <tr><td align=right>2</td></tr><tr><td align=center>y</td><td>3</td></tr></table>)",
         " P"},
    };
    for (const auto& c : cases) {
        const std::optional<ImportedTable> table =
            ReadFirstHtmlTable(Utf8ToText(c.html), defaultReading());
        ASSERT_TRUE(table) << c.name;
        EXPECT_EQ(table->columnAlignment, c.codes) << c.name;
    }
}

// The codes reach the cells at the conversion to cells, when the table has
// as many columns; "Převzít zarovnání z HTML" off, or a text, brings none.
TEST(HtmlAlignment, GivenToTheConversionOfTheTable) {
    const std::string page =
        "<table><tr><td>a</td><td align=right>1</td><td align=center>x</td></tr></table>";
    const std::optional<ImportedTable> table = ReadFirstHtmlTable(page, defaultReading());
    ASSERT_TRUE(table);
    for (const bool on : {true, false}) {
        Document document;
        EXPECT_TRUE(document.settings().htmlAlignment) << "on by default";
        document.settings().htmlAlignment = on;
        ImportedTable applied = *table;
        ApplyTableSettings(document, applied);
        document.convertText(TableInputText(table->cells, document.settings()));
        EXPECT_EQ(document.cells().columnAlignment, on ? "LPS" : "LLL");
        // A text of another shape takes none of them.
        Document other;
        ImportedTable again = *table;
        ApplyTableSettings(other, again);
        other.convertText("a\tb");
        EXPECT_EQ(other.cells().columnAlignment, "LL");
    }
    // Over the remembered codes, where the table says something.
    Document document;
    document.settings().rememberAlignment = true;
    document.setRememberedAlignment("PSP");
    std::optional<ImportedTable> left = ReadFirstHtmlTable(
        "<table><tr><td>a</td><td>b</td><td align=left>c</td></tr></table>", defaultReading());
    ASSERT_TRUE(left);
    ApplyTableSettings(document, *left);
    document.convertText("a\tb\tc");
    EXPECT_EQ(document.cells().columnAlignment, "PSL");
    // The converter takes the table straight.
    Document converted;
    TakeTable(converted, *table);
    EXPECT_EQ(converted.cells().columnAlignment, "LPS");
}

const Rows kPriceList = {
    {"Ceník 2024", "~", "~"},
    {"Zboží", "Cena", "Poznámka"},
    {"Káva<br>zrnková", "12\u00A0500,00 €", "→ skladem"},
    {"Čaj v\u00A0Praze", "35 €", "^"},
    {"Cukr", "", "1 &lt; 2 &amp; 3"},
};

Rows withRow(Rows rows, std::size_t at, Strings row) {
    rows[at] = std::move(row);
    return rows;
}

INSTANTIATE_TEST_SUITE_P(
    Programs, ProgramHtml,
    ::testing::Values(
        // Captured from LibreOffice Calc 7.4.7 on Debian 12 (xclip -t text/html):
        // no header cells, an empty cell as "<br>".
        ProgramCase{"LibreOfficeCalc", "libreoffice_calc.html", 0, nullptr, kPriceList},
        // Captured from Chromium 156 on Debian 12, a table of <thead> rows with
        // <th> cells selected whole: no-break spaces as U+00A0 itself.
        ProgramCase{
            "Chromium", "chromium.html", 2, nullptr,
            withRow(kPriceList, 2, {"Káva<br>zrnková", "12\u00A0500,00\u00A0€", "→ skladem"})},
        // As Excel for Windows puts it on the clipboard: CF_HTML's header, the
        // fragment's comments, "mso-ignore:colspan" for text that only
        // overflows, a line break and indentation after <br>.
        ProgramCase{"Excel", "excel.html", 0, nullptr,
                    [] {
                        Rows rows = withRow(kPriceList, 3, {"Čaj v\u00A0Praze", "35,00 €", "^"});
                        rows.push_back({"Ceny včetně DPH", "", ""});
                        return rows;
                    }()},
        // As Google Sheets puts it: <google-sheets-html-origin>, a style
        // element, rowspan="1" colspan="3", <br/> and U+00A0 itself.
        ProgramCase{"GoogleSheets", "google_sheets.html", 0, nullptr,
                    withRow(kPriceList, 3, {"Čaj v\u00A0Praze", "35,00 €", "^"})},
        // As Firefox puts a page's table: a fragment without <meta>, the page's
        // own indentation, a caption, &nbsp;, and a "white-space: pre" cell.
        ProgramCase{"Firefox", "firefox.html", 2, "Ceník na web",
                    withRow(withRow(kPriceList, 2,
                                    {"Káva<br>zrnková", "12\u00A0500,00\u00A0€", "→ skladem"}),
                            4, {"Cukr", "", "1 &lt; 2<br>  &amp; 3"})}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(HtmlTable, MarkupKeptOrDroppedByTheOption) {
    HtmlReading reading = defaultReading();
    const std::string page = Utf8ToText(fixture("firefox.html"));
    reading.keepMarkup = true;
    const Rows kept = rowsOf(ReadFirstHtmlTable(page, reading)->cells);
    EXPECT_EQ(kept[2][2], T("→ <em>skladem</em>"));
    EXPECT_EQ(kept[4][0], "<a href=\"/cukr?druh=1&amp;bal=2\">Cukr</a>");
    // Plain text when the markup escapes & < > itself.
    reading.keepMarkup = false;
    reading.plainText = true;
    const Rows plain = rowsOf(ReadFirstHtmlTable(page, reading)->cells);
    EXPECT_EQ(plain[2][2], T("→ skladem"));
    EXPECT_EQ(plain[4][2], "1 < 2<br>  & 3");
}

// A table inside a cell is kept whole with its markup, or dropped whole to
// its text: never its rows without their table.
TEST(HtmlTable, NestedTableKeptWholeOrDroppedWhole) {
    const std::string page =
        "<table><tr><td>a<table class=x><tr><td>b</td><td>c</td></tr></table>d</td>"
        "<td>e</td></tr></table>";
    HtmlReading reading = defaultReading();
    reading.keepMarkup = true;
    EXPECT_EQ(rowsOf(ReadFirstHtmlTable(page, reading)->cells),
              (Rows{{"a<table class=x><tr><td>b</td><td>c</td></tr></table>d", "e"}}));
    reading.keepMarkup = false;
    const Rows dropped = rowsOf(ReadFirstHtmlTable(page, reading)->cells);
    ASSERT_EQ(dropped.size(), 1u);
    // Its text, its rows and cells parted as a browser shows them.
    for (const char* tag : {"<table", "<tr", "<td", "</t"}) {
        EXPECT_EQ(dropped[0][0].find(tag), std::string::npos) << dropped[0][0];
    }
    EXPECT_NE(dropped[0][0].find('b'), std::string::npos) << dropped[0][0];
    EXPECT_EQ(dropped[0][1], "e");
}

// A page's footer rows and the header cells that start its body rows.
TEST(HtmlTable, FooterRowsAndHeaderColumns) {
    const struct {
        const char* page;
        int headerRows, footerRows, headerColumns;
    } cases[] = {
        {"<table><thead><tr><td></td><th>x</th></tr></thead><tbody><tr><th>a</th><td>1</td></tr>"
         "</tbody><tfoot><tr><th>s</th><td>1</td></tr></tfoot></table>",
         1, 1, 1},
        // A row header over two columns still makes one header column; the
        // empty corner says the head's side is as wide.
        {"<table><tr><td></td><td></td><th>x</th></tr><tr><th colspan=2>a</th><td>1</td></tr>"
         "<tr><th>b</th><th>c</th><td>2</td></tr></table>",
         1, 0, 2},
        // A body row without row headers: none.
        {"<table><tbody><tr><th>a</th><td>1</td></tr><tr><td>b</td><td>2</td></tr></tbody>"
         "<tfoot><tr><td>s</td><td>3</td></tr><tr><td>t</td><td>4</td></tr></tfoot></table>",
         0, 2, 0},
        // A row header over two rows heads both.
        {"<table><tbody><tr><th rowspan=2>a</th><td>1</td></tr><tr><td>2</td></tr></tbody>"
         "</table>",
         0, 0, 1},
    };
    for (const auto& c : cases) {
        const std::optional<ImportedTable> table = ReadFirstHtmlTable(c.page, defaultReading());
        ASSERT_TRUE(table) << c.page;
        EXPECT_EQ(table->headerRows, c.headerRows) << c.page;
        EXPECT_EQ(table->footerRows, c.footerRows) << c.page;
        EXPECT_EQ(table->headerColumns, c.headerColumns) << c.page;
    }
}

// ------------------------------------------------------------- the rules

struct PageCase {
    const char* name;
    const char* page;  // UTF-8
    Rows cells;        // UTF-8
    int headerRows = 0;
};

class HtmlRules : public ::testing::TestWithParam<PageCase> {};

TEST_P(HtmlRules, ReadAsABrowserLaysOutTheTable) {
    const PageCase& c = GetParam();
    HtmlReading reading;  // "<br>", no filler, tags dropped
    const std::optional<ImportedTable> table = ReadFirstHtmlTable(T(c.page), reading);
    ASSERT_TRUE(table);
    EXPECT_EQ(rowsOf(table->cells), T(c.cells));
    EXPECT_EQ(table->headerRows, c.headerRows);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, HtmlRules,
    ::testing::Values(
        PageCase{"WhiteSpaceCollapses",
                 "<table><tr><td>\n  a \t b\r\n </td><td> </td></tr></table>",
                 {{"a b", ""}}},
        PageCase{"BreaksAndBlocks",
                 "<table><tr><td><br>a <br> b<br><br>c<p>d</p><div>e</div><br></td></tr></table>",
                 {{"a<br>b<br><br>c<br>d<br>e"}}},
        PageCase{
            "Entities",
            "<table><tr><td>&eacute;&#x10D;&#269;&nbsp;&euro;&#8364;&rarr;&#150;&#0;&bogus; &amp"
            "</td></tr></table>",
            {{"éčč\u00A0€€→–\uFFFD&bogus; &amp"}}},
        PageCase{"PreAndPreLine",
                 "<table><tr><td><pre>a\n  b\tc</pre></td>"
                 "<td style=\"white-space:pre-line\">x\n  y</td>"
                 "<td><span style='white-space: pre'>1  2</span>  3</td></tr></table>",
                 {{"a<br>  b c", "x<br>y", "1  2 3"}}},
        PageCase{"ImpliedEndTags", "<table><tr><td>a<td>b<tr><td>c</table>", {{"a", "b"}, {"c"}}},
        PageCase{"RowsWithoutTable",
                 "<tr><td>a</td><td>b</td></tr>\n<tr><td>c</td></tr>",
                 {{"a", "b"}, {"c"}}},
        PageCase{"CellsWithoutRow", "<table><td>a</td><td>b</td></table>", {{"a", "b"}}},
        PageCase{"UnclosedAtTheEnd", "<table><tr><td>a<b>bold", {{"abold"}}},
        PageCase{"ColspanClippedToTheTable",
                 "<table><tr><td colspan=9>t</td></tr><tr><td>a</td><td>b</td></tr></table>",
                 {{"t", "~"}, {"a", "b"}}},
        PageCase{"RowspanToTheEndOfItsGroup",
                 "<table><tbody><tr><td rowspan=9>a</td><td>b</td></tr><tr><td>c</td></tr></tbody>"
                 "<tbody><tr><td>d</td><td>e</td></tr></tbody></table>",
                 {{"a", "b"}, {"^", "c"}, {"d", "e"}}},
        PageCase{"RowspanZero",
                 "<table><tr><td rowspan=0>a</td><td>b</td></tr><tr><td>c</td></tr>"
                 "<tr><td>d</td></tr></table>",
                 {{"a", "b"}, {"^", "c"}, {"^", "d"}}},
        PageCase{"BlockSpanningRowsAndColumns",
                 "<table><tr><td colspan=2 rowspan=2>a</td><td>b</td></tr><tr><td>c</td></tr>"
                 "<tr><td>d</td><td>e</td><td>f</td></tr></table>",
                 {{"a", "~", "b"}, {"^", "~", "c"}, {"d", "e", "f"}}},
        PageCase{"CellsLandBesideRowspans",
                 "<table><tr><td>a</td><td rowspan=2>b</td><td>c</td></tr>"
                 "<tr><td>d</td><td>e</td></tr></table>",
                 {{"a", "b", "c"}, {"d", "^", "e"}}},
        // An empty cell spans as well: "~" and the empty cells it takes,
        // and the next empty cell "~" so that it takes none of them.
        PageCase{"EmptySpanningCellsSpan",
                 "<table><tr><td colspan=2></td><td rowspan=2></td></tr><tr><td>a</td><td>b</td>"
                 "</tr></table>",
                 {{"~", "", "~"}, {"a", "b", "^"}}},
        PageCase{"EmptyCellAfterAnEmptySpanTakesNone",
                 "<table><tr><td colspan=2></td><td></td><td></td><td>x</td></tr>"
                 "<tr><td>1</td><td>2</td><td>3</td><td>4</td><td>5</td></tr></table>",
                 {{"~", "", "~", "~", "x"}, {"1", "2", "3", "4", "5"}}},
        PageCase{"OverflowIsNoMerge",
                 "<table><tr><td colspan=2 style='mso-ignore:colspan'>long</td><td>x</td></tr>"
                 "</table>",
                 {{"long", "", "x"}}},
        // A page that marks its head says by it alone which rows are header
        // rows: a body row of th cells is a row of row headers.
        PageCase{"HeaderRowsInThead",
                 "<table><thead><tr><td>h</td></tr><tr><th>i</th></tr></thead>"
                 "<tbody><tr><th>j</th></tr></tbody></table>",
                 {{"h"}, {"i"}, {"j"}},
                 2},
        PageCase{"RowHeadersMakeNoHeaderRow",
                 "<table><tr><th scope=row>a</th><th scope=row>b</th></tr>"
                 "<tr><th>c</th><td>d</td></tr></table>",
                 {{"a", "b"}, {"c", "d"}},
                 0},
        PageCase{"HeaderRowsOfThOnly",
                 "<table><tr><th>a</th><th>b</th></tr><tr><th>c</th><td>d</td></tr>"
                 "<tr><th>e</th><th>f</th></tr></table>",
                 {{"a", "b"}, {"c", "d"}, {"e", "f"}},
                 1},
        PageCase{"ScriptStyleAndComments",
                 "<style>td{x:1}</style><table><!-- <td>no</td> --><tr><td>a<script>"
                 "document.write('<td>no</td>')</script></td><td title=\"x>y\">b</td></tr>"
                 "</table><![if !supportMisalignedColumns]>",
                 {{"a", "b"}}},
        // "<![CDATA[" outside foreign content is a bogus comment up to the
        // first ">": the table it swallows the start of is no table, and its
        // rows are no fragment of one.
        PageCase{"CdataHidesATable",
                 "<![CDATA[<table><tr><td>no</td></tr></table>]]>"
                 "<table><tr><td>a</td></tr></table>",
                 {{"a"}}},
        PageCase{"BogusCommentHidesATable",
                 "<!x <TABLE border=1><tr><td>no</td></tr></table>"
                 "<table><tr><td>a</td></tr></table>",
                 {{"a"}}},
        PageCase{"CdataInACellEndsAtItsFirstGreaterThan",
                 "<table><tr><td>a<![CDATA[b<c>d]]></td></tr></table>",
                 {{"ad]]>"}}},
        PageCase{"CdataInSvgBeforeATable",
                 "<svg><![CDATA[<table>]]></svg><table><tr><td>a</td></tr></table>",
                 {{"a"}}},
        PageCase{
            "RowsWithoutATableAreStillAFragment", "<tr><td>a</td><td>b</td></tr>", {{"a", "b"}}},
        PageCase{"NestedTableIsText",
                 "<table><tr><td>a<table><tr><td>b</td><td>c</td></tr><tr><td>d</td></tr></table>"
                 "e</td><td>f</td></tr></table>",
                 {{"a<br>b c<br>d<br>e", "f"}}},
        PageCase{"TableWhereACellWouldBe",
                 "<table><tr><td>a</td></tr><table><tr><td>b</td></tr></table>",
                 {{"a"}}},
        PageCase{
            "LoneLessThan", "<table><tr><td>a < b <3 </> c</td></tr></table>", {{"a < b <3 c"}}},
        PageCase{"TextOutsideCellsIsNoCell", "<table>x<tr>y<td>a</td>z</tr></table>", {{"a"}}},
        // A name may start with "=": the tag ends at the first ">" after it.
        PageCase{"AttributeNameStartingWithEquals",
                 "<table><tr><td ==\"x\">a</td><td =\"b>c\">d</td></tr></table>",
                 {{"a", "c\">d"}}},
        PageCase{"AttributeNameStartingWithEqualsBeforeABlank",
                 "<table><tr><td = ==\">a</td><td \">b</td></tr></table>",
                 {{"a", "b"}}},
        PageCase{"TabsAndBreaksInKeptTagsAreBlanks",
                 "<table><tr><td>a&#9;b&#10;c</td></tr></table>",
                 {{"a b c"}}}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// The tables a page lists are those a browser shows: none hidden in a
// CDATA section, so that --table N picks what the user sees.
TEST(HtmlTable, TablesHiddenInCdataAreNotListed) {
    const HtmlReading reading;
    const std::string page =
        "<![CDATA[<table><tr><td>no</td></tr></table>]]>"
        "<table><tr><td>one</td></tr></table><![CDATA[<table>]]><table><tr><td>two</td></tr>"
        "</table>";
    const std::vector<HtmlTableSummary> tables = ListHtmlTables(page, reading);
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(tables[0].firstText, "one");
    EXPECT_EQ(tables[1].firstText, "two");
    EXPECT_FALSE(ReadFirstHtmlTable("<![CDATA[<table><tr><td>no</td></tr></table>]]>", reading));
}

TEST(HtmlTable, TablesOfAPageAreListedAndPicked) {
    const std::string page =
        T("<p>Úvod</p><table><tr><td></td></tr></table>"
          "<table><caption>Druhá</caption><tr><td>a</td><td>b</td></tr><tr><td>"
          "<table><tr><td>vnořená</td></tr></table></td></tr></table>"
          "<table><tr><td>" +
          std::string(60, 'x') + "</td></tr></table>");
    const HtmlReading reading;
    const std::vector<HtmlTableSummary> tables = ListHtmlTables(page, reading);
    ASSERT_EQ(tables.size(), 4u);
    EXPECT_EQ(tables[0].rows, 1u);
    EXPECT_EQ(tables[0].firstText, "");
    EXPECT_EQ(tables[1].rows, 2u);
    EXPECT_EQ(tables[1].columns, 2u);
    EXPECT_EQ(tables[1].caption, T("Druhá"));
    EXPECT_EQ(tables[1].firstText, "a");
    EXPECT_EQ(tables[2].depth, 1);
    EXPECT_EQ(tables[2].firstText, T("vnořená"));
    EXPECT_EQ(tables[3].firstText.size(), 40u);

    // The first table has no text but a cell: it is the first.
    EXPECT_EQ(rowsOf(ReadFirstHtmlTable(page, reading)->cells), (Rows{{""}}));
    EXPECT_EQ(rowsOf(ReadHtmlTable(page, 2, reading)->cells), (Rows{{T("vnořená")}}));
    EXPECT_EQ(ReadHtmlTable(page, 1, reading)->caption, T("Druhá"));
    EXPECT_FALSE(ReadHtmlTable(page, 4, reading));
    // A table without cells gives way to the next one.
    EXPECT_EQ(
        rowsOf(ReadFirstHtmlTable("<table><tr></tr></table><table><td>x</table>", reading)->cells),
        (Rows{{"x"}}));
    EXPECT_FALSE(ReadFirstHtmlTable("<p>no table</p>", reading));
    EXPECT_FALSE(ReadFirstHtmlTable("<table></table>", reading));

    // Blanks around an attribute's "=", and a name that starts with one, end
    // the tag where a browser ends it in the list as in the table read.
    const std::string odd =
        "<tr><td = ==\">a<td \">b</td><td x = \"y>z\">c</td></tr><tr i= l='><tr '><td>d</td>";
    const std::vector<HtmlTableSummary> listed = ListHtmlTables(odd, reading);
    ASSERT_EQ(listed.size(), 1u);
    const std::optional<ImportedTable> read = ReadHtmlTable(odd, 0, reading);
    ASSERT_TRUE(read);
    EXPECT_EQ(rowsOf(read->cells), (Rows{{"a", "b", "c"}, {}, {"d"}}));
    EXPECT_EQ(listed[0].rows, read->cells.rowCount());
    EXPECT_EQ(listed[0].columns, read->cells.columnCount());
}

TEST(HtmlTable, TheFillerReadsAsAnEmptyCell) {
    HtmlReading reading;
    const std::string page =
        "<table><tr><td>&nbsp;</td><td>\xA0</td><td><BR></td><td>-</td></tr>"
        "</table>";
    reading.emptyFiller = "&nbsp;";
    EXPECT_EQ(rowsOf(ReadFirstHtmlTable(page, reading)->cells), (Rows{{"", "", "", "-"}}));
    reading.emptyFiller = "-";
    EXPECT_EQ(rowsOf(ReadFirstHtmlTable(page, reading)->cells), (Rows{{"\xA0", "\xA0", "", ""}}));
    reading.emptyFiller.clear();
    EXPECT_EQ(rowsOf(ReadFirstHtmlTable(page, reading)->cells), (Rows{{"\xA0", "\xA0", "", "-"}}));
}

TEST(HtmlTable, HostilePagesStayWithinTheLimits) {
    const HtmlReading reading;
    // Spans as wide and tall as a browser allows, each row's cell beside the
    // ones above: a table of millions of cells in a few kilobytes.
    std::string wide = "<table>";
    for (int r = 0; r < 200; ++r) {
        wide += "<tr><td colspan=1000 rowspan=65534>x";
    }
    EXPECT_THROW(ReadFirstHtmlTable(wide, reading), Error);
    // A list counts its rows and columns without laying them out.
    EXPECT_EQ(ListHtmlTables(wide, reading).at(0).rows, 200u);
    // A span as tall as a browser allows ends with the table.
    const std::optional<ImportedTable> table = ReadFirstHtmlTable(
        "<table><tr><td colspan=2 rowspan=65534>x<td>y<tr><td>z</table>", reading);
    ASSERT_TRUE(table);
    EXPECT_EQ(rowsOf(table->cells), (Rows{{"x", "~", "y"}, {"^", "~", "z"}}));
    // Deep nesting and unclosed tags.
    std::string deep;
    for (int i = 0; i < 10000; ++i) {
        deep += "<table><tr><td><b><i>";
    }
    EXPECT_TRUE(ReadFirstHtmlTable(deep, reading));
    EXPECT_EQ(ListHtmlTables(deep, reading).size(), 32u);
    // A row past the cell limit.
    std::string huge = "<table><tr>";
    for (int i = 0; i < 1 << 16; ++i) {
        huge += "<td rowspan=65534 colspan=1000>";
    }
    huge += "<tr><td>";
    EXPECT_THROW(ReadFirstHtmlTable(huge, reading), Error);
}

TEST(HtmlTable, PageBytesAsTheProgramsText) {
    using namespace std::string_view_literals;
    const struct {
        const char* name;
        std::string_view bytes;
        std::string_view text;
    } cases[] = {
        {"UTF-8", "<td>\xC4\x8D\xE2\x86\x92</td>", "<td>\xE8&#8594;</td>"},
        {"UTF-8 with its mark", "\xEF\xBB\xBF<p>\xC4\x8D", "<p>\xE8"},
        {"Windows-1250 named by <meta>", "<meta charset=\"windows-1250\"><td>\xC3\xA1",
         "<meta charset=\"windows-1250\"><td>\xC3\xA1"},
        {"Windows-1250 named in content",
         "<meta http-equiv=Content-Type content=\"text/html; charset=CP1250\">\xE8",
         "<meta http-equiv=Content-Type content=\"text/html; charset=CP1250\">\xE8"},
        {"not UTF-8", "<td>\xE8</td>", "<td>\xE8</td>"},
        {"UTF-16 of an old Firefox", "\xFF\xFE<\0t\0d\0>\0\x0D\x01"sv, "<td>\xE8"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HtmlPageText(c.bytes), c.text) << c.name;
        // Handed over whole, the bytes become the same text.
        EXPECT_EQ(HtmlPageText(std::string(c.bytes)), c.text) << c.name;
    }
}

TEST(HtmlTable, StartsWithMarkup) {
    EXPECT_TRUE(StartsWithMarkup("<table>"));
    EXPECT_TRUE(StartsWithMarkup("\xEF\xBB\xBF \r\n<!DOCTYPE html>"));
    EXPECT_FALSE(StartsWithMarkup("a\t<b>"));
    EXPECT_FALSE(StartsWithMarkup(""));
}

// ------------------------------------------------- Kalupa's markup read back

// A random table of texts as a page keeps them: no blank at either end or two
// in a row, which HTML collapses, and no cell of only a no-break space, which
// the filler writes too. With escaping, any & < >; without, a text that is
// markup without tags.
Rows randomTable(std::mt19937& random, bool escaping) {
    const std::vector<std::string> pieces = {"a",       "Z",     T("č"), T("Ř"), "1", "\xA0",
                                             "&#8594;", "\x80",  "\"",   "'",    "=", "~x",
                                             "^x",      "&amp;", ">",    " ",    "-", "?"};
    const std::vector<std::string> escaped = {"&", "<", "<b>", "&lt;", "a&b"};
    std::uniform_int_distribution<int> rowsOf(1, 6);
    std::uniform_int_distribution<int> colsOf(1, 5);
    std::uniform_int_distribution<int> lengthOf(0, 5);
    const int rows = rowsOf(random);
    const int cols = colsOf(random);
    Rows table(static_cast<std::size_t>(rows), Strings(static_cast<std::size_t>(cols)));
    for (Strings& row : table) {
        for (std::string& cell : row) {
            const int length = lengthOf(random);
            for (int i = 0; i < length; ++i) {
                const bool special = escaping && random() % 4 == 0;
                const std::vector<std::string>& from = special ? escaped : pieces;
                const std::string& piece = from[random() % from.size()];
                if (piece == " " && (cell.empty() || cell.back() == ' ')) {
                    continue;
                }
                cell += piece;
            }
            while (!cell.empty() && cell.back() == ' ') {
                cell.pop_back();
            }
            if (cell == "\xA0") {
                cell = "b";
            }
        }
    }
    return table;
}

TEST(HtmlTable, KalupasMarkupReadsBackAsTheSameCells) {
    std::mt19937 random(20261222);
    for (int run = 0; run < 300; ++run) {
        const bool escaping = run % 2 == 1;
        const Rows cells = randomTable(random, escaping);
        Document written;
        Settings& s = written.settings();
        s.escapeMarkup = escaping;
        s.headAndBody = run % 3 != 0;
        s.rowOnOneLine = run % 5 == 0;
        s.allOnOneLine = run % 7 == 0;
        s.upperCaseTags = run % 4 == 0;
        s.indent = run % 6 == 0;
        s.fillEmptyCells = run % 9 != 0;
        s.filler = run % 11 == 0 ? Filler::Text : Filler::Nbsp;
        // The caption is escaped with the cells, and read back with them.
        s.caption = run % 3 == 1 ? T("Ceník &amp; spol. →") : "";
        std::string text;
        for (const Strings& row : cells) {
            for (std::size_t c = 0; c < row.size(); ++c) {
                text += (c > 0 ? "\t" : "") + row[c];
            }
            text += "\r\n";
        }
        written.convertText(text);
        const int headerRows = 1 + run % 3;
        written.setText(Setting(SettingKey::headerRows), std::to_string(headerRows));
        std::string markup;
        GenerateTable(MakeGeneratorInput(written), markup);

        const std::optional<ImportedTable> table =
            ReadFirstHtmlTable(markup, HtmlReadingOf(written.settings()));
        ASSERT_TRUE(table) << markup;
        // Trailing empty cells of a row are no cells of the markup's rows
        // only where the row is shorter; Kalupa writes every cell.
        ASSERT_EQ(rowsOf(table->cells), cells) << markup;
        EXPECT_EQ(table->headerRows, std::min(headerRows, static_cast<int>(cells.size())))
            << markup;
        if (s.caption.empty()) {
            EXPECT_FALSE(table->caption) << markup;
        } else {
            EXPECT_EQ(table->caption, s.caption) << markup;
        }

        // Plain cells are read by a quicker way than cells with a style; the
        // cells are the same either way.
        std::string styled;
        for (std::size_t i = 0; i < markup.size(); ++i) {
            styled += markup[i];
            const std::string_view tag = std::string_view(markup).substr(i, 4);
            if (tag.size() == 4 && (tag[3] == ' ' || tag[3] == '>') &&
                (tag.starts_with("<td") || tag.starts_with("<th") || tag.starts_with("<TD") ||
                 tag.starts_with("<TH"))) {
                styled += markup.substr(i + 1, 2) + " style=\"color: red\"";
                i += 2;
            }
        }
        const std::optional<ImportedTable> slow =
            ReadFirstHtmlTable(styled, HtmlReadingOf(written.settings()));
        ASSERT_TRUE(slow);
        EXPECT_EQ(rowsOf(slow->cells), cells) << styled;
    }
}

// Opening Kalupa's page into a new document gives its cells, header rows and
// caption; merged cells come back as merges.
TEST(TableImport, TakeTableBringsWhatTheTableSays) {
    Document written;
    written.settings().mergeCells = true;
    written.settings().caption = T("Nabídka");
    written.convertText(T("Titul~\t\t\r\nA\tB\tC\r\nd\te\tf\r\n"));
    written.setText(Setting(SettingKey::headerRows), "2");
    std::string markup;
    GenerateTable(MakeGeneratorInput(written), markup);

    Document opened;
    std::optional<ImportedTable> table =
        ReadFirstHtmlTable(markup, HtmlReadingOf(opened.settings()));
    ASSERT_TRUE(table);
    TakeTable(opened, std::move(*table));
    EXPECT_TRUE(opened.settings().mergeCells);
    EXPECT_FALSE(opened.settings().rowSpans);
    EXPECT_EQ(opened.headerRowsText(), "2");
    EXPECT_EQ(opened.settings().caption, T("Nabídka"));
    EXPECT_EQ(opened.cellText(1, 1), "Titul");
    EXPECT_EQ(opened.cellText(2, 1), "~");
    std::string again;
    GenerateTable(MakeGeneratorInput(opened), again);
    EXPECT_EQ(again, markup);
}

// A span ends where the head ends: a cell of the head that spans rows below
// it is cut there, the header count stays the user's, and the rest of the
// cell is an empty cell over the rows it spanned; spans within the body are
// left alone. Calc's 2x2 merged block and Chromium's two body rows under one
// cell, copied alone, are such tables: the cases from a fixture are their
// clipboard HTML, captured from the programs (capture_partial_selections.py).
TEST(TableImport, SpansFromTheHeadAreCutWhereItEnds) {
    const struct {
        const char* page;  // the page, or the fixture's file name
        const char* headerRowsBefore;
        Rows cells;  // UTF-8
        bool fromFixture = false;
    } cases[] = {
        {"<table><tr><td rowspan=3 colspan=2>A</td><td>b</td></tr><tr><td>c</td></tr>"
         "<tr><td>d</td></tr><tr><td>e</td><td>f</td><td>g</td></tr></table>",
         "1",
         {{"A", "~", "b"}, {"~", "", "c"}, {"^", "~", "d"}, {"e", "f", "g"}}},
        {"<table><tr><td>h</td><td>i</td></tr><tr><td rowspan=2>A</td><td>b</td></tr>"
         "<tr><td>c</td></tr></table>",
         "1",
         {{"h", "i"}, {"A", "b"}, {"^", "c"}}},
        {"<table><tr><td rowspan=2>A</td><td>b</td></tr><tr><td>c</td></tr></table>",
         "1",
         {{"A", "b"}, {"", "c"}}},
        {"<table><tr><td rowspan=2>A</td><td>b</td></tr><tr><td>c</td></tr></table>",
         "0",
         {{"A", "b"}, {"^", "c"}}},
        // LibreOffice Calc 7.4.7: B2:D4 of a sheet with B2:C3 merged, no th.
        {"libreoffice_calc_merged_block.html",
         "1",
         {{"Vyprodáno", "~", "12"}, {"~", "", "7"}, {"3", "4", "5"}},
         true},
        {"libreoffice_calc_merged_block.html",
         "0",
         {{"Vyprodáno", "~", "12"}, {"^", "~", "7"}, {"3", "4", "5"}},
         true},
        // Chromium 156: two body rows of a table with a head, "→ skladem"
        // over both; the copy has a tbody and no th.
        {"chromium_body_rows.html",
         "1",
         {{"Káva", "12 €", "→ skladem"}, {"Čaj", "35 €", ""}},
         true},
        {"chromium_body_rows.html",
         "0",
         {{"Káva", "12 €", "→ skladem"}, {"Čaj", "35 €", "^"}},
         true},
        {"chromium_body_rows.html",
         "2",
         {{"Káva", "12 €", "→ skladem"}, {"Čaj", "35 €", "^"}},
         true},
    };
    for (const auto& c : cases) {
        Document opened;
        opened.setText(Setting(SettingKey::headerRows), c.headerRowsBefore);
        const std::string page = c.fromFixture ? Utf8ToText(fixture(c.page)) : c.page;
        ASSERT_FALSE(page.empty()) << c.page;
        std::optional<ImportedTable> table =
            ReadFirstHtmlTable(page, HtmlReadingOf(opened.settings()));
        ASSERT_TRUE(table) << c.page;
        ApplyTableSettings(opened, *table);
        EXPECT_EQ(rowsOf(table->cells), T(c.cells)) << c.page << " " << c.headerRowsBefore;
        EXPECT_EQ(opened.headerRowsText(), c.headerRowsBefore) << c.page;
        TakeTable(opened, std::move(*table));
        std::string markup;
        GenerateTable(MakeGeneratorInput(opened), markup);
        EXPECT_EQ(markup.find(">^<"), std::string::npos) << markup;
    }
}

// What a table brings (caption, header rows, footer rows, header columns)
// holds for that table alone: the next table, of a page or of text, has
// the user's values again, and so do the settings files.
TEST(TableImport, WhatATableBringsIsForThatTableAlone) {
    Document document;
    document.setText(Setting(SettingKey::headerRows), "1");
    document.setText(Setting(SettingKey::caption), "");
    std::optional<ImportedTable> page = ReadFirstHtmlTable(
        "<table><caption>Ceny</caption><thead><tr><th>a</th><th>b</th></tr><tr><th>c</th>"
        "<th>d</th></tr></thead><tbody><tr><th>e</th><td>f</td></tr></tbody>"
        "<tfoot><tr><th>g</th><td>h</td></tr></tfoot></table>",
        HtmlReading{});
    ASSERT_TRUE(page);
    TakeTable(document, std::move(*page));
    EXPECT_EQ(document.settings().caption, "Ceny");
    EXPECT_EQ(document.headerRowsText(), "2");
    EXPECT_EQ(document.settings().footerRows, "1");
    EXPECT_EQ(document.settings().headerColumns, "1");
    // The settings files keep the user's values.
    EXPECT_EQ(document.storedText(Setting(SettingKey::caption)), "");
    EXPECT_EQ(document.storedText(Setting(SettingKey::headerRows)), "1");
    EXPECT_EQ(document.storedText(Setting(SettingKey::footerRows)), "0");
    // A table of Calc's, without th or a caption: nothing of the page's stays.
    std::optional<ImportedTable> calc =
        ReadFirstHtmlTable("<table><tr><td>1</td><td>2</td></tr></table>", HtmlReading{});
    ASSERT_TRUE(calc);
    TakeTable(document, std::move(*calc));
    EXPECT_EQ(document.settings().caption, "");
    EXPECT_EQ(document.headerRowsText(), "1");
    EXPECT_EQ(document.settings().footerRows, "0");
    EXPECT_EQ(document.settings().headerColumns, "0");
    // A caption the user types is the user's: the next table keeps it.
    std::optional<ImportedTable> again = ReadFirstHtmlTable(
        "<table><caption>Ceny</caption><tr><td>1</td></tr></table>", HtmlReading{});
    ASSERT_TRUE(again);
    TakeTable(document, std::move(*again));
    document.setText(Setting(SettingKey::caption), T("Můj"));
    document.forgetTableSettings();
    EXPECT_EQ(document.settings().caption, T("Můj"));
    EXPECT_EQ(document.storedText(Setting(SettingKey::caption)), T("Můj"));
}

// ------------------------------------------------------------------- CSV

struct CsvCase {
    const char* name;
    const char* text;  // UTF-8
    Rows cells;        // UTF-8
};

class CsvCases : public ::testing::TestWithParam<CsvCase> {};

TEST_P(CsvCases, ReadWithTheSeparatorFound) {
    const CsvCase& c = GetParam();
    EXPECT_EQ(rowsOf(ReadCsv(T(c.text), CsvReading{}).cells), T(c.cells));
}

INSTANTIATE_TEST_SUITE_P(
    Files, CsvCases,
    ::testing::Values(
        // Excel and Calc in Czech: ";" between cells, "," in numbers.
        CsvCase{"CzechExcel",
                "Zboží;Cena\r\nKáva;12,50\r\n\"Čaj; zelený\";3,5\r\n",
                {{"Zboží", "Cena"}, {"Káva", "12,50"}, {"Čaj; zelený", "3,5"}}},
        CsvCase{
            "NumbersWithCommasOnEveryLine", "1,5;2,5\n3,5;4,5\n", {{"1,5", "2,5"}, {"3,5", "4,5"}}},
        CsvCase{"Commas", "a,b,c\n1,\"x, y\",3\n", {{"a", "b", "c"}, {"1", "x, y", "3"}}},
        CsvCase{"Tabs", "a\tb;c\n1\t2\n", {{"a", "b;c"}, {"1", "2"}}},
        CsvCase{
            "QuotedLineBreakAndQuotes", "a;\"b\nc \"\"d\"\"\";e\n", {{"a", "b<br>c \"d\"", "e"}}},
        CsvCase{"QuotesThatCloseNoCell",
                "\"Bílá\" barva;\"neuzavřená\n",
                {{"\"Bílá\" barva", "\"neuzavřená"}}},
        CsvCase{"SeparatorLine", "sep=,\r\na;b,c\r\n", {{"a;b", "c"}}},
        CsvCase{"OneColumn", "a\nb", {{"a"}, {"b"}}}, CsvCase{"Empty", "", {}}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(Csv, SeparatorsForcedAndNamed) {
    CsvReading reading;
    reading.separator = ',';
    EXPECT_EQ(rowsOf(ReadCsv("a;b,c", reading).cells), (Rows{{"a;b", "c"}}));
    EXPECT_EQ(CsvSeparatorSetting(""), std::nullopt);
    EXPECT_EQ(CsvSeparatorSetting(";"), ';');
    EXPECT_EQ(CsvSeparatorSetting("\\t"), '\t');
    EXPECT_EQ(CsvSeparatorSetting("TAB"), '\t');
    for (const char* bad : {";;", "\"", "ab"}) {
        EXPECT_THROW(CsvSeparatorSetting(bad), Error) << bad;
    }
    // Excel's "Unicode text": UTF-16LE with a mark, tabs between cells.
    const std::string utf16(
        "\xFF\xFE"
        "a\0\t\0\x0D\x01\r\0\n\0",
        12);
    EXPECT_EQ(rowsOf(ReadCsv(DecodeRecognisedText(utf16), CsvReading{}).cells),
              (Rows{{"a", "\xE8"}}));
}

// A character Windows-1250 lacks becomes its reference only once the cells
// are cut: the reference's ";" never cuts a cell, in any encoding, with the
// separator found or given, inside quotes and out; a reference written as
// text in the file stays text, and Windows-1250 bytes are read as before.
TEST(Csv, CharactersWithoutWindows1250AreCutBeforeTheyBecomeReferences) {
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<char> separator;
        Rows cells;  // the program's text
    };
    const std::string utf8 =
        "a;b\nx;\xE2\x88\x92"
        "7;\xE2\x86\x92\n";
    const std::string quoted =
        "\"\xE2\x86\x92;\xF0\x9F\x98\x80\";\xC4\x8D"
        "aj\r\n";
    const Case cases[] = {
        {"utf-8", utf8, std::nullopt, {{"a", "b"}, {"x", "&#8722;7", "&#8594;"}}},
        {"utf-8 with a mark",
         "\xEF\xBB\xBF" + utf8,
         std::nullopt,
         {{"a", "b"}, {"x", "&#8722;7", "&#8594;"}}},
        {"utf-8, separator given", utf8, ';', {{"a", "b"}, {"x", "&#8722;7", "&#8594;"}}},
        {"utf-8, quoted", quoted, std::nullopt, {{"&#8594;;&#128512;", T("čaj")}}},
        {"utf-8, named by sep=",
         "sep=;\n" + utf8,
         std::nullopt,
         {{"a", "b"}, {"x", "&#8722;7", "&#8594;"}}},
        {"utf-16le",
         test::Utf16Of(utf8, Utf16Order::LittleEndian, true),
         std::nullopt,
         {{"a", "b"}, {"x", "&#8722;7", "&#8594;"}}},
        {"utf-16be",
         test::Utf16Of(quoted, Utf16Order::BigEndian, true),
         std::nullopt,
         {{"&#8594;;&#128512;", T("čaj")}}},
        {"windows-1250", T("Čaj;&#8722;7;x\n"), std::nullopt, {{T("Čaj"), "&#8722", "7", "x"}}},
        {"a reference as text in utf-8",
         "\xC4\x8D;&#8722;7\n",
         std::nullopt,
         {{T("č"), "&#8722", "7"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CsvReading reading;
        reading.separator = c.separator;
        EXPECT_EQ(rowsOf(ReadCsvBytes(c.bytes, reading).cells), c.cells);
    }
    // A line break in a quoted cell is the cell break, in the program's text.
    CsvReading czechBreak;
    czechBreak.cellBreak = T("¦");
    EXPECT_EQ(rowsOf(ReadUtf8Csv("\"\xE2\x86\x92\r\n\xC5\xBE\";b\n", czechBreak).cells),
              (Rows{{T("&#8594;¦ž"), "b"}}));
}

}  // namespace
}  // namespace kalupa
