// The HTML reader takes rows of plain cells by a quick reading and every
// other cell token by token; HtmlReading::plainCells = Careful reads every
// cell the careful way. Both must give the same tables, to the byte, on
// random pages of the forms the quick reading must tell from plain ones
// (quoted ">", blanks around "=", "/", spans, styles, alignments, optional
// end tags, references, white space) and on the fuzz target's seeds.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "import/html_table.h"
#include "platform/error.h"
#include "random_cases.h"
#include "test_support.h"

namespace kalupa {
namespace {

using test::Random;
using test::W;

// A table as text, with everything ImportedTable says of itself, so that
// two readings compare at once and a difference shows where it is.
std::string describe(const std::optional<ImportedTable>& table, std::size_t* cellCount = nullptr) {
    if (!table) {
        return "no table\n";
    }
    std::ostringstream out;
    out << "header rows " << table->headerRows << ", footer rows " << table->footerRows
        << ", header columns " << table->headerColumns << ", column spans " << table->columnSpans
        << ", row spans " << table->rowSpans << ", alignment [" << table->columnAlignment
        << "], caption " << (table->caption ? "[" + *table->caption + "]" : "none")
        << ", rows joining above";
    for (const std::size_t r : table->rowsJoiningAbove) {
        out << ' ' << r;
    }
    out << "\n";
    const CellRows& cells = table->cells;
    out << cells.rowCount() << " rows of " << cells.columnCount() << "\n";
    for (std::size_t r = 0; r < cells.rowCount(); ++r) {
        for (const CellGrid::TextSpan& cell : cells.row(r)) {
            out << '[' << cells.cellText(cell) << ']';
        }
        out << "\n";
        if (cellCount != nullptr) {
            *cellCount += cells.row(r).size();
        }
    }
    return out.str();
}

std::string describe(const std::vector<HtmlTableSummary>& tables) {
    std::ostringstream out;
    for (const HtmlTableSummary& t : tables) {
        out << t.rows << 'x' << t.columns << " depth " << t.depth << " caption [" << t.caption
            << "] first [" << t.firstText << "]\n";
    }
    return out.str();
}

// What a reading gives, or the message it refuses the page with.
template <typename Read>
std::string outcome(Read&& read) {
    try {
        return read();
    } catch (const Error& e) {
        return std::string("refused: ") + e.what();
    }
}

struct Counts {
    std::size_t pages = 0;
    std::size_t cells = 0;
};

// Reads `page` both ways, under each of the reading's options that change
// how a cell is read, and expects the same: the first table, the list of
// tables and each table by its index.
void expectSameReadings(std::string_view page, Counts& counts) {
    for (int options = 0; options < 8; ++options) {
        HtmlReading quick;
        quick.keepMarkup = (options & 1) != 0;
        quick.plainText = (options & 2) != 0;
        quick.emptyFiller = (options & 4) != 0 ? "&nbsp;" : "";
        HtmlReading careful = quick;
        careful.plainCells = HtmlReading::PlainCells::Careful;
        std::size_t cells = 0;
        auto first = [&page](const HtmlReading& reading, std::size_t* count) {
            return outcome([&] { return describe(ReadFirstHtmlTable(page, reading), count); });
        };
        ASSERT_EQ(first(quick, &cells), first(careful, nullptr))
            << "options " << options << ", page:\n"
            << page;
        std::vector<HtmlTableSummary> listed;
        auto list = [&page, &listed](const HtmlReading& reading) {
            return outcome([&] {
                listed = ListHtmlTables(page, reading);
                return describe(listed);
            });
        };
        ASSERT_EQ(list(careful), list(quick)) << "options " << options << ", page:\n" << page;
        for (std::size_t i = 0; i < listed.size() && i < 4; ++i) {
            auto one = [&page, i](const HtmlReading& reading) {
                return outcome([&] { return describe(ReadHtmlTable(page, i, reading)); });
            };
            ASSERT_EQ(one(quick), one(careful))
                << "table " << i << ", options " << options << ", page:\n"
                << page;
        }
        ++counts.pages;
        counts.cells += cells;
    }
}

// Attributes of a cell's start tag: plain ones, and those the quick reading
// must leave to the careful one or read past with care.
const char* const kAttributes[] = {
    "class=rs",
    "class=\"a b\"",
    "title='x>y'",
    "title=\"1 > 0\"",
    "data-x=\"a'b\"",
    "id = \"q\"",
    "id= q",
    "id =q",
    "nowrap",
    "a=b/",
    "/",
    " / ",
    "=x",
    "x\"y=1",
    "colspan=2",
    "COLSPAN=\"3\"",
    "colspan=1",
    "rowspan=2",
    "rowspan=0",
    "rowspan=\" 2\"",
    "style=\"color: red\"",
    "style=\"white-space: pre\"",
    "style='white-space:pre-line'",
    "style=\"mso-ignore:colspan\"",
    "align=right",
    "align=\"center\"",
    "ALIGN=left",
    "style=\"text-align: right\"",
    "scope=row",
    "scope=col",
    "height=\"17\"",
    "sdval=\"12\" sdnum=\"1033;\"",
    "width=89",
    "class=x\ttitle=y",
    "class=x\nid=y",
};

// Cell texts: plain ones, and those with white space, references and tags.
const std::string kTexts[] = {
    "",
    "a",
    "Cena",
    W("Žluťoučký kůň"),
    "a b",
    "a  b",
    " a",
    "a ",
    "a\tb",
    "a\nb",
    "\n",
    " ",
    "&amp;",
    "R&D",
    "1 &lt; 2",
    "&nbsp;",
    "&#8594;",
    "&#x41;",
    "&euro",
    "x&y;z",
    "a<br>b",
    "<br>",
    "<b>tučně</b>",
    "<span style=\"white-space:pre\">a  b</span>",
    "<p>odstavec</p>",
    "<pre>a\n b</pre>",
    "~",
    "^",
    "<!-- c -->x",
    "x<!---->",
    "a<",
    "1 < 2",
    "<img src=a.png>",
    "<script>var a = '</td>';</script>",
};

const std::string kPlainTexts[] = {"t1", "Cena", "12,5", W("čaj"), "a b c", "x-y", "~"};

const char* const kBetween[] = {"", "", "\n", "\n\t\t", " ", "\r\n", "<!-- x -->", "\n  "};

std::string cellTag(Random& random, bool header, bool upper) {
    std::string tag = upper ? (header ? "<TH" : "<TD") : (header ? "<th" : "<td");
    for (int a = random.below(random.chance(50) ? 1 : 4); a > 0; --a) {
        tag += random.chance(85) ? " " : "\t";
        tag += random.pick(kAttributes);
    }
    if (random.chance(10)) {
        tag += random.chance(50) ? " /" : "/";
    }
    if (random.chance(5)) {
        tag += ' ';
    }
    return tag + '>';
}

// A random page of one or two tables: sections, a caption, rows of cells
// with random attributes and texts, end tags left out or in other forms.
std::string randomPage(Random& random) {
    std::string page;
    if (random.chance(30)) {
        page += "<html><body>\n";
    }
    const int tables = random.chance(15) ? 2 : 1;
    for (int t = 0; t < tables; ++t) {
        page += random.chance(20) ? "<TABLE border=1>" : "<table>";
        if (random.chance(15)) {
            page += "<caption>" + random.pick(kTexts) + "</caption>";
        }
        if (random.chance(20)) {
            page += "<colgroup span=\"2\" width=\"89\"></colgroup>";
        }
        const int rows = 1 + random.below(random.chance(20) ? 30 : 6);
        const int cols = 1 + random.below(6);
        const char* section = nullptr;
        for (int r = 0; r < rows; ++r) {
            if (random.chance(12)) {
                const char* const sections[] = {"thead", "tbody", "tfoot"};
                if (section != nullptr && random.chance(50)) {
                    page += std::string("</") + section + ">";
                }
                section = random.pick(sections);
                page += std::string("<") + section + ">";
            }
            page += random.pick(kBetween);
            const bool upper = random.chance(10);
            if (r > 0 || random.chance(90)) {
                page += upper ? "<TR" : "<tr";
                if (random.chance(15)) {
                    page += random.chance(50) ? " class=\"r>1\"" : " style=\"height:17px\"";
                }
                page += '>';
            }
            for (int c = 0; c < cols; ++c) {
                page += random.pick(kBetween);
                const bool header = random.chance(r == 0 ? 60 : 15);
                page += cellTag(random, header, upper);
                // Most texts plain, as most pages' are.
                page += random.chance(60) ? random.pick(kPlainTexts) : random.pick(kTexts);
                if (random.chance(3) && t == 0) {
                    page += "<table><tr><td>vnořená</td></tr></table>";
                }
                if (random.chance(85)) {
                    const char* const ends[] = {"</td>", "</th>", "</TD>", "</td >", "</td\n>"};
                    page += random.chance(80) ? (header ? "</th>" : "</td>")
                                              : std::string(random.pick(ends));
                }
            }
            if (random.chance(80)) {
                page += random.pick(kBetween);
                page += upper ? "</TR>" : "</tr>";
            }
        }
        if (random.chance(90)) {
            page += "\n</table>";
        }
        page += random.pick(kBetween);
    }
    return page;
}

TEST(HtmlReadings, QuickAndCarefulGiveTheSameTablesOnRandomPages) {
    const auto start = std::chrono::steady_clock::now();
    Random random(20270103);
    Counts counts;
    for (int round = 0; round < 3000; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        expectSameReadings(randomPage(random), counts);
        if (HasFatalFailure()) {
            return;
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%zu pages read both ways, %zu cells compared, %.2f s\n", counts.pages,
                counts.cells, seconds);
}

// The fuzz target's seeds: the programs' clipboard HTML and the pages of
// faults found before. A seed's first two bytes are the target's options.
TEST(HtmlReadings, QuickAndCarefulGiveTheSameTablesOnTheFuzzSeeds) {
    Counts counts;
    std::size_t seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(KALUPA_HTML_FUZZ_SEEDS)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        const std::string seed = bytes.str();
        SCOPED_TRACE(entry.path().filename().string());
        expectSameReadings(std::string_view(seed).substr(std::min<std::size_t>(seed.size(), 2)),
                           counts);
        ++seeds;
    }
    EXPECT_GE(seeds, 10u) << "the seeds are missing";
    std::printf("%zu seeds, %zu pages read both ways, %zu cells compared\n", seeds, counts.pages,
                counts.cells);
}

}  // namespace
}  // namespace kalupa
