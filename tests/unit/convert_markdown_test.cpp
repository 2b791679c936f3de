// kalupa-convert --format markdown: a pipe table pandoc reads back into the
// same cells and alignment, and Kalupa's HTML where Markdown cannot hold the
// table.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "converter_run.h"
#include "test_support.h"

namespace kalupa {
namespace {

using test::Convert;
using test::Outcome;
using test::Strings;
using test::TempDir;
using test::WriteBytes;

// A cell of pandoc's HTML: its alignment and its content.
struct ReadCell {
    std::string align;
    std::string text;
};

// The rows of cells of the HTML table pandoc makes of a Markdown file.
std::vector<std::vector<ReadCell>> ReadBackByPandoc(const std::string& markdown) {
    TempDir dir;
    WriteBytes(dir.file("table.md"), markdown);
    const std::string command = "pandoc -f gfm -t html " + dir.file("table.md");
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string html;
    char buffer[4096];
    for (std::size_t n; pipe != nullptr && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        html.append(buffer, n);
    }
    const int status = pipe != nullptr ? ::pclose(pipe) : -1;
    EXPECT_EQ(status, 0) << "pandoc runs";
    std::vector<std::vector<ReadCell>> rows;
    for (std::size_t at = html.find("<tr"); at != std::string::npos;
         at = html.find("<tr", at + 1)) {
        const std::size_t end = html.find("</tr>", at);
        std::vector<ReadCell> row;
        for (std::size_t cell = html.find("<t", at + 3); cell < end;
             cell = html.find("<t", cell + 1)) {
            if (html.compare(cell, 3, "<td") != 0 && html.compare(cell, 3, "<th") != 0) {
                continue;
            }
            const std::size_t open = html.find('>', cell);
            const std::size_t close = html.find("</t", open);
            const std::string tag = html.substr(cell, open - cell);
            const std::size_t align = tag.find("text-align: ");
            row.push_back({align == std::string::npos
                               ? ""
                               : tag.substr(align + 12, tag.find(';', align) - align - 12),
                           html.substr(open + 1, close - open - 1)});
            cell = close;
        }
        rows.push_back(row);
        at = end;
    }
    return rows;
}

TEST(ConvertMarkdown, PandocReadsBackTheCellsAndTheAlignment) {
    // Czech letters, a "|", a backslash, an empty cell, a line break inside a
    // spreadsheet's quoted cell, and the break text the window reads there.
    const std::string table =
        "Název\tCena | Kč\tPoznámka\r\n"
        "Čaj\t12\t\"dvě\nřádky\"\r\n"
        "a\\b\t\tx\r\n";
    const Outcome run = Convert({"--format", "markdown", "--from", "utf-8", "--to", "utf-8",
                                 "--align", "LPS", "--spreadsheet"},
                                table);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::vector<std::vector<ReadCell>> rows = ReadBackByPandoc(run.out);
    const std::vector<std::vector<std::string>> expected = {
        {"Název", "Cena | Kč", "Poznámka"}, {"Čaj", "12", "dvě<br>řádky"}, {"a\\b", "", "x"}};
    const char* const aligns[] = {"left", "right", "center"};
    ASSERT_EQ(rows.size(), expected.size()) << run.out;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        ASSERT_EQ(rows[r].size(), 3u) << run.out;
        for (std::size_t c = 0; c < 3; ++c) {
            EXPECT_EQ(rows[r][c].text, expected[r][c]) << "row " << r << ", column " << c;
            EXPECT_EQ(rows[r][c].align, aligns[c]);
        }
    }
}

// With --escape, & < > of the cells stay text; a table without header rows
// has an empty head, as a pipe table needs one.
TEST(ConvertMarkdown, EscapedCellsAndNoHeaderRows) {
    const Outcome run = Convert({"--format=markdown", "--escape", "--header-rows", "0"},
                                "a < b\tR&D\r\n<i>x</i>\ty\r\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "|  |  |\n"
              "| :-- | :-- |\n"
              "| a &lt; b | R&amp;D |\n"
              "| &lt;i&gt;x&lt;/i&gt; | y |\n");
    const std::vector<std::vector<ReadCell>> rows = ReadBackByPandoc(run.out);
    // pandoc reads an empty head as none: the same two rows of cells.
    ASSERT_EQ(rows.size(), 2u) << run.out;
    EXPECT_EQ(rows[0][0].text, "a &lt; b");
    EXPECT_EQ(rows[0][1].text, "R&amp;D");
    EXPECT_EQ(rows[1][0].text, "&lt;i&gt;x&lt;/i&gt;");
}

// Merged cells and cells joined to the cell above fall back to the HTML
// table, said on standard error; a table without them stays Markdown with
// the options on.
TEST(ConvertMarkdown, SpansFallBackToTheHtmlTable) {
    struct Case {
        Strings options;
        std::string table;
        bool html;
    };
    const Case cases[] = {
        {{"--merge-cells"}, "a\tb\r\nc\t~\r\n", true},
        {{"--row-spans"}, "a\tb\r\nc\td\r\n^\te\r\n", true},
        {{"--merge-cells", "--row-spans"}, "a\tb\r\nc\td\r\n", false},
        {{}, "a\tb\r\n~\t^\r\n", false},
    };
    for (const Case& c : cases) {
        Strings args = {"--format", "markdown"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const Outcome run = Convert(args, c.table);
        EXPECT_EQ(run.status, 0) << run.err;
        if (c.html) {
            Strings html = c.options;
            EXPECT_EQ(run.out, Convert(html, c.table).out);
            EXPECT_NE(
                run.err.find("Markdown cannot hold merged cells: the table is written as HTML"),
                std::string::npos)
                << run.err;
        } else {
            EXPECT_TRUE(run.out.starts_with("| a | b |\n")) << run.out;
            EXPECT_EQ(run.err, "");
        }
    }
}

// Many files with --format markdown go to NAME.md.
TEST(ConvertMarkdown, ManyFilesGoToMarkdownFiles) {
    TempDir dir;
    WriteBytes(dir.file("a.txt"), "x\ty\r\n");
    WriteBytes(dir.file("b.csv"), "p;q\r\n");
    const Outcome run =
        Convert({"--format", "markdown", "-o", dir.path(), dir.file("a.txt"), dir.file("b.csv")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(test::ReadBytes(dir.file("a.md")), "| x | y |\n| :-- | :-- |\n");
    EXPECT_EQ(test::ReadBytes(dir.file("b.md")), "| p | q |\n| :-- | :-- |\n");
}

}  // namespace
}  // namespace kalupa
