/*
 * Offers the reading of HTML tables to the rest of the program and turns a page's raw bytes into
 * the text that reading expects. The three table functions are one call of ReadPage with a
 * different selection, taking either its summaries or the table it picked. HtmlPageText first
 * classifies the bytes with pageBytesOf, then converts them with textOf.
 */
#include "import/html_table.h"

#include <utility>

#include "import/html/page_reader.h"
#include "import/html/syntax.h"
#include "platform/ascii.h"
#include "platform/text_encoding.h"

// The reader's rooms are in import/html/: the tokenizer (tokenizer.h, with
// tags.h, attributes.h, character_references.h), the table builder
// (table_reader.h), the cell text rules (cell_text.h) and the page's list of
// tables (page_reader.h).
namespace kalupa {

std::vector<HtmlTableSummary> ListHtmlTables(std::string_view page, const HtmlReading& reading) {
    return html_reader::ReadPage(page, reading, html_reader::Selection::All).summaries;
}

std::optional<ImportedTable> ReadHtmlTable(std::string_view page, std::size_t index,
                                           const HtmlReading& reading) {
    return html_reader::ReadPage(page, reading, html_reader::Selection::One, index).taken;
}

std::optional<ImportedTable> ReadFirstHtmlTable(std::string_view page, const HtmlReading& reading) {
    return html_reader::ReadPage(page, reading, html_reader::Selection::FirstWithCells).taken;
}

namespace {

// What a page's bytes are to the program.
enum class PageBytes { Recognised, AsTheyAre, Utf8 };

// The order decides: a byte-order mark wins over a charset name, and a name over the look of the
// bytes.
PageBytes pageBytesOf(std::string_view bytes) {
    if (Utf16ByteOrderMark(bytes) || StartsWithByteOrderMark(bytes)) {
        return PageBytes::Recognised;
    }
    // A <meta charset=...> or <meta http-equiv content="...; charset=..."> is
    // near the start of a page.
    const std::string_view head = bytes.substr(0, 4096);
    // Another charset's name does not end the search, and a page that names UTF-8 is still judged
    // by its bytes below.
    for (std::size_t at = FindIgnoringAsciiCase(head, "charset"); at != std::string_view::npos;
         at = FindIgnoringAsciiCase(head, "charset", at + 1)) {
        // Past the 7 letters of "charset", then over blanks, "=" and an opening quote, to the name
        // itself.
        std::size_t p = at + 7;
        while (p < head.size() && (html_reader::IsSpace(head[p]) || head[p] == '=' ||
                                   head[p] == '"' || head[p] == '\'')) {
            ++p;
        }
        const std::string_view name = head.substr(p, 12);
        if (EqualsIgnoringAsciiCase(name.substr(0, 12), "windows-1250") ||
            EqualsIgnoringAsciiCase(name.substr(0, 6), "cp1250")) {
            return PageBytes::AsTheyAre;
        }
    }
    // Plain ASCII is valid UTF-8 too. A lone byte 0xE8 before a letter is not, so such a page is
    // kept byte for byte.
    return ScanUtf8(bytes) == Utf8Scan::Invalid ? PageBytes::AsTheyAre : PageBytes::Utf8;
}

std::string textOf(std::string_view bytes, PageBytes kind) {
    switch (kind) {
        case PageBytes::Recognised:
            return DecodeRecognisedText(bytes);
        case PageBytes::AsTheyAre:
            break;
        case PageBytes::Utf8:
            return Utf8ToText(bytes);
    }
    return std::string(bytes);
}

}  // namespace

std::string HtmlPageText(std::string_view bytes) {
    return textOf(bytes, pageBytesOf(bytes));
}

// The bytes are classified before they are moved from; the other kinds need a converted copy
// anyway.
std::string HtmlPageText(std::string&& bytes) {
    const PageBytes kind = pageBytesOf(bytes);
    return kind == PageBytes::AsTheyAre ? std::move(bytes) : textOf(bytes, kind);
}

bool StartsWithMarkup(std::string_view text) {
    // The UTF-8 byte-order mark is three bytes long. Empty or all-blank text ends the loop at its
    // size and gives false.
    std::size_t p = StartsWithByteOrderMark(text) ? 3 : 0;
    while (p < text.size() && html_reader::IsSpace(text[p])) {
        ++p;
    }
    return p < text.size() && text[p] == '<';
}

}  // namespace kalupa
