/*
 * Cuts a page into tokens in one forward pass: a call of next() takes what stands at pos_, moves
 * pos_ past it and returns it, or loops when the piece yields no token. Text is found by looking
 * for the next "<"; the byte after it then decides between comment, end tag, start tag and plain
 * text. readName, tagEnd and skipRawText find where the parts of a tag end. Tokens hold views, not
 * copies: text and attributes point into the page, a tag's name into name_, which the next tag
 * overwrites.
 */
#include "import/html/tokenizer.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "import/html/syntax.h"
#include "platform/ascii.h"
#include "platform/nul_bytes.h"

namespace kalupa::html_reader {

// The page is viewed where it lies, so its bytes must outlive the tokenizer. When it holds a NUL,
// s_ points into the member withoutNuls_ instead, and views of the page then live no longer than
// this object.
Tokenizer::Tokenizer(std::string_view page, HtmlReading::PlainCells plainCells)
    : s_(page), quick_(plainCells == HtmlReading::PlainCells::Quick) {
    if (page.find('\0') != std::string_view::npos) {
        withoutNuls_ = WithoutNulBytes(page);
        s_ = withoutNuls_;
    }
}

Token Tokenizer::next() {
    const std::size_t n = s_.size();
    const char* const data = s_.data();
    Token token;
    while (pos_ < n) {
        // Text runs between tags are short: a plain look before memchr.
        std::size_t at = pos_;
        const std::size_t near = std::min(n, pos_ + 16);
        while (at < near && data[at] != '<') {
            ++at;
        }
        // Sixteen bytes without a "<": memchr takes over for the long run. No "<" at all makes the
        // rest of the page one text.
        if (at == near && at < n) {
            const void* lt = std::memchr(data + at, '<', n - at);
            at = lt == nullptr ? n : static_cast<std::size_t>(static_cast<const char*>(lt) - data);
        }
        // The "<" itself is left for the next call, so from here on `at` equals pos_.
        if (at > pos_) {
            token.kind = TokenKind::Text;
            token.text = s_.substr(pos_, at - pos_);
            pos_ = at;
            return token;
        }
        const char next = at + 1 < n ? s_[at + 1] : '\0';
        if (next == '!' || next == '?') {
            if (s_.substr(at, 4) == "<!--") {
                // "<!-->" and "<!--->" are complete, empty comments. A search for "-->" from at +
                // 4 would miss their end and swallow the page up to a later one.
                if (s_.substr(at + 4, 1) == ">") {
                    pos_ = at + 5;
                } else if (s_.substr(at + 4, 2) == "->") {
                    pos_ = at + 6;
                } else {
                    const std::size_t close = s_.find("-->", at + 4);
                    pos_ = close == std::string_view::npos ? n : close + 3;
                }
                // A comment gives no token, so "a<!--x-->b" arrives as two texts, "a" and "b".
                continue;
            }
            // A bogus comment, "<![CDATA[" among them outside foreign
            // content: it ends at the first ">", as in a browser.
            const std::size_t close = s_.find('>', at + 2);
            pos_ = close == std::string_view::npos ? n : close + 1;
            token.kind = TokenKind::BogusComment;
            // The ">" is part of the text when there is one: "<!x>" gives "x>".
            token.text = s_.substr(at + 2, pos_ - at - 2);
            return token;
        }
        if (next == '/') {
            if (at + 2 < n && IsLetter(s_[at + 2])) {
                const std::size_t p = readName(at + 2);
                // An end tag's attributes are not parsed: it ends at the first ">", even one
                // inside quotes.
                const void* gt = std::memchr(data + p, '>', n - p);
                pos_ = gt == nullptr
                           ? n
                           : static_cast<std::size_t>(static_cast<const char*>(gt) - data) + 1;
                token.kind = TokenKind::EndTag;
                token.tag.name = std::string_view(name_, nameSize_);
                token.tag.tag = TagOf(token.tag.name);
                token.tag.source = s_.substr(at, pos_ - at);
                return token;
            }
            // "</" and no letter: a bogus comment to the next ">".
            const std::size_t close = s_.find('>', at + 2);
            pos_ = close == std::string_view::npos ? n : close + 1;
            continue;
        }
        if (!IsLetter(next)) {
            // A "<" that starts no tag is text.
            token.kind = TokenKind::Text;
            // Just the "<" is taken, so "a < 3" arrives as three texts: "a ", "<" and " 3".
            token.text = s_.substr(at, 1);
            pos_ = at + 1;
            return token;
        }
        const std::size_t p = readName(at + 1);
        token.kind = TokenKind::StartTag;
        token.tag.name = std::string_view(name_, nameSize_);
        token.tag.tag = TagOf(token.tag.name);
        const std::size_t end = tagEnd(p);
        token.tag.attributes = s_.substr(p, end - p);
        // A start tag that the page cuts off is still returned, its attributes running to the
        // page's end.
        pos_ = end < n ? end + 1 : n;
        token.tag.source = s_.substr(at, pos_ - at);
        if (token.tag.tag == Tag::RawText) {
            // pos_ now stands at the matching "</", so the next call returns the element's end
            // tag. Without one, the rest of the page is skipped.
            pos_ = skipRawText(pos_, token.tag.name);
        }
        return token;
    }
    token.kind = TokenKind::End;
    return token;
}

std::size_t Tokenizer::tagEnd(std::size_t from) const {
    // The first ">" outside a quoted value, the attributes read as
    // forEachAttribute reads them: a name may start with "=", a value follows
    // the "=" after a name.
    const std::size_t n = s_.size();
    const char* const data = s_.data();
    std::size_t p = from;
    for (;;) {
        while (p < n && (IsSpace(data[p]) || data[p] == '/')) {
            ++p;
        }
        if (p >= n || data[p] == '>') {
            return std::min(p, n);
        }
        // The first byte belongs to the name whatever it is, "=" included. This step also makes
        // each round advance.
        ++p;
        while (p < n && !IsSpace(data[p]) && data[p] != '/' && data[p] != '>' && data[p] != '=') {
            ++p;
        }
        while (p < n && IsSpace(data[p])) {
            ++p;
        }
        if (p >= n || data[p] != '=') {
            continue;
        }
        ++p;
        while (p < n && IsSpace(data[p])) {
            ++p;
        }
        // A quoted value may hold ">": in <td title="a>b"> the one at offset 12 is passed over and
        // 15 is returned. A quote never closed runs to the page's end.
        if (p < n && (data[p] == '"' || data[p] == '\'')) {
            const void* close = std::memchr(data + p + 1, data[p], n - p - 1);
            p = close == nullptr
                    ? n
                    : static_cast<std::size_t>(static_cast<const char*>(close) - data) + 1;
        } else {
            while (p < n && !IsSpace(data[p]) && data[p] != '>') {
                ++p;
            }
        }
    }
}

std::size_t Tokenizer::skipRawText(std::size_t from, std::string_view name) const {
    const std::size_t n = s_.size();
    for (std::size_t p = from; p < n;) {
        const void* lt = std::memchr(s_.data() + p, '<', n - p);
        if (lt == nullptr) {
            return n;
        }
        const auto at = static_cast<std::size_t>(static_cast<const char*>(lt) - s_.data());
        const std::size_t after = at + 2 + name.size();
        // The byte after the name must end it, or "</scripts>" would close a script.
        if (at + 1 < n && s_[at + 1] == '/' && after <= n &&
            EqualsIgnoringAsciiCase(s_.substr(at + 2, name.size()), name) &&
            (after == n || IsSpace(s_[after]) || s_[after] == '/' || s_[after] == '>')) {
            return at;
        }
        p = at + 1;
    }
    return n;
}

// Bytes past kMaxName are passed over but not stored. A name cut this way matches no listed
// element, as those are far shorter.
std::size_t Tokenizer::readName(std::size_t p) {
    const std::size_t n = s_.size();
    nameSize_ = 0;
    while (p < n && !IsSpace(s_[p]) && s_[p] != '/' && s_[p] != '>') {
        if (nameSize_ < kMaxName) {
            name_[nameSize_++] = AsciiLower(s_[p]);
        }
        ++p;
    }
    return p;
}

}  // namespace kalupa::html_reader
