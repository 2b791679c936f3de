// The HTML reader's tokenizer alone: the tokens a page is cut into, the
// kinds of the elements it names, and its quick reading of plain cells.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "import/html/tag_list.h"
#include "import/html/tags.h"
#include "import/html/tokenizer.h"

namespace kalupa::html_reader {
namespace {

// The tokens of a page, one after the other: T[text] S[name|attributes]
// E[name] B[bogus comment], a start tag's attributes without its ">".
std::string tokensOf(std::string_view page) {
    Tokenizer tokenizer(page, HtmlReading::PlainCells::Careful);
    std::string out;
    for (Token t = tokenizer.next(); t.kind != TokenKind::End; t = tokenizer.next()) {
        switch (t.kind) {
            case TokenKind::Text:
                out += "T[" + std::string(t.text) + "]";
                break;
            case TokenKind::StartTag:
                out += "S[" + std::string(t.tag.name) + "|" + std::string(t.tag.attributes) + "]";
                break;
            case TokenKind::EndTag:
                out += "E[" + std::string(t.tag.name) + "]";
                break;
            case TokenKind::BogusComment:
                out += "B[" + std::string(t.text) + "]";
                break;
            case TokenKind::End:
                break;
        }
    }
    return out;
}

TEST(HtmlTokenizer, CutsPagesAsABrowserDoes) {
    const struct {
        std::string_view page;
        std::string_view tokens;
    } cases[] = {
        {"<TD Class=x>a</Td>", "S[td| Class=x]T[a]E[td]"},
        // A quoted ">" is the value's; blanks may stand around "=".
        {"<td title=\"a>b\" id = 'c>'>x", "S[td| title=\"a>b\" id = 'c>']T[x]"},
        {"<td a=b/>x", "S[td| a=b/]T[x]"},
        // Comments, short and empty ones included, are skipped; a bogus
        // comment ends at its first ">".
        {"a<!-- <td> -->b<!-->c<!--->d", "T[a]T[b]T[c]T[d]"},
        {"<![CDATA[<table>]]>x", "B[[CDATA[<table>]T[]]>x]"},
        {"<?xml v?>", "B[xml v?>]"},
        {"</ x>y", "T[y]"},
        // A "<" that starts no tag is text.
        {"1 < 2", "T[1 ]T[<]T[ 2]"},
        // The content of a raw text element is skipped with its start tag.
        {"<script>a='</td>'</SCRIPT >b", "S[script|]E[script]T[b]"},
        {"<title>x", "S[title|]"},
        // A NUL byte is dropped, in text and in a tag's name.
        {std::string_view("<t\0d>a\0b", 8), "S[td|]T[ab]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tokensOf(c.page), c.tokens) << c.page;
    }
}

TEST(HtmlTokenizer, KnowsEveryListedElementAndNoOther) {
#define KALUPA_EXPECT_TAG(name, kind) EXPECT_EQ(TagOf(name), Tag::kind) << (name);
    KALUPA_HTML_TAGS(KALUPA_EXPECT_TAG)
#undef KALUPA_EXPECT_TAG
    for (const std::string_view other : {"", "t", "tdd", "span", "h7", "tablex", "blockquotes",
                                         "font", "b", "a", "theadx", "colgroupx"}) {
        EXPECT_EQ(TagOf(other), Tag::Other) << other;
    }
}

// The quick reading takes plain cells whole, gives other cells' start tags,
// and leaves the rest where it starts, so that the careful reading goes on
// from there.
TEST(HtmlTokenizer, QuickReadingTakesPlainCellsAndLeavesTheRest) {
    const std::string page =
        "<td class=a>x y</td>\n<TH>z</th></tr>\n<tr><td colspan=2>w</td>"
        "</tr><tr class=b><td>a  b</td><td title=\"a>b\"";
    Tokenizer tokenizer(page, HtmlReading::PlainCells::Quick);
    QuickCell c = tokenizer.quickRowStep();
    EXPECT_EQ(c.step, QuickStep::Cell);
    EXPECT_FALSE(c.header);
    EXPECT_EQ(c.text, "x y");
    c = tokenizer.quickRowStep();
    EXPECT_EQ(c.step, QuickStep::Cell);
    EXPECT_TRUE(c.header);
    EXPECT_EQ(c.text, "z");
    EXPECT_EQ(tokenizer.quickRowStep().step, QuickStep::NextRow);
    // A tag with attributes to read is given whole, its text left.
    c = tokenizer.quickRowStep();
    EXPECT_EQ(c.step, QuickStep::CellTag);
    EXPECT_EQ(c.text, " colspan=2");
    EXPECT_EQ(tokenizer.quickCellRest(), std::optional<std::string_view>("w"));
    EXPECT_EQ(tokenizer.quickRowStep().step, QuickStep::NextRow);
    // A doubled blank is collapsed by the careful reading.
    c = tokenizer.quickRowStep();
    EXPECT_EQ(c.step, QuickStep::CellStarted);
    EXPECT_EQ(tokenizer.next().text, "a  b");
    EXPECT_EQ(tokenizer.next().tag.tag, Tag::Td);
    // A start tag without its end is the careful reading's: nothing read.
    const std::size_t before = tokenizer.position();
    EXPECT_EQ(tokenizer.quickRowStep().step, QuickStep::None);
    EXPECT_EQ(tokenizer.position(), before);

    Tokenizer careful(page, HtmlReading::PlainCells::Careful);
    EXPECT_EQ(careful.quickRowStep().step, QuickStep::None);
    EXPECT_EQ(careful.position(), 0u);
}

}  // namespace
}  // namespace kalupa::html_reader
