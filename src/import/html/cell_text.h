#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "import/html/attributes.h"
#include "import/html/tags.h"
#include "import/html_table.h"

namespace kalupa::html_reader {

// Elements inside a cell whose white space rule is followed.
constexpr std::size_t kMaxElements = 64;

// The text of one cell or caption as it is read: white space collapsed or
// kept, references decoded, line breaks as the break text, blanks and breaks
// at its start and end dropped. Written into a text block from where the
// block ends when it starts.
class CellText {
public:
    explicit CellText(const HtmlReading& reading) : reading_(reading) {}

    // `cap`: the bytes of text kept, the rest is not read.
    void start(std::string* out, WhiteSpace rule, std::size_t cap = SIZE_MAX);
    bool active() const { return out_ != nullptr; }
    std::size_t begin() const { return begin_; }
    // Ends the text; what it wrote stays in the block.
    void finish() { out_ = nullptr; }

    // Text between tags, as written.
    void text(std::string_view text);
    bool full() const { return out_->size() - begin_ >= cap_; }
    void lineBreak() { ++pendingBreaks_; }
    // The end or start of a block of text: a line break unless one is there.
    void blockBoundary() { softBreak_ = true; }
    void space() { pendingSpace_ = true; }
    // A tag inside the cell, kept as written when markup is kept.
    void tag(std::string_view source);
    // An element starts inside the cell, with the white space rule its style
    // sets, if it sets one.
    void elementStarted(std::string_view name, std::optional<WhiteSpace> rule);
    void elementEnded(std::string_view name);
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

private:
    WhiteSpace rule() const { return elements_.empty() ? cellRule_ : elements_.back().rule; }
    // Writes the blank or the breaks that wait for the next text, if text
    // came before them.
    void flushPending();
    void character(char32_t codePoint, std::string_view source);

    const HtmlReading& reading_;
    std::string* out_ = nullptr;
    std::size_t begin_ = 0;
    std::size_t cap_ = SIZE_MAX;
    bool plainText_ = false;
    WhiteSpace cellRule_ = WhiteSpace::Collapse;
    // An element open inside the cell: its name (as the tokenizer gives it,
    // at most kMaxName bytes) in place, and its white space rule.
    struct Element {
        std::array<char, kMaxName> name;
        std::uint8_t size;
        WhiteSpace rule;
        std::string_view nameView() const { return std::string_view(name.data(), size); }
    };
    std::vector<Element> elements_;
    bool pendingSpace_ = false;
    int pendingBreaks_ = 0;
    bool softBreak_ = false;
    bool hasContent_ = false;
};

}  // namespace kalupa::html_reader
