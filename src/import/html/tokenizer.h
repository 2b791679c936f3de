#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "import/html/plain_scan.h"
#include "import/html/tags.h"
#include "import/html_table.h"

namespace kalupa::html_reader {

// A start or end tag as written.
struct TagToken {
    std::string_view name;  // in lower case, its first kMaxName bytes
    Tag tag = Tag::Other;
    std::string_view source;      // the tag as written, "<" to ">"
    std::string_view attributes;  // a start tag's bytes after its name
};

enum class TokenKind : std::uint8_t {
    Text,          // text between tags, as written: references are the cell text's
    StartTag,      // the content of a raw text element is skipped with it
    EndTag,        //
    BogusComment,  // "<!...>" or "<?...>" but a comment: a browser skips it to its ">"
    End,           // the page ends
};

struct Token {
    TokenKind kind = TokenKind::End;
    // A text's bytes; a bogus comment's after "<!" or "<?" up to its ">".
    std::string_view text;
    TagToken tag;  // a start or end tag
};

// What the quick reading found of a row of plain cells: cells of one column
// and row, without a style or an alignment, whose text holds no reference
// and no white space to collapse.
enum class QuickStep : std::uint8_t {
    None,         // nothing it reads: the careful reading goes on
    RowEnded,     // "</tr>", and no plain "<tr>" right after it
    NextRow,      // "</tr>", then a plain "<tr>"
    CellStarted,  // a plain "<td>" or "<th>", its text not plain
    Cell,         // a plain cell whole: its start tag, text and end tag
    CellTag,      // a "<td>" or "<th>" with attributes to read: its text is not read
};

struct QuickCell {
    QuickStep step = QuickStep::None;
    bool header = false;    // a th
    std::string_view text;  // a Cell's text, a CellTag's attributes
};

// Cuts a page into tokens, as a browser's tokenizer does for reading tables
// (the page without its NUL bytes: a browser drops a NUL in text, and a
// tag's NUL is no letter of its name either).
//
// Its quick reading reads rows of plain cells, as most are, in one go
// (quickRowStep, quickCellRest); whoever reads the tokens asks for it where
// such cells may stand. With PlainCells::Careful it finds none, and every
// cell is read token by token: both ways give the same tables.
class Tokenizer {
public:
    Tokenizer(std::string_view page, HtmlReading::PlainCells plainCells);

    std::string_view page() const { return s_; }
    // Where reading goes on.
    std::size_t position() const { return pos_; }

    // The next token; End at the page's end, and after it.
    Token next();

    // Between the cells of a row: the next plain cell of the row, or the
    // row's end and the start of the next one.
    QuickCell quickRowStep();
    // Just after a cell's start tag: its text, when it is plain and the
    // cell's end tag follows it; both read. None (nothing read) otherwise.
    std::optional<std::string_view> quickCellRest();

private:
    // The name of a tag from `p` on, in lower case: into name_, up to where it ends.
    std::size_t readName(std::size_t p);
    // The ">" that ends a start tag whose name ends at `from`, or the page's end.
    std::size_t tagEnd(std::size_t from) const;
    std::size_t skipRawText(std::size_t from, std::string_view name) const;

    std::string_view s_;
    std::string withoutNuls_;
    bool quick_;
    // The bytes after the name of the cells' start tags the quick reading
    // read last, up to their ">", and whether they were plain: cells repeat
    // a few start tags (a row's first one often has one of its own).
    struct RecentTag {
        std::string_view bytes;
        bool plain = false;
    };
    RecentTag recentTags_[2];
    std::size_t nextRecentTag_ = 0;
    std::size_t pos_ = 0;
    char name_[kMaxName] = {};
    std::size_t nameSize_ = 0;
};

// The quick reading, inline: it runs for each cell of a large table.

[[gnu::always_inline]] inline QuickCell Tokenizer::quickRowStep() {
    if (!quick_) {
        return {};
    }
    const std::size_t n = s_.size();
    const char* const data = s_.data();
    // What stands between cells is read by no one.
    std::size_t p = pos_;
    while (p < n && data[p] != '<') {
        ++p;
    }
    // The row ends and the next one starts: "</tr>", then "<tr" with plain
    // attributes.
    if (p + 5 <= n && data[p] == '<' && data[p + 1] == '/' && AsciiLower(data[p + 2]) == 't' &&
        AsciiLower(data[p + 3]) == 'r' && data[p + 4] == '>') {
        pos_ = p + 5;
        p = pos_;
        while (p < n && data[p] != '<') {
            ++p;
        }
        if (p + 4 > n || data[p] != '<' || AsciiLower(data[p + 1]) != 't' ||
            AsciiLower(data[p + 2]) != 'r' || !(IsSpace(data[p + 3]) || data[p + 3] == '>')) {
            return {QuickStep::RowEnded, false, {}};
        }
        const std::size_t rowTagEnd = PlainTagEnd(data, p + 3, n);
        if (rowTagEnd >= n) {
            return {QuickStep::RowEnded, false, {}};
        }
        pos_ = rowTagEnd + 1;
        return {QuickStep::NextRow, false, {}};
    }
    // "<td" or "<th".
    if (p + 4 > n || data[p] != '<' || AsciiLower(data[p + 1]) != 't' ||
        (AsciiLower(data[p + 2]) != 'd' && AsciiLower(data[p + 2]) != 'h') ||
        !(IsSpace(data[p + 3]) || data[p + 3] == '>')) {
        return {};
    }
    const bool header = AsciiLower(data[p + 2]) == 'h';
    const std::size_t from = p + 3;
    std::size_t tagEnd = 0;
    bool plain = false;
    const RecentTag* recent = nullptr;
    for (const RecentTag& r : recentTags_) {
        if (!r.bytes.empty() && n - from >= r.bytes.size() &&
            SameBytes(data + from, r.bytes.data(), r.bytes.size())) {
            recent = &r;
            break;
        }
    }
    if (recent != nullptr) {
        // The bytes of a cell's before: they end where its did.
        tagEnd = from + recent->bytes.size() - 1;
        plain = recent->plain;
    } else {
        tagEnd = PlainTagEnd(data, from, n);
        plain = tagEnd < n;
        if (!plain) {
            tagEnd = this->tagEnd(from);
            if (tagEnd >= n) {
                return {};
            }
        }
        recentTags_[nextRecentTag_] = {s_.substr(from, tagEnd + 1 - from), plain};
        nextRecentTag_ = (nextRecentTag_ + 1) % std::size(recentTags_);
    }
    if (!plain) {
        pos_ = tagEnd + 1;
        return {QuickStep::CellTag, header, s_.substr(from, tagEnd - from)};
    }
    const std::size_t textEnd = PlainTextEnd(data, tagEnd + 1, n);
    if (textEnd >= n) {
        // The cell is read on as any other.
        pos_ = tagEnd + 1;
        return {QuickStep::CellStarted, header, {}};
    }
    pos_ = textEnd + 5;
    return {QuickStep::Cell, header, s_.substr(tagEnd + 1, textEnd - tagEnd - 1)};
}

inline std::optional<std::string_view> Tokenizer::quickCellRest() {
    if (!quick_) {
        return std::nullopt;
    }
    const std::size_t n = s_.size();
    const char* const data = s_.data();
    std::size_t p = pos_;
    // No blank at either end, none doubled, no other white space, no "&".
    bool blank = true;  // the byte before is a blank, or there is none
    for (;;) {
        const std::size_t q = NextSpecialByte(data, p, n);
        if (q >= n) {
            return std::nullopt;
        }
        blank = blank && q == p;
        if (data[q] == '<') {
            if (q > pos_ && (blank || data[q - 1] == ' ')) {
                return std::nullopt;
            }
            p = q;
            break;
        }
        if (data[q] != ' ' || blank) {
            return std::nullopt;
        }
        blank = true;
        p = q + 1;
    }
    // "</td>" or "</th>", in any letter case.
    if (p + 5 > n || data[p + 1] != '/' || AsciiLower(data[p + 2]) != 't' ||
        (AsciiLower(data[p + 3]) != 'd' && AsciiLower(data[p + 3]) != 'h') || data[p + 4] != '>') {
        return std::nullopt;
    }
    const std::string_view text = s_.substr(pos_, p - pos_);
    pos_ = p + 5;
    return text;
}

}  // namespace kalupa::html_reader
