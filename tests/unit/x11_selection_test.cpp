// The X clipboard reader's parts that need no X server: which target the text
// is asked for in, how its bytes become UTF-8, and HTML sent as UTF-16.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "clipboard/x11/x11_selection_reader.h"
#include "import/html_table.h"
#include "platform/text_encoding.h"

namespace kalupa {
namespace {

TEST(X11Selection, TextTargetPrefersUtf8) {
    struct Case {
        std::vector<std::string_view> offered;
        std::string_view chosen;
    };
    const Case cases[] = {
        {{"STRING", "UTF8_STRING", "TEXT"}, "UTF8_STRING"},
        {{"TEXT", "STRING", "text/plain;charset=utf-8"}, "text/plain;charset=utf-8"},
        {{"STRING", "text/plain"}, "text/plain"},
        {{"TEXT", "STRING"}, "STRING"},
        {{"TEXT"}, "TEXT"},
        {{"text/html", "image/png"}, ""},
        {{}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChooseTextTarget(c.offered), c.chosen) << c.offered.size() << " offered";
    }
}

TEST(X11Selection, TextBecomesUtf8) {
    struct Case {
        std::string bytes;
        bool latin1;
        std::string utf8;
    };
    const Case cases[] = {
        {"Gr\xFC\xDF \xA0\xFF", true, "Grüß \u00A0ÿ"},
        {"Žluťoučký kůň", false, "Žluťoučký kůň"},
        {std::string("a\tb\r\n\0", 6), false, "a\tb\r\n"},
        {std::string("\xE9\0", 2), true, "é"},
        {"", true, ""},
        // Bytes that are no UTF-8 stay as they came: the caller's decoding
        // marks them, as it does for every owner.
        {"\xC3(", false, "\xC3("},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SelectionTextAsUtf8(c.bytes, c.latin1), c.utf8) << c.bytes;
    }
}

std::string Utf16(std::u16string_view text, bool bigEndian) {
    std::string bytes;
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

// HTML in UTF-16 without a byte-order mark reads as the page it is once
// marked; HTML in UTF-8, or UTF-16 with its mark, stays as it came.
TEST(X11Selection, Utf16HtmlIsMarked) {
    const std::u16string_view page = u"<table><tr><td>Čaj →</td></tr></table>";
    const std::string want = Utf8ToText("<table><tr><td>Čaj →</td></tr></table>");
    for (const bool bigEndian : {false, true}) {
        std::string html = Utf16(page, bigEndian);
        MarkUtf16Html(html);
        EXPECT_EQ(HtmlPageText(html), want) << (bigEndian ? "big-endian" : "little-endian");
        const std::string marked = html;
        MarkUtf16Html(html);
        EXPECT_EQ(html, marked) << "a marked page is marked once";
    }
    for (std::string unchanged : {std::string("<p>Čaj</p>"), std::string("\xEF\xBB\xBF<p>"),
                                  std::string("<"), std::string()}) {
        const std::string before = unchanged;
        MarkUtf16Html(unchanged);
        EXPECT_EQ(unchanged, before);
    }
}

}  // namespace
}  // namespace kalupa
