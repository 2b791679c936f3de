#include "import/html_table.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include "cells/spreadsheet_cells.h"
#include "import/column_alignment.h"
#include "import/html_entities.h"
#include "platform/cp1250.h"
#include "platform/error.h"
#include "platform/nul_bytes.h"
#include "platform/text_encoding.h"

namespace kalupa {
namespace {

// A browser's limits of a cell's spans.
constexpr std::uint32_t kMaxColspan = 1000;
constexpr std::uint32_t kMaxRowspan = 65534;
// Tables open inside each other that are read as tables; deeper ones are
// text of the innermost.
constexpr std::size_t kMaxDepth = 32;
// Elements inside a cell whose white space rule is followed.
constexpr std::size_t kMaxElements = 64;
// The start of a table's first text that a list of tables shows, and what is
// read of a cell to find it.
constexpr std::size_t kSummaryText = 40;
constexpr std::size_t kSummaryRead = 64;
// The cells a page's tables may lay out, spans included, for each byte of the
// page (and at least kMinCellBudget): a few bytes of spans cannot make a
// table of millions of cells.
constexpr std::size_t kCellsPerByte = 16;
constexpr std::size_t kMinCellBudget = std::size_t{1} << 16;
// The first byte from `p` on that is "<", "&", a blank or any other byte up
// to 0x20 (white space and controls), else `n`: eight bytes at a time, as a
// cell's text is mostly letters.
[[gnu::always_inline]] inline std::size_t nextSpecialByte(const char* data, std::size_t p,
                                                          std::size_t n) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
    while (p + 8 <= n) {
        std::uint64_t x = 0;
        std::memcpy(&x, data + p, 8);
        const std::uint64_t lt = x ^ (kOnes * '<');
        const std::uint64_t amp = x ^ (kOnes * '&');
        // A byte below 0x21, or one that was "<" or "&": the lowest flag is
        // exact, those above it may be borrowed.
        const std::uint64_t flags =
            (((x - kOnes * 0x21) & ~x) | ((lt - kOnes) & ~lt) | ((amp - kOnes) & ~amp)) & kHigh;
        if (flags != 0) {
            return p + static_cast<std::size_t>(__builtin_ctzll(flags) >> 3);
        }
        p += 8;
    }
    while (p<n&& static_cast<unsigned char>(data[p])> 0x20 && data[p] != '<' && data[p] != '&') {
        ++p;
    }
    return p;
}

// The bytes of a tag's name that tell it from others.
constexpr std::size_t kMaxName = 24;

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isAlnum(char c) {
    return isLetter(c) || (c >= '0' && c <= '9');
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsLower(std::string_view text, std::string_view lowerWord) {
    if (text.size() != lowerWord.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (lower(text[i]) != lowerWord[i]) {
            return false;
        }
    }
    return true;
}

// Where `lowerWord` occurs in `text`, in any letter case.
std::size_t findLower(std::string_view text, std::string_view lowerWord, std::size_t from = 0) {
    const char first = lowerWord[0];
    for (std::size_t i = from; i + lowerWord.size() <= text.size(); ++i) {
        if (lower(text[i]) == first && equalsLower(text.substr(i, lowerWord.size()), lowerWord)) {
            return i;
        }
    }
    return std::string_view::npos;
}

enum class Tag : std::uint8_t {
    Other,
    Table,
    Caption,
    Thead,
    Tbody,
    Tfoot,
    Tr,
    Td,
    Th,
    Col,  // col and colgroup: nothing of a cell
    Br,
    Pre,      // pre, listing: white space kept
    Block,    // an element that starts and ends a line of text
    Void,     // an element without content or end tag
    RawText,  // script, style and the like: their content is no markup
};

bool is(std::string_view name, std::string_view word) {
    return name == word;
}

// The kind of an element by its name in lower case; found by length first,
// as a page has a few tags a cell.
Tag tagOf(std::string_view n) {
    switch (n.size()) {
        case 1:
            return n[0] == 'p' ? Tag::Block : Tag::Other;
        case 2:
            if (n[0] == 't') {
                return n[1] == 'd'   ? Tag::Td
                       : n[1] == 'h' ? Tag::Th
                       : n[1] == 'r' ? Tag::Tr
                                     : Tag::Other;
            }
            if (n[0] == 'h' && ((n[1] >= '1' && n[1] <= '6') || n[1] == 'r')) {
                return Tag::Block;
            }
            if (is(n, "br")) {
                return Tag::Br;
            }
            return is(n, "li") || is(n, "ul") || is(n, "ol") || is(n, "dl") || is(n, "dt") ||
                           is(n, "dd")
                       ? Tag::Block
                       : Tag::Other;
        case 3:
            if (is(n, "div") || is(n, "nav")) {
                return Tag::Block;
            }
            if (is(n, "col")) {
                return Tag::Col;
            }
            if (is(n, "pre")) {
                return Tag::Pre;
            }
            if (is(n, "img") || is(n, "wbr")) {
                return Tag::Void;
            }
            return is(n, "xmp") ? Tag::RawText : Tag::Other;
        case 4:
            if (is(n, "meta") || is(n, "link") || is(n, "area") || is(n, "base")) {
                return Tag::Void;
            }
            return is(n, "form") ? Tag::Block : Tag::Other;
        case 5:
            if (is(n, "table")) {
                return Tag::Table;
            }
            if (is(n, "thead")) {
                return Tag::Thead;
            }
            if (is(n, "tbody")) {
                return Tag::Tbody;
            }
            if (is(n, "tfoot")) {
                return Tag::Tfoot;
            }
            if (is(n, "style") || is(n, "title")) {
                return Tag::RawText;
            }
            if (is(n, "input") || is(n, "embed") || is(n, "param") || is(n, "track")) {
                return Tag::Void;
            }
            return is(n, "aside") ? Tag::Block : Tag::Other;
        case 6:
            if (is(n, "script") || is(n, "iframe")) {
                return Tag::RawText;
            }
            if (is(n, "header") || is(n, "footer") || is(n, "figure") || is(n, "center")) {
                return Tag::Block;
            }
            return is(n, "source") ? Tag::Void : Tag::Other;
        case 7:
            if (is(n, "caption")) {
                return Tag::Caption;
            }
            if (is(n, "listing")) {
                return Tag::Pre;
            }
            if (is(n, "address") || is(n, "article") || is(n, "section")) {
                return Tag::Block;
            }
            return is(n, "noembed") ? Tag::RawText : Tag::Other;
        case 8:
            if (is(n, "colgroup")) {
                return Tag::Col;
            }
            if (is(n, "textarea") || is(n, "noframes")) {
                return Tag::RawText;
            }
            return is(n, "fieldset") ? Tag::Block : Tag::Other;
        case 10:
            return is(n, "blockquote") || is(n, "figcaption") ? Tag::Block : Tag::Other;
        default:
            return Tag::Other;
    }
}

// One attribute of a start tag, as written.
struct Attribute {
    std::string_view name;
    std::string_view value;
};

// A start tag, read up to its ">".
struct StartTag {
    std::string_view name;  // in lower case, its first kMaxName bytes
    Tag tag = Tag::Other;
    std::string_view source;  // the tag as written, "<" to ">"
    std::string_view attributes;
};

// Calls fn(Attribute) for each attribute of `text`, the tag's bytes after its
// name.
template <typename Fn>
void forEachAttribute(std::string_view text, Fn&& fn) {
    std::size_t p = 0;
    const std::size_t n = text.size();
    for (;;) {
        while (p < n && (isSpace(text[p]) || text[p] == '/')) {
            ++p;
        }
        if (p >= n || text[p] == '>') {
            return;
        }
        const std::size_t nameBegin = p;
        ++p;  // a name may start with "="
        while (p < n && !isSpace(text[p]) && text[p] != '/' && text[p] != '>' && text[p] != '=') {
            ++p;
        }
        const std::string_view name = text.substr(nameBegin, p - nameBegin);
        while (p < n && isSpace(text[p])) {
            ++p;
        }
        std::string_view value;
        if (p < n && text[p] == '=') {
            ++p;
            while (p < n && isSpace(text[p])) {
                ++p;
            }
            if (p < n && (text[p] == '"' || text[p] == '\'')) {
                const char quote = text[p++];
                const std::size_t end = text.find(quote, p);
                const std::size_t stop = end == std::string_view::npos ? n : end;
                value = text.substr(p, stop - p);
                p = stop == n ? n : stop + 1;
            } else {
                const std::size_t begin = p;
                while (p < n && !isSpace(text[p]) && text[p] != '>') {
                    ++p;
                }
                value = text.substr(begin, p - begin);
            }
        }
        fn(Attribute{name, value});
    }
}

// A non-negative number as HTML reads it: blanks, an optional "+", digits;
// `fallback` without digits.
std::uint32_t numberOf(std::string_view text, std::uint32_t fallback, std::uint32_t limit) {
    std::size_t p = 0;
    while (p < text.size() && isSpace(text[p])) {
        ++p;
    }
    if (p < text.size() && text[p] == '+') {
        ++p;
    }
    if (p >= text.size() || text[p] < '0' || text[p] > '9') {
        return fallback;
    }
    std::uint64_t value = 0;
    for (; p < text.size() && text[p] >= '0' && text[p] <= '9'; ++p) {
        value = std::min<std::uint64_t>(value * 10 + static_cast<unsigned>(text[p] - '0'), limit);
    }
    return static_cast<std::uint32_t>(value);
}

// How white space inside an element is read.
enum class WhiteSpace : std::uint8_t { Collapse, Keep, KeepBreaks };

// The value of the CSS property `property` in a style attribute, if any.
std::optional<std::string_view> styleValue(std::string_view style, std::string_view property) {
    for (std::size_t at = findLower(style, property); at != std::string_view::npos;
         at = findLower(style, property, at + 1)) {
        if (at > 0 && (isAlnum(style[at - 1]) || style[at - 1] == '-')) {
            continue;
        }
        std::size_t p = at + property.size();
        while (p < style.size() && isSpace(style[p])) {
            ++p;
        }
        if (p >= style.size() || style[p] != ':') {
            continue;
        }
        ++p;
        while (p < style.size() && isSpace(style[p])) {
            ++p;
        }
        std::size_t end = p;
        while (end < style.size() && style[end] != ';' && style[end] != '"' && style[end] != '\'') {
            ++end;
        }
        while (end > p && isSpace(style[end - 1])) {
            --end;
        }
        return style.substr(p, end - p);
    }
    return std::nullopt;
}

// The white space rule a style attribute sets, if it sets one.
std::optional<WhiteSpace> whiteSpaceOf(std::string_view style) {
    const std::optional<std::string_view> value = styleValue(style, "white-space");
    if (!value) {
        return std::nullopt;
    }
    if (equalsLower(*value, "pre") || equalsLower(*value, "pre-wrap") ||
        equalsLower(*value, "break-spaces")) {
        return WhiteSpace::Keep;
    }
    if (equalsLower(*value, "pre-line")) {
        return WhiteSpace::KeepBreaks;
    }
    return WhiteSpace::Collapse;
}

// The text of one cell or caption as it is read: white space collapsed or
// kept, entities decoded, line breaks as the break text, blanks and breaks at
// its start and end dropped. Written into a text block from `begin` on.
class CellText {
public:
    CellText(const HtmlReading& reading) : reading_(reading) {}

    // `cap`: the bytes of text kept, the rest is not read.
    void start(std::string* out, WhiteSpace rule, std::size_t cap = SIZE_MAX) {
        out_ = out;
        begin_ = out->size();
        cap_ = cap;
        plainText_ = reading_.plainText;
        elements_.clear();
        cellRule_ = rule;
        pendingSpace_ = false;
        pendingBreaks_ = 0;
        softBreak_ = false;
        hasContent_ = false;
    }
    bool active() const { return out_ != nullptr; }
    std::size_t begin() const { return begin_; }
    // Ends the text; what it wrote stays in the block.
    void finish() { out_ = nullptr; }

    void text(std::string_view text);
    bool full() const { return out_->size() - begin_ >= cap_; }
    void lineBreak() { ++pendingBreaks_; }
    // The end or start of a block of text: a line break unless one is there.
    void blockBoundary() { softBreak_ = true; }
    void space() { pendingSpace_ = true; }
    // A tag inside the cell, kept as written when markup is kept.
    void tag(std::string_view source);
    // An element starts or ends inside the cell.
    void elementStarted(std::string_view name, std::optional<WhiteSpace> rule);
    // A cell's text that needs nothing collapsed or decoded: it holds no "&",
    // and blanks only one at a time between other bytes.
    void plainRun(std::string_view text) {
        if (hasContent_) {
            flushPending();
        } else {
            // The cell's first text: nothing pending counts before it.
            pendingSpace_ = false;
            pendingBreaks_ = 0;
            softBreak_ = false;
            hasContent_ = true;
        }
        out_->append(text);
    }
    // White space is collapsed, and no element inside the cell changed that.
    bool collapsing() const { return elements_.empty() && cellRule_ == WhiteSpace::Collapse; }
    void elementEnded(std::string_view name);

private:
    WhiteSpace rule() const { return elements_.empty() ? cellRule_ : elements_.back().second; }
    void flushPending() {
        if (hasContent_) {
            const int breaks = pendingBreaks_ > 0 ? pendingBreaks_ : softBreak_ ? 1 : 0;
            // A long cell break makes a page's few tags gigabytes.
            if (out_->size() + static_cast<std::uint64_t>(breaks) * reading_.cellBreak.size() >
                kMaxCellTextBytes) {
                throw TableTooLarge();
            }
            for (int i = 0; i < breaks; ++i) {
                out_->append(reading_.cellBreak);
            }
            if (breaks == 0 && pendingSpace_) {
                out_->push_back(' ');
            }
        }
        pendingSpace_ = false;
        pendingBreaks_ = 0;
        softBreak_ = false;
        hasContent_ = true;
    }
    void character(char32_t codePoint, std::string_view source);

    const HtmlReading& reading_;
    std::string* out_ = nullptr;
    std::size_t begin_ = 0;
    std::size_t cap_ = SIZE_MAX;
    bool plainText_ = false;
    WhiteSpace cellRule_ = WhiteSpace::Collapse;
    std::vector<std::pair<std::string, WhiteSpace>> elements_;
    bool pendingSpace_ = false;
    int pendingBreaks_ = 0;
    bool softBreak_ = false;
    bool hasContent_ = false;
};

void CellText::elementStarted(std::string_view name, std::optional<WhiteSpace> rule) {
    if (elements_.size() < kMaxElements) {
        elements_.emplace_back(name, rule.value_or(this->rule()));
    }
}

void CellText::elementEnded(std::string_view name) {
    for (std::size_t i = elements_.size(); i-- > 0;) {
        if (elements_[i].first == name) {
            elements_.resize(i);
            return;
        }
    }
}

void CellText::tag(std::string_view source) {
    if (!reading_.keepMarkup || full()) {
        return;
    }
    flushPending();
    // A cell is one line: line breaks and tabs inside the tag become blanks.
    const std::size_t at = out_->size();
    out_->append(source);
    for (std::size_t i = at; i < out_->size(); ++i) {
        char& c = (*out_)[i];
        if (c == '\t' || c == '\r' || c == '\n' || c == '\f') {
            c = ' ';
        }
    }
}

void CellText::character(char32_t codePoint, std::string_view source) {
    // White space given by a reference is white space.
    if (codePoint == ' ' || codePoint == '\t' || codePoint == '\n' || codePoint == '\r' ||
        codePoint == '\f') {
        const char c = static_cast<char>(codePoint);
        text(std::string_view(&c, 1));
        return;
    }
    flushPending();
    // A cell that is markup keeps & < > as written: decoded, they would be
    // markup characters of the cell.
    if (!plainText_ && (codePoint == '&' || codePoint == '<' || codePoint == '>')) {
        out_->append(source);
        return;
    }
    const int byte = codePoint < cp1250::kTableSize ? cp1250::byteTable()[codePoint] : -1;
    if (byte >= 0) {
        out_->push_back(static_cast<char>(byte));
    } else {
        AppendCharacterReference(*out_, codePoint);
    }
}

void CellText::text(std::string_view text) {
    if (full()) {
        return;
    }
    const std::size_t n = text.size();
    std::size_t p = 0;
    while (p < n) {
        // Ordinary bytes go out as a run.
        std::size_t run = p;
        while (run < n && !isSpace(text[run]) && text[run] != '&') {
            ++run;
        }
        if (run > p) {
            flushPending();
            out_->append(text.substr(p, run - p));
            p = run;
            continue;
        }
        const char c = text[p];
        if (c == '&') {
            // A reference: numeric, or a known name; else an ordinary "&".
            std::size_t q = p + 1;
            std::optional<char32_t> decoded;
            if (q < n && text[q] == '#') {
                ++q;
                const bool hex = q < n && (text[q] == 'x' || text[q] == 'X');
                q += hex ? 1 : 0;
                const std::size_t digits = q;
                std::uint32_t number = 0;
                for (; q < n; ++q) {
                    const char d = text[q];
                    int v = -1;
                    if (d >= '0' && d <= '9') {
                        v = d - '0';
                    } else if (hex && lower(d) >= 'a' && lower(d) <= 'f') {
                        v = lower(d) - 'a' + 10;
                    } else {
                        break;
                    }
                    number = std::min<std::uint32_t>(
                        number * (hex ? 16 : 10) + static_cast<std::uint32_t>(v), 0x110000);
                }
                if (q > digits) {
                    decoded = ReferencedCharacter(number);
                }
            } else {
                while (q < n && isAlnum(text[q]) && q - p <= 10) {
                    ++q;
                }
                decoded = NamedEntity(text.substr(p + 1, q - p - 1));
            }
            if (!decoded) {
                flushPending();
                out_->push_back('&');
                ++p;
                continue;
            }
            if (q < n && text[q] == ';') {
                ++q;
            }
            character(*decoded, text.substr(p, q - p));
            p = q;
            continue;
        }
        // White space.
        switch (rule()) {
            case WhiteSpace::Collapse:
                pendingSpace_ = true;
                break;
            case WhiteSpace::KeepBreaks:
                if (c == '\n' || (c == '\r' && (p + 1 == n || text[p + 1] != '\n'))) {
                    ++pendingBreaks_;
                } else if (c != '\r') {
                    pendingSpace_ = true;
                }
                break;
            case WhiteSpace::Keep:
                if (c == '\n' || (c == '\r' && (p + 1 == n || text[p + 1] != '\n'))) {
                    ++pendingBreaks_;
                } else if (c != '\r') {
                    // A tab or form feed keeps its place as a blank.
                    flushPending();
                    out_->push_back(' ');
                }
                break;
        }
        ++p;
    }
}

// Where a cell of the row being read stands, and what the row shows there.
// Its text stands beside it, in a list of the row's texts.
struct RowCell {
    std::uint32_t col;
    std::uint32_t colspan;
    bool overflowOnly;  // mso-ignore:colspan: the columns it spans stay empty cells
    bool header;        // a th
    bool rowScope;      // scope="row" or "rowgroup": a row's header
    bool empty;         // no text (of a Full table)
};

// Columns [col, end) held by a cell of a row above until row `until`.
struct Held {
    std::uint32_t col;
    std::uint32_t end;
    std::uint32_t until;
    bool header;         // a th
    bool rowScope;       // a row's header
    bool empty = false;  // no text
};

// The row group a row is in: a <thead>, a <tfoot>, or a <tbody> or none.
enum class Section : std::uint8_t { Body, Head, Foot };

enum class Mode : std::uint8_t {
    Skip,     // only its structure: it is no table asked for
    Full,     // every cell into the result
    Summary,  // counts, caption and first text for a list
};

// One open table: its rows and cells as they are read.
class TableReader {
public:
    // `emptyFiller`: the cell text of the filler of empty cells, if any.
    // `budget`: the cells the page's tables may still lay out, shared by them.
    TableReader(Mode mode, int depth, const HtmlReading& reading, const std::string* emptyFiller,
                std::size_t* budget)
        : mode_(mode), depth_(depth), text_(reading), emptyFiller_(emptyFiller), budget_(budget) {}

    Mode mode() const { return mode_; }
    bool inCell() const { return inCell_; }
    bool inCaption() const { return inCaption_; }
    bool hasCells() const { return cellSeen_; }
    // The text of the cell or caption being read; inactive when none is, or
    // when this table keeps no text.
    CellText& text() { return text_; }

    void startCaption() {
        endCell();
        if (mode_ != Mode::Skip) {
            caption_.emplace();
            text_.start(&*caption_, WhiteSpace::Collapse);
        }
        inCaption_ = true;
    }
    void endCaption() {
        if (inCaption_) {
            text_.finish();
            inCaption_ = false;
        }
    }
    void startGroup(Section section) {
        endRow();
        endGroup();
        section_ = section;
        sectionsMarked_ = true;
    }
    void endGroup() {
        endRow();
        held_.clear();
        section_ = Section::Body;
    }
    void startRow();
    void endRow();
    void startCell(bool header, const StartTag& tag);
    // A cell with these spans and white space rule starts.
    void placeCell(bool header, std::uint32_t colspan, std::uint32_t rowspan,
                   std::optional<WhiteSpace> rule, bool overflowOnly, bool rowScope = false);
    void endCell();
    // A cell of one column and one row with a text that needs no reading,
    // in a row of a Full table that no cell above holds columns of.
    void addPlainCell(bool header, std::string_view text);
    bool inRow() const { return inRow_; }
    // No cell of a row above holds columns of the rows below.
    bool noneHeld() const { return held_.empty() && added_.empty(); }
    // The table ends: what it read, for a Full table.
    void finish();

    ImportedTable& result() { return result_; }
    HtmlTableSummary& summary() { return summary_; }
    const HtmlTableSummary& summary() const { return summary_; }

private:
    void flushRow();
    // Whether the row's cells make it a header row: th cells, none a row's
    // header, and empty cells (the corner above the row headers); the cells
    // of rows above that span into it count too.
    bool cellsOfAHeaderRow() const;
    // Counts `cells` laid out; a page past its budget is too large.
    void charge(std::size_t cells) {
        if (cells > *budget_) {
            throw TableTooLarge();
        }
        *budget_ -= cells;
    }

    Mode mode_;
    int depth_;
    CellText text_;
    const std::string* emptyFiller_;
    std::size_t* budget_;
    ImportedTable result_;
    HtmlTableSummary summary_;
    std::optional<std::string> caption_;
    std::string scratch_;  // a Summary table's current cell
    bool inRow_ = false;
    bool inCell_ = false;
    bool inCaption_ = false;
    Section section_ = Section::Body;
    bool sectionsMarked_ = false;  // a <thead>, <tbody> or <tfoot> came
    bool cellSeen_ = false;
    Section rowSection_ = Section::Body;
    bool countingHeader_ = true;
    // The header columns that every row after the header rows allows: at
    // least up to the start of its last th from the first column on (and
    // over the empty corner of the header rows), at most up to that th's
    // end. None before such a row.
    std::uint32_t headerColumnsAtLeast_ = 0;
    std::optional<std::uint32_t> headerColumnsAtMost_;
    std::uint32_t row_ = 0;      // rows ended
    std::uint32_t nextCol_ = 0;  // where the next cell of the row may start
    std::uint32_t width_ = 0;    // past the last column a cell starts in
    std::size_t heldCursor_ = 0;
    std::vector<Held> held_;   // by column, from the rows above
    std::vector<Held> added_;  // by this row's cells, for the rows below
    std::vector<RowCell> rowCells_;
    std::vector<CellGrid::TextSpan> rowTexts_;  // of rowCells_, in their order
    bool plainRow_ = true;                      // every cell of the row spans one column
    // The cell being read.
    std::uint32_t cellCol_ = 0;
    std::uint32_t cellColspan_ = 1;
    bool cellOverflowOnly_ = false;
    bool cellHeader_ = false;
    bool cellRowScope_ = false;
    std::uint32_t footRows_ = 0;  // the rows of <tfoot> at the end so far
    // The alignment the cell's attributes ask for, and the columns' votes.
    std::optional<Align> cellAlign_;
    ColumnAlignmentVotes alignment_;
};

void TableReader::startRow() {
    endRow();
    inRow_ = true;
    rowSection_ = section_;
    nextCol_ = 0;
    heldCursor_ = 0;
    // Cells of rows above that end before this row let their columns go.
    charge(held_.size() + 1);
    std::erase_if(held_, [this](const Held& h) { return h.until <= row_; });
}

void TableReader::startCell(bool header, const StartTag& tag) {
    std::uint32_t colspan = 1;
    std::uint32_t rowspan = 1;
    std::optional<WhiteSpace> rule;
    bool overflowOnly = false;
    bool rowScope = false;
    std::optional<std::string_view> align;
    std::optional<std::string_view> textAlign;
    forEachAttribute(tag.attributes, [&](const Attribute& a) {
        if (a.name.size() != 7 && a.name.size() != 5) {
            return;  // class=..., width=..., and the like
        }
        if (equalsLower(a.name, "scope")) {
            rowScope = equalsLower(a.value, "row") || equalsLower(a.value, "rowgroup");
        } else if (equalsLower(a.name, "align")) {
            align = a.value;
        } else if (equalsLower(a.name, "colspan")) {
            colspan = std::max<std::uint32_t>(numberOf(a.value, 1, kMaxColspan), 1);
        } else if (equalsLower(a.name, "rowspan")) {
            rowspan = numberOf(a.value, 1, kMaxRowspan);
        } else if (equalsLower(a.name, "style")) {
            rule = whiteSpaceOf(a.value);
            const std::optional<std::string_view> ignore = styleValue(a.value, "mso-ignore");
            overflowOnly = ignore && equalsLower(*ignore, "colspan");
            textAlign = styleValue(a.value, "text-align");
        }
    });
    cellAlign_ = CellAlignment(align, textAlign);
    placeCell(header, colspan, rowspan, rule, overflowOnly, rowScope);
}

void TableReader::placeCell(bool header, std::uint32_t colspan, std::uint32_t rowspan,
                            std::optional<WhiteSpace> rule, bool overflowOnly, bool rowScope) {
    endCell();
    // A row's header makes no header row of its row.
    cellRowScope_ = rowScope;
    if (!inRow_) {
        startRow();
    }
    // The cell starts in the first column no cell above holds, and spans up to
    // the next one held.
    std::uint32_t col = nextCol_;
    while (heldCursor_ < held_.size() && held_[heldCursor_].end <= col) {
        ++heldCursor_;
    }
    while (heldCursor_ < held_.size() && held_[heldCursor_].col <= col) {
        col = held_[heldCursor_].end;
        ++heldCursor_;
    }
    if (heldCursor_ < held_.size()) {
        colspan = std::min(colspan, held_[heldCursor_].col - col);
    }
    const std::uint32_t limit = static_cast<std::uint32_t>(CellGrid::kMaxCount);
    if (col >= limit) {
        throw TableTooLarge();
    }
    colspan = std::min(colspan, limit - col);
    cellCol_ = col;
    cellColspan_ = colspan;
    cellOverflowOnly_ = overflowOnly;
    cellHeader_ = header;
    alignment_.cell(col, colspan, header, cellAlign_);
    cellAlign_.reset();
    nextCol_ = col + colspan;
    width_ = std::max(width_, col + 1);
    if (rowspan != 1) {
        // 0: to the end of the row group.
        const std::uint32_t until =
            rowspan == 0 ? UINT32_MAX : row_ + std::min(rowspan, UINT32_MAX - row_);
        added_.push_back({col, col + colspan, until, header, cellRowScope_});
    }
    cellSeen_ = true;
    inCell_ = true;
    switch (mode_) {
        case Mode::Full:
            text_.start(&result_.cells.text(), rule.value_or(WhiteSpace::Collapse));
            break;
        case Mode::Summary:
            // Only the first text is shown.
            if (summary_.firstText.empty()) {
                scratch_.clear();
                text_.start(&scratch_, rule.value_or(WhiteSpace::Collapse), kSummaryRead);
            }
            break;
        case Mode::Skip:
            break;
    }
}

void TableReader::addPlainCell(bool header, std::string_view text) {
    const std::uint32_t col = nextCol_;
    if (col >= static_cast<std::uint32_t>(CellGrid::kMaxCount)) {
        throw TableTooLarge();
    }
    nextCol_ = col + 1;
    width_ = std::max(width_, col + 1);
    cellSeen_ = true;
    alignment_.cell(col, 1, header, std::nullopt);
    std::string& block = result_.cells.text();
    const std::size_t begin = block.size();
    CellGrid::TextSpan span{static_cast<std::uint32_t>(begin), 0};
    if (emptyFiller_ == nullptr || text != *emptyFiller_) {
        if (begin + text.size() > UINT32_MAX) {
            throw TableTooLarge();
        }
        block.append(text);
        span.size = static_cast<std::uint32_t>(text.size());
    }
    // Written in place: a cell made aside and copied stalls on its copy.
    RowCell& cell = rowCells_.emplace_back();
    cell.col = col;
    cell.colspan = 1;
    cell.overflowOnly = false;
    cell.header = header;
    cell.rowScope = false;
    cell.empty = span.size == 0;
    rowTexts_.push_back(span);
}

void TableReader::endCell() {
    if (!inCell_) {
        return;
    }
    inCell_ = false;
    CellGrid::TextSpan span{0, 0};
    if (mode_ == Mode::Full) {
        std::string& block = result_.cells.text();
        const std::size_t begin = text_.begin();
        span = {static_cast<std::uint32_t>(begin),
                static_cast<std::uint32_t>(block.size() - begin)};
        text_.finish();
        if (span.size > 0 && emptyFiller_ != nullptr &&
            std::string_view(block).substr(begin) == *emptyFiller_) {
            block.resize(begin);
            span.size = 0;
        }
        if (block.size() > UINT32_MAX) {
            throw TableTooLarge();
        }
    } else if (mode_ == Mode::Summary && text_.active()) {
        text_.finish();
        if (summary_.firstText.empty() && !scratch_.empty() &&
            (emptyFiller_ == nullptr || scratch_ != *emptyFiller_)) {
            // Cut before a reference that would not fit whole.
            std::size_t cut = std::min(scratch_.size(), kSummaryText);
            const std::size_t amp = scratch_.rfind('&', cut);
            if (cut < scratch_.size() && amp != std::string::npos && amp + 10 > cut) {
                cut = amp;
            }
            summary_.firstText = scratch_.substr(0, cut);
        }
    }
    if (!added_.empty() && added_.back().col == cellCol_) {
        added_.back().empty = span.size == 0 && mode_ == Mode::Full;
    }
    rowCells_.push_back(
        {cellCol_, cellColspan_, cellOverflowOnly_, cellHeader_, cellRowScope_, span.size == 0});
    rowTexts_.push_back(span);
    plainRow_ = plainRow_ && cellColspan_ == 1;
}

void TableReader::endRow() {
    endCell();
    if (!inRow_) {
        return;
    }
    inRow_ = false;
    flushRow();
    ++row_;
    // This row's cells hold their columns in the rows below, in column order:
    // both lists are in it already.
    if (!added_.empty()) {
        const auto middle = static_cast<std::ptrdiff_t>(held_.size());
        held_.insert(held_.end(), added_.begin(), added_.end());
        std::inplace_merge(held_.begin(), held_.begin() + middle, held_.end(),
                           [](const Held& a, const Held& b) { return a.col < b.col; });
        added_.clear();
    }
}

bool TableReader::cellsOfAHeaderRow() const {
    bool header = false;
    auto fits = [&header](bool th, bool rowScope, bool empty) {
        if (th && !rowScope) {
            header = true;
            return true;
        }
        return empty && !th;
    };
    std::size_t own = 0;
    std::size_t held = 0;
    for (;;) {
        while (held < held_.size() && held_[held].until <= row_) {
            ++held;
        }
        const bool ownNext = own < rowCells_.size();
        if (!ownNext && held == held_.size()) {
            return header;
        }
        if (ownNext && (held == held_.size() || rowCells_[own].col < held_[held].col)) {
            const RowCell& c = rowCells_[own++];
            if (!fits(c.header, c.rowScope, c.empty)) {
                return false;
            }
        } else {
            const Held& h = held_[held++];
            if (!fits(h.header, h.rowScope, h.empty)) {
                return false;
            }
        }
    }
}

void TableReader::flushRow() {
    // A page that marks its sections says by them alone which rows are
    // header rows (those of <thead>); one that does not, by its first rows
    // of th cells.
    const bool header = rowSection_ == Section::Head || (!sectionsMarked_ && cellsOfAHeaderRow());
    alignment_.endRow(header, rowTexts_);
    if (countingHeader_ && header) {
        ++result_.headerRows;
    } else {
        countingHeader_ = false;
    }
    footRows_ = rowSection_ == Section::Foot ? footRows_ + 1 : 0;
    const bool countHeaderColumns = !countingHeader_ && mode_ == Mode::Full;
    // The th cells side by side from the first column: the columns up to
    // the last one's start are header columns (a row header may span more).
    std::uint32_t leadingEnd = 0;
    std::uint32_t leadingHeader = 0;
    bool leading = true;
    auto held = [&](std::uint32_t at, std::uint32_t end, bool th) {
        leading = leading && th && at == leadingEnd;
        if (leading) {
            leadingEnd = end;
            leadingHeader = at + 1;
        }
    };
    ++summary_.rows;
    charge(rowCells_.size());
    if (mode_ == Mode::Full && held_.empty() && plainRow_) {
        // Cells of one column each, side by side from the first: as they are.
        result_.cells.addRow(rowTexts_);
        for (const RowCell& cell : rowCells_) {
            held(cell.col, cell.col + 1, cell.header);
        }
    } else if (mode_ == Mode::Full) {
        CellRows& cells = result_.cells;
        // The row's own cells and the cells above that hold columns of it, by
        // column; a column neither holds is an empty cell.
        std::uint32_t col = 0;
        std::size_t own = 0;
        std::size_t heldAt = 0;
        // An empty cell that spans columns is "~" followed by empty cells,
        // which take every empty cell after them: an empty cell right after
        // it is "~" as well, so that it spans nothing.
        bool takesEmpty = false;
        for (;;) {
            while (heldAt < held_.size() && held_[heldAt].until <= row_) {
                ++heldAt;
            }
            const bool ownNext = own < rowCells_.size();
            const bool heldNext = heldAt < held_.size();
            if (!ownNext && !heldNext) {
                break;
            }
            const bool takeOwn = ownNext && (!heldNext || rowCells_[own].col < held_[heldAt].col);
            const std::uint32_t at = takeOwn ? rowCells_[own].col : held_[heldAt].col;
            charge(at - col);
            for (; col < at; ++col) {
                if (takesEmpty) {
                    cells.addMarker('~');
                } else {
                    cells.addCell({});
                }
                leading = false;
            }
            if (takeOwn) {
                const CellGrid::TextSpan text = rowTexts_[own];
                const RowCell& cell = rowCells_[own++];
                charge(cell.colspan);
                held(cell.col, cell.col + cell.colspan, cell.header);
                const bool emptySpan = text.size == 0 && cell.colspan > 1 && !cell.overflowOnly;
                // Before an empty cell that spans ("~"), which "~" cells
                // after a text would join to it, a text ends with "~" and
                // its columns are empty cells.
                const bool beforeEmptySpan =
                    text.size > 0 && !cell.overflowOnly && own < rowCells_.size() &&
                    rowCells_[own].col == cell.col + cell.colspan && rowTexts_[own].size == 0 &&
                    rowCells_[own].colspan > 1 && !rowCells_[own].overflowOnly;
                if (emptySpan || (takesEmpty && text.size == 0)) {
                    cells.addMarker('~');
                    result_.columnSpans = true;
                    takesEmpty = true;
                } else if (beforeEmptySpan) {
                    std::string ended(cells.cellText(text));
                    ended += '~';
                    cells.addCell(ended);
                    result_.columnSpans = true;
                    takesEmpty = false;
                } else {
                    cells.addWritten(text);
                    takesEmpty = false;
                }
                for (std::uint32_t k = 1; k < cell.colspan; ++k) {
                    if (cell.overflowOnly || text.size == 0 || beforeEmptySpan) {
                        cells.addCell({});
                    } else {
                        cells.addMarker('~');
                        result_.columnSpans = true;
                    }
                }
                col = cell.col + cell.colspan;
            } else {
                takesEmpty = false;
                const Held& h = held_[heldAt++];
                held(h.col, h.end, h.header);
                charge(h.end - h.col);
                for (std::uint32_t k = h.col; k < h.end; ++k) {
                    // Rows below an empty cell too: it spans them.
                    if (k == h.col) {
                        cells.addMarker('^');
                        result_.rowSpans = true;
                        std::vector<std::size_t>& joining = result_.rowsJoiningAbove;
                        if (joining.empty() || joining.back() != row_) {
                            joining.push_back(row_);
                        }
                    } else {
                        cells.addMarker('~');
                        result_.columnSpans = true;
                    }
                }
                col = h.end;
            }
        }
        cells.endRow();
    }
    if (countHeaderColumns) {
        headerColumnsAtLeast_ = std::max(headerColumnsAtLeast_, leadingHeader);
        headerColumnsAtMost_ = std::min(headerColumnsAtMost_.value_or(UINT32_MAX), leadingEnd);
    } else if (mode_ == Mode::Full) {
        // The empty cells of a header row among its th cells are the corner
        // above the row headers.
        for (std::size_t i = 0; i < rowCells_.size(); ++i) {
            const RowCell& cell = rowCells_[i];
            if (!cell.header && cell.empty) {
                headerColumnsAtLeast_ = std::max(headerColumnsAtLeast_, cell.col + 1);
            }
        }
    }
    rowCells_.clear();
    rowTexts_.clear();
    plainRow_ = true;
}

void TableReader::finish() {
    endCaption();
    endGroup();
    summary_.columns = width_;
    summary_.depth = depth_;
    if (caption_) {
        summary_.caption = *caption_;
        result_.caption = std::move(caption_);
    }
    // Spans end at the last column a cell starts in.
    result_.cells.limitColumns(width_);
    result_.columnAlignment = alignment_.codes(width_);
    if (!cellSeen_) {
        result_.headerRows = 0;
    }
    result_.footerRows = static_cast<int>(footRows_);
    // The fewest columns that every row allows; where the rows disagree,
    // the columns of row headers in every row.
    const std::uint32_t most = headerColumnsAtMost_.value_or(0);
    const std::uint32_t columns = headerColumnsAtLeast_ <= most ? headerColumnsAtLeast_ : most;
    result_.headerColumns = static_cast<int>(std::min(columns, width_));
}

// Which tables a reading of a page is after.
enum class Selection {
    One,             // the table of one index
    FirstWithCells,  // the first one that has a cell
    All,             // a summary of each
};

// One pass over a page: its tags and texts, the tables open at each point, and
// the tables asked for.
class PageReader {
public:
    PageReader(std::string_view page, const HtmlReading& reading, Selection selection,
               std::size_t index, const std::string* emptyFiller)
        : s_(page),
          reading_(reading),
          selection_(selection),
          index_(index),
          emptyFiller_(emptyFiller),
          budget_(std::max(page.size() * kCellsPerByte, kMinCellBudget)) {
        if (page.find('\0') != std::string_view::npos) {
            withoutNuls_ = WithoutNulBytes(page);
            s_ = withoutNuls_;
        }
    }

    void run();

    std::optional<ImportedTable> taken;

private:
    // A cell's text and its end tag read at once, when both are as simple as
    // most cells' are; false (nothing read) otherwise.
    bool plainCell();
    // The cells of a row from here on, as long as their tags and texts are as
    // simple as most cells' are: no span, no style, plain text. False when it
    // read none.
    bool plainCells();
    // The name of a tag from `p` on, in lower case: into name_, up to where it ends.
    std::size_t readName(std::size_t p);

public:
    std::vector<HtmlTableSummary> summaries;

private:
    TableReader* innermost() { return stack_.empty() ? nullptr : stack_.back().get(); }
    void startTable();
    void endTable();
    void textRun(std::string_view text);
    // The open tables' cells that a tag or text inside them reaches, the
    // innermost table's own one first when `own`.
    template <typename Fn>
    void forEachSink(bool own, Fn&& fn);
    // A tag of a table inside the cells of the tables around it.
    void structureInOuterCells(bool cellStart, std::string_view source);
    void contentStartTag(const StartTag& tag);
    void contentEndTag(std::string_view name, Tag tag, std::string_view source);
    void startTag(StartTag& tag);
    void endTag(std::string_view name, std::string_view source);
    std::size_t tagEnd(std::size_t from) const;
    std::size_t skipRawText(std::size_t from, std::string_view name) const;

    std::string_view s_;
    // The page without its NUL bytes, when it holds any: a browser drops a
    // NUL in text (and a tag's NUL is no letter of its name either).
    std::string withoutNuls_;
    const HtmlReading& reading_;
    Selection selection_;
    std::size_t index_;
    const std::string* emptyFiller_;
    std::size_t budget_;
    bool done_ = false;
    bool fullOpen_ = false;    // a Full table of FirstWithCells is open
    std::size_t started_ = 0;  // tables started so far
    std::vector<std::unique_ptr<TableReader>> stack_;
    std::vector<std::size_t> summaryOf_;  // for each open table, its summary's index
    std::size_t untracked_ = 0;           // tables open beyond kMaxDepth
    // Table start tags a bogus comment ("<![CDATA[<table>", "<!x<table>")
    // swallowed outside every table, not yet matched by an end tag: a browser
    // sees no table there, so the rows after one are no fragment of a table.
    std::size_t hiddenTables_ = 0;
    std::size_t pos_ = 0;  // where reading goes on
    char name_[kMaxName] = {};
    std::size_t nameSize_ = 0;
};

void PageReader::startTable() {
    Mode mode = Mode::Skip;
    switch (selection_) {
        case Selection::One:
            mode = started_ == index_ ? Mode::Full : Mode::Skip;
            break;
        case Selection::FirstWithCells:
            if (!fullOpen_) {
                mode = Mode::Full;
                fullOpen_ = true;
            }
            break;
        case Selection::All:
            mode = Mode::Summary;
            summaryOf_.push_back(summaries.size());
            summaries.emplace_back();
            break;
    }
    ++started_;
    stack_.push_back(std::make_unique<TableReader>(mode, static_cast<int>(stack_.size()), reading_,
                                                   emptyFiller_, &budget_));
    if (mode == Mode::Full) {
        // Room for a table as large as the rest of the page may hold, as
        // cells of a few letters in markup of a few tags each take it: filled
        // without growing, and untouched room costs nothing.
        const std::size_t rest = s_.size() - std::min(pos_, s_.size());
        stack_.back()->result().cells.reserve(rest / 3, rest / 16);
    }
}

void PageReader::endTable() {
    std::unique_ptr<TableReader> table = std::move(stack_.back());
    stack_.pop_back();
    table->finish();
    switch (table->mode()) {
        case Mode::Full:
            if (selection_ == Selection::One || table->hasCells()) {
                taken = std::move(table->result());
                done_ = true;
            }
            fullOpen_ = false;
            break;
        case Mode::Summary:
            summaries[summaryOf_.back()] = std::move(table->summary());
            summaryOf_.pop_back();
            break;
        case Mode::Skip:
            break;
    }
}

template <typename Fn>
void PageReader::forEachSink(bool own, Fn&& fn) {
    for (std::size_t i = stack_.size(); i-- > 0;) {
        if (!own && i + 1 == stack_.size()) {
            continue;
        }
        CellText& text = stack_[i]->text();
        if (text.active()) {
            fn(text);
        }
    }
}

void PageReader::textRun(std::string_view text) {
    forEachSink(true, [text](CellText& sink) { sink.text(text); });
}

void PageReader::structureInOuterCells(bool cellStart, std::string_view source) {
    if (stack_.size() < 2 && untracked_ == 0) {
        return;  // no table around this one
    }
    const bool keep = reading_.keepMarkup;
    forEachSink(untracked_ > 0, [&](CellText& sink) {
        if (keep) {
            sink.tag(source);
        } else if (cellStart) {
            sink.space();
        } else {
            sink.blockBoundary();
        }
    });
}

void PageReader::contentStartTag(const StartTag& tag) {
    std::optional<WhiteSpace> rule;
    if (tag.tag == Tag::Pre) {
        rule = WhiteSpace::Keep;
    } else if (tag.tag == Tag::Other && findLower(tag.attributes, "style") != std::string::npos) {
        forEachAttribute(tag.attributes, [&rule](const Attribute& a) {
            if (equalsLower(a.name, "style")) {
                rule = whiteSpaceOf(a.value);
            }
        });
    }
    const bool keep = reading_.keepMarkup;
    forEachSink(true, [&](CellText& sink) {
        switch (tag.tag) {
            case Tag::Br:
                sink.lineBreak();
                break;
            case Tag::Block:
            case Tag::Pre:
                keep ? sink.tag(tag.source) : sink.blockBoundary();
                break;
            default:
                sink.tag(tag.source);
                break;
        }
        if (tag.tag == Tag::Pre || tag.tag == Tag::Other || tag.tag == Tag::Block) {
            sink.elementStarted(tag.name, rule);
        }
    });
}

void PageReader::contentEndTag(std::string_view name, Tag tag, std::string_view source) {
    const bool keep = reading_.keepMarkup;
    forEachSink(true, [&](CellText& sink) {
        if (tag == Tag::Br) {
            sink.lineBreak();  // "</br>" reads as "<br>"
            return;
        }
        if ((tag == Tag::Block || tag == Tag::Pre) && !keep) {
            sink.blockBoundary();
        } else {
            sink.tag(source);
        }
        sink.elementEnded(name);
    });
}

void PageReader::startTag(StartTag& tag) {
    TableReader* table = untracked_ > 0 ? nullptr : innermost();
    const bool tracked = untracked_ == 0;
    switch (tag.tag) {
        case Tag::Table:
            if (!tracked) {
                ++untracked_;
                structureInOuterCells(false, tag.source);
                return;
            }
            if (table != nullptr && !table->inCell() && !table->inCaption()) {
                // A table where a table's cell would be closes that table.
                endTable();
                if (done_) {
                    return;
                }
            }
            if (stack_.size() >= kMaxDepth) {
                ++untracked_;
                structureInOuterCells(false, tag.source);
                return;
            }
            startTable();
            // Into the cells around it once it is open, as its end tag is
            // before it closes: a table inside a cell is kept whole.
            structureInOuterCells(false, tag.source);
            return;
        case Tag::Caption:
            if (table != nullptr && !table->inCell()) {
                structureInOuterCells(false, tag.source);
                table->startCaption();
                return;
            }
            break;
        case Tag::Thead:
        case Tag::Tbody:
        case Tag::Tfoot:
            if (table != nullptr) {
                structureInOuterCells(false, tag.source);
                table->endCaption();
                table->startGroup(tag.tag == Tag::Thead   ? Section::Head
                                  : tag.tag == Tag::Tfoot ? Section::Foot
                                                          : Section::Body);
                return;
            }
            break;
        case Tag::Tr:
        case Tag::Td:
        case Tag::Th:
            if (tracked && table == nullptr && hiddenTables_ > 0) {
                return;  // rows of a table a comment hid: a browser ignores them
            }
            if (tracked && table == nullptr) {
                // Rows without a table: a fragment of one.
                startTable();
                table = innermost();
            }
            if (table != nullptr) {
                structureInOuterCells(tag.tag != Tag::Tr, tag.source);
                table->endCaption();
                if (tag.tag == Tag::Tr) {
                    table->startRow();
                } else {
                    table->startCell(tag.tag == Tag::Th, tag);
                }
                return;
            }
            break;
        case Tag::Col:
            if (table != nullptr) {
                return;
            }
            break;
        default:
            break;
    }
    contentStartTag(tag);
}

void PageReader::endTag(std::string_view name, std::string_view source) {
    const Tag tag = tagOf(name);
    TableReader* table = untracked_ > 0 ? nullptr : innermost();
    switch (tag) {
        case Tag::Table:
            if (untracked_ > 0) {
                --untracked_;
                structureInOuterCells(false, source);
            } else if (table != nullptr) {
                structureInOuterCells(false, source);
                endTable();
            } else if (hiddenTables_ > 0) {
                --hiddenTables_;
            }
            return;
        case Tag::Caption:
            if (table != nullptr) {
                table->endCaption();
                structureInOuterCells(false, source);
                return;
            }
            break;
        case Tag::Thead:
        case Tag::Tbody:
        case Tag::Tfoot:
            if (table != nullptr) {
                table->endGroup();
                structureInOuterCells(false, source);
                return;
            }
            break;
        case Tag::Tr:
            if (table != nullptr) {
                table->endRow();
                structureInOuterCells(false, source);
                return;
            }
            break;
        case Tag::Td:
        case Tag::Th:
            if (table != nullptr) {
                table->endCell();
                if (reading_.keepMarkup) {
                    structureInOuterCells(true, source);
                }
                return;
            }
            break;
        case Tag::Col:
            if (table != nullptr) {
                return;
            }
            break;
        default:
            break;
    }
    contentEndTag(name, tag, source);
}

std::size_t PageReader::tagEnd(std::size_t from) const {
    // The first ">" outside a quoted value, the attributes read as
    // forEachAttribute reads them: a name may start with "=", a value follows
    // the "=" after a name.
    const std::size_t n = s_.size();
    const char* const data = s_.data();
    std::size_t p = from;
    for (;;) {
        while (p < n && (isSpace(data[p]) || data[p] == '/')) {
            ++p;
        }
        if (p >= n || data[p] == '>') {
            return std::min(p, n);
        }
        ++p;
        while (p < n && !isSpace(data[p]) && data[p] != '/' && data[p] != '>' && data[p] != '=') {
            ++p;
        }
        while (p < n && isSpace(data[p])) {
            ++p;
        }
        if (p >= n || data[p] != '=') {
            continue;
        }
        ++p;
        while (p < n && isSpace(data[p])) {
            ++p;
        }
        if (p < n && (data[p] == '"' || data[p] == '\'')) {
            const void* close = std::memchr(data + p + 1, data[p], n - p - 1);
            p = close == nullptr
                    ? n
                    : static_cast<std::size_t>(static_cast<const char*>(close) - data) + 1;
        } else {
            while (p < n && !isSpace(data[p]) && data[p] != '>') {
                ++p;
            }
        }
    }
}

std::size_t PageReader::skipRawText(std::size_t from, std::string_view name) const {
    const std::size_t n = s_.size();
    for (std::size_t p = from; p < n;) {
        const void* lt = std::memchr(s_.data() + p, '<', n - p);
        if (lt == nullptr) {
            return n;
        }
        const auto at = static_cast<std::size_t>(static_cast<const char*>(lt) - s_.data());
        const std::size_t after = at + 2 + name.size();
        if (at + 1 < n && s_[at + 1] == '/' && after <= n &&
            equalsLower(s_.substr(at + 2, name.size()), name) &&
            (after == n || isSpace(s_[after]) || s_[after] == '/' || s_[after] == '>')) {
            return at;
        }
        p = at + 1;
    }
    return n;
}

std::size_t PageReader::readName(std::size_t p) {
    const std::size_t n = s_.size();
    nameSize_ = 0;
    while (p < n && !isSpace(s_[p]) && s_[p] != '/' && s_[p] != '>') {
        if (nameSize_ < kMaxName) {
            name_[nameSize_++] = lower(s_[p]);
        }
        ++p;
    }
    return p;
}

// Where the ">" of a cell's start tag stands when its attributes are plain:
// none is a span, a style or an alignment, and no value is quoted with a ">" in it unread;
// `n` when they are not. `p` is just after the tag's name.
std::size_t plainCellTagEnd(const char* data, std::size_t p, std::size_t n) {
    // What a byte of a tag is to its attributes.
    enum Kind : std::uint8_t { Name, Blank, Equals, End, Slash, Quote };
    static constexpr std::array<Kind, 256> kKinds = [] {
        std::array<Kind, 256> kinds{};
        for (const char c : {' ', '\t', '\n', '\r', '\f'}) {
            kinds[static_cast<unsigned char>(c)] = Blank;
        }
        kinds['='] = Equals;
        kinds['>'] = End;
        kinds['/'] = Slash;
        kinds['"'] = Quote;
        kinds['\''] = Quote;
        return kinds;
    }();
    auto kind = [&](std::size_t at) { return kKinds[static_cast<unsigned char>(data[at])]; };
    for (;;) {
        while (p < n && (kind(p) == Blank || kind(p) == Slash)) {
            ++p;
        }
        if (p >= n) {
            return n;
        }
        if (kind(p) == End) {
            return p;
        }
        // An attribute's name: colspan, rowspan, style, scope and align are not plain. A
        // name that starts with "=", as one after "name =" does, and a value
        // after blanks are read by the careful reading, which takes blanks
        // around a value's "=" as browsers do.
        if (kind(p) == Equals) {
            return n;
        }
        const std::size_t name = p;
        while (p < n && kind(p) == Name) {
            ++p;
        }
        const std::size_t size = p - name;
        if ((size == 7 || size == 5) && lower(data[name]) != 'c' && lower(data[name]) != 'r' &&
            lower(data[name]) != 's' && lower(data[name]) != 'a') {
            // Neither: class, width and the like.
        } else if ((size == 7 && (equalsLower(std::string_view(data + name, 7), "colspan") ||
                                  equalsLower(std::string_view(data + name, 7), "rowspan"))) ||
                   (size == 5 && (equalsLower(std::string_view(data + name, 5), "style") ||
                                  equalsLower(std::string_view(data + name, 5), "scope") ||
                                  equalsLower(std::string_view(data + name, 5), "align")))) {
            return n;
        }
        if (p >= n || kind(p) != Equals) {
            if (p < n && kind(p) == Quote) {
                return n;  // a quote in a name: the careful reading
            }
            continue;
        }
        ++p;
        if (p < n && kind(p) == Blank) {
            return n;  // the value after blanks: the careful reading
        }
        if (p < n && kind(p) == Quote) {
            const void* close = std::memchr(data + p + 1, data[p], n - p - 1);
            if (close == nullptr) {
                return n;
            }
            p = static_cast<std::size_t>(static_cast<const char*>(close) - data) + 1;
        } else {
            while (p < n && kind(p) != Blank && kind(p) != End) {
                ++p;
            }
        }
    }
}

// The end of a cell's text from `p` on when it is plain (no "&", no white
// space but single blanks between other bytes) and "</td>" or "</th>"
// follows it; `n` otherwise.
std::size_t plainCellTextEnd(const char* data, std::size_t p, std::size_t n) {
    const std::size_t begin = p;
    bool blank = true;  // the byte before is a blank, or there is none
    for (;;) {
        const std::size_t q = nextSpecialByte(data, p, n);
        if (q >= n) {
            return n;
        }
        blank = blank && q == p;
        if (data[q] == '<') {
            if ((q > begin && (blank || data[q - 1] == ' ')) || q + 5 > n || data[q + 1] != '/' ||
                lower(data[q + 2]) != 't' ||
                (lower(data[q + 3]) != 'd' && lower(data[q + 3]) != 'h') || data[q + 4] != '>') {
                return n;
            }
            return q;
        }
        if (data[q] != ' ' || blank) {
            return n;
        }
        blank = true;
        p = q + 1;
    }
}

bool PageReader::plainCells() {
    if (stack_.size() != 1 || untracked_ != 0 || reading_.keepMarkup) {
        return false;
    }
    TableReader& table = *stack_.back();
    if (table.mode() != Mode::Full || !table.inRow() || table.inCell() || table.inCaption() ||
        !table.noneHeld()) {
        return false;
    }
    const std::size_t n = s_.size();
    const char* const data = s_.data();
    bool read = false;
    for (;;) {
        // What stands between cells is read by no one.
        std::size_t p = pos_;
        while (p < n && data[p] != '<') {
            ++p;
        }
        // The row ends and the next one starts: "</tr>", then "<tr" with
        // plain attributes.
        if (p + 5 <= n && data[p] == '<' && data[p + 1] == '/' && lower(data[p + 2]) == 't' &&
            lower(data[p + 3]) == 'r' && data[p + 4] == '>') {
            table.endRow();
            read = true;
            pos_ = p + 5;
            p = pos_;
            while (p < n && data[p] != '<') {
                ++p;
            }
            if (p + 4 > n || data[p] != '<' || lower(data[p + 1]) != 't' ||
                lower(data[p + 2]) != 'r' || !(isSpace(data[p + 3]) || data[p + 3] == '>')) {
                return true;
            }
            const std::size_t rowTagEnd = plainCellTagEnd(data, p + 3, n);
            if (rowTagEnd >= n) {
                return true;
            }
            table.startRow();
            pos_ = rowTagEnd + 1;
            continue;
        }
        // "<td" or "<th" with plain attributes.
        if (p + 4 > n || data[p] != '<' || lower(data[p + 1]) != 't' ||
            (lower(data[p + 2]) != 'd' && lower(data[p + 2]) != 'h') ||
            !(isSpace(data[p + 3]) || data[p + 3] == '>')) {
            return read;
        }
        const std::size_t tagEnd = plainCellTagEnd(data, p + 3, n);
        if (tagEnd >= n) {
            return read;
        }
        const bool header = lower(data[p + 2]) == 'h';
        const std::size_t textEnd = plainCellTextEnd(data, tagEnd + 1, n);
        read = true;
        if (textEnd >= n) {
            // The cell is read on as any other.
            table.placeCell(header, 1, 1, std::nullopt, false);
            pos_ = tagEnd + 1;
            return true;
        }
        table.addPlainCell(header, s_.substr(tagEnd + 1, textEnd - tagEnd - 1));
        pos_ = textEnd + 5;
    }
}

bool PageReader::plainCell() {
    if (stack_.size() != 1 || untracked_ != 0 || reading_.keepMarkup) {
        return false;
    }
    TableReader& table = *stack_.back();
    if (!table.inCell() || table.mode() != Mode::Full || !table.text().collapsing()) {
        return false;
    }
    const std::size_t n = s_.size();
    const char* const data = s_.data();
    std::size_t p = pos_;
    // No blank at either end, none doubled, no other white space, no "&".
    bool blank = true;  // the byte before is a blank, or there is none
    for (;;) {
        const std::size_t q = nextSpecialByte(data, p, n);
        if (q >= n) {
            return false;
        }
        blank = blank && q == p;
        if (data[q] == '<') {
            if (q > pos_ && (blank || data[q - 1] == ' ')) {
                return false;
            }
            p = q;
            break;
        }
        if (data[q] != ' ' || blank) {
            return false;
        }
        blank = true;
        p = q + 1;
    }
    // "</td>" or "</th>", in any letter case.
    if (p + 5 > n || data[p + 1] != '/' || lower(data[p + 2]) != 't' ||
        (lower(data[p + 3]) != 'd' && lower(data[p + 3]) != 'h') || data[p + 4] != '>') {
        return false;
    }
    if (p > pos_) {
        table.text().plainRun(s_.substr(pos_, p - pos_));
    }
    table.endCell();
    pos_ = p + 5;
    return true;
}

// How many table start tags ("<table" then a blank, "/", ">" or the end) a
// run of text holds, in any letter case.
std::size_t tableStartsIn(std::string_view text) {
    constexpr std::string_view kStart = "<table";
    std::size_t count = 0;
    for (std::size_t at = text.find('<'); at != std::string_view::npos;
         at = text.find('<', at + 1)) {
        if (text.size() - at < kStart.size()) {
            break;
        }
        bool same = true;
        for (std::size_t i = 1; i < kStart.size() && same; ++i) {
            same = (text[at + i] | 0x20) == kStart[i];
        }
        const std::size_t after = at + kStart.size();
        const char c = after < text.size() ? text[after] : ' ';
        if (same && (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '/' ||
                     c == '>')) {
            ++count;
        }
    }
    return count;
}

void PageReader::run() {
    const std::size_t n = s_.size();
    const char* const data = s_.data();
    StartTag tag;
    while (!done_ && pos_ < n) {
        // Text runs between tags are short: a plain look before memchr.
        std::size_t at = pos_;
        const std::size_t near = std::min(n, pos_ + 16);
        while (at < near && data[at] != '<') {
            ++at;
        }
        if (at == near && at < n) {
            const void* lt = std::memchr(data + at, '<', n - at);
            at = lt == nullptr ? n : static_cast<std::size_t>(static_cast<const char*>(lt) - data);
        }
        // Text outside every cell is read by no one.
        if (at > pos_ && !stack_.empty() && (stack_.size() > 1 || stack_.back()->text().active())) {
            textRun(s_.substr(pos_, at - pos_));
        } else if (plainCells()) {
            continue;
        }
        if (at >= n) {
            break;
        }
        pos_ = at;
        const char next = at + 1 < n ? s_[at + 1] : '\0';
        if (next == '!' || next == '?') {
            if (s_.substr(at, 4) == "<!--") {
                if (s_.substr(at + 4, 1) == ">") {
                    pos_ = at + 5;
                } else if (s_.substr(at + 4, 2) == "->") {
                    pos_ = at + 6;
                } else {
                    const std::size_t close = s_.find("-->", at + 4);
                    pos_ = close == std::string_view::npos ? n : close + 3;
                }
            } else {
                // A bogus comment, "<![CDATA[" among them outside foreign
                // content: it ends at the first ">", as in a browser.
                const std::size_t close = s_.find('>', at + 2);
                pos_ = close == std::string_view::npos ? n : close + 1;
                if (stack_.empty() && untracked_ == 0) {
                    hiddenTables_ += tableStartsIn(s_.substr(at + 2, pos_ - at - 2));
                }
            }
            continue;
        }
        if (next == '/') {
            if (at + 2 < n && isLetter(s_[at + 2])) {
                const std::size_t p = readName(at + 2);
                const void* gt = std::memchr(data + p, '>', n - p);
                pos_ = gt == nullptr
                           ? n
                           : static_cast<std::size_t>(static_cast<const char*>(gt) - data) + 1;
                endTag(std::string_view(name_, nameSize_), s_.substr(at, pos_ - at));
            } else {
                const std::size_t close = s_.find('>', at + 2);
                pos_ = close == std::string_view::npos ? n : close + 1;
            }
            continue;
        }
        if (!isLetter(next)) {
            textRun("<");
            pos_ = at + 1;
            continue;
        }
        const std::size_t p = readName(at + 1);
        tag.name = std::string_view(name_, nameSize_);
        tag.tag = tagOf(tag.name);
        const std::size_t end = tagEnd(p);
        tag.attributes = s_.substr(p, end - p);
        pos_ = end < n ? end + 1 : n;
        tag.source = s_.substr(at, pos_ - at);
        startTag(tag);
        if (tag.tag == Tag::RawText) {
            pos_ = skipRawText(pos_, tag.name);
        } else if (tag.tag == Tag::Td || tag.tag == Tag::Th) {
            plainCell();
        } else if (tag.tag == Tag::Tr) {
            plainCells();
        }
    }
    while (!done_ && !stack_.empty()) {
        endTable();
    }
}

// The cell text the filler of empty cells reads as, when it reads as any.
std::optional<std::string> fillerText(const HtmlReading& reading) {
    if (reading.emptyFiller.empty()) {
        return std::nullopt;
    }
    HtmlReading plain = reading;
    plain.emptyFiller.clear();
    const std::string page = "<table><tr><td>" + reading.emptyFiller + "</td></tr></table>";
    PageReader reader(page, plain, Selection::One, 0, nullptr);
    reader.run();
    if (!reader.taken || reader.taken->cells.rowCount() == 0 ||
        reader.taken->cells.row(0).empty()) {
        return std::nullopt;
    }
    std::string text(reader.taken->cells.cellText(reader.taken->cells.row(0)[0]));
    if (text.empty()) {
        return std::nullopt;
    }
    return text;
}

std::optional<ImportedTable> readTables(std::string_view page, const HtmlReading& reading,
                                        Selection selection, std::size_t index) {
    const std::optional<std::string> filler = fillerText(reading);
    PageReader reader(page, reading, selection, index, filler ? &*filler : nullptr);
    reader.run();
    return std::move(reader.taken);
}

}  // namespace

std::vector<HtmlTableSummary> ListHtmlTables(std::string_view page, const HtmlReading& reading) {
    const std::optional<std::string> filler = fillerText(reading);
    PageReader reader(page, reading, Selection::All, 0, filler ? &*filler : nullptr);
    reader.run();
    return std::move(reader.summaries);
}

std::optional<ImportedTable> ReadHtmlTable(std::string_view page, std::size_t index,
                                           const HtmlReading& reading) {
    return readTables(page, reading, Selection::One, index);
}

std::optional<ImportedTable> ReadFirstHtmlTable(std::string_view page, const HtmlReading& reading) {
    return readTables(page, reading, Selection::FirstWithCells, 0);
}

std::string HtmlPageText(std::string_view bytes) {
    if (Utf16ByteOrderMark(bytes) || StartsWithByteOrderMark(bytes)) {
        return DecodeRecognisedText(bytes);
    }
    // A <meta charset=...> or <meta http-equiv content="...; charset=..."> is
    // near the start of a page.
    const std::string_view head = bytes.substr(0, 4096);
    for (std::size_t at = findLower(head, "charset"); at != std::string_view::npos;
         at = findLower(head, "charset", at + 1)) {
        std::size_t p = at + 7;
        while (p < head.size() &&
               (isSpace(head[p]) || head[p] == '=' || head[p] == '"' || head[p] == '\'')) {
            ++p;
        }
        const std::string_view name = head.substr(p, 12);
        if (equalsLower(name.substr(0, 12), "windows-1250") ||
            equalsLower(name.substr(0, 6), "cp1250")) {
            return std::string(bytes);
        }
    }
    return ScanUtf8(bytes) == Utf8Scan::Invalid ? std::string(bytes) : Utf8ToText(bytes);
}

bool StartsWithMarkup(std::string_view text) {
    std::size_t p = StartsWithByteOrderMark(text) ? 3 : 0;
    while (p < text.size() && isSpace(text[p])) {
        ++p;
    }
    return p < text.size() && text[p] == '<';
}

}  // namespace kalupa
