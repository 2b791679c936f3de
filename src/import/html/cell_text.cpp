/*
 * Appends one cell's text to a shared block, holding line breaks and collapsed blanks back until
 * something follows them. start() sets the block and clears the state, and has to come first,
 * since text() and tag() write through out_. Both call flushPending() before they write, which
 * settles what waited; finish() writes nothing, so what still waits at the end is dropped.
 * elementStarted() and elementEnded() keep a stack whose top gives text() its white space rule.
 * text() hands a decoded reference to character(), which hands white space back to text().
 */
#include "import/html/cell_text.h"

#include <algorithm>

#include "cells/spreadsheet_cells.h"
#include "import/html/character_references.h"
#include "import/html/syntax.h"
#include "platform/cp1250.h"
#include "platform/error.h"
#include "platform/text_encoding.h"

namespace kalupa::html_reader {

void CellText::start(std::string* out, WhiteSpace rule, std::size_t cap) {
    out_ = out;
    // The block may already hold other text, so the cap counts from here.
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

void CellText::flushPending() {
    if (hasContent_) {
        // Counted breaks win over a soft one, and any break over a blank: two line breaks and a
        // block boundary give 2 breaks, not 3, and no blank.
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

void CellText::elementStarted(std::string_view name, std::optional<WhiteSpace> rule) {
    if (elements_.size() < kMaxElements) {
        Element& element = elements_.emplace_back();
        element.size = static_cast<std::uint8_t>(std::min(name.size(), kMaxName));
        std::copy_n(name.data(), element.size, element.name.data());
        // The new element is already on the stack, so its parent is at size - 2; without a rule of
        // its own it takes the parent's, or the cell's when it is the outermost.
        element.rule =
            rule.value_or(elements_.size() > 1 ? elements_[elements_.size() - 2].rule : cellRule_);
    }
}

void CellText::elementEnded(std::string_view name) {
    // Ending an element also ends those left open inside it: with b, i and u open, "</i>" leaves
    // only b. A name not on the stack changes nothing.
    for (std::size_t i = elements_.size(); i-- > 0;) {
        if (elements_[i].nameView() == name) {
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
    // A negative value marks a character cp1250 has no byte for, such as U+2192; it goes out as a
    // reference again instead of being lost.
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
        while (run < n && !IsSpace(text[run]) && text[run] != '&') {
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
            const std::optional<Reference> reference = ReadReference(text, p);
            // An ordinary "&" is written alone, and the letters after it go out as the next run.
            if (!reference) {
                flushPending();
                out_->push_back('&');
                ++p;
                continue;
            }
            character(reference->character, text.substr(p, reference->end - p));
            p = reference->end;
            continue;
        }
        // White space.
        const bool lineEnd = c == '\n' || (c == '\r' && (p + 1 == n || text[p + 1] != '\n'));
        // A "\r\n" pair counts once, at its "\n". Under KeepBreaks "a \n b" leaves one break and a
        // blank waiting, and flushPending() then drops the blank.
        switch (rule()) {
            case WhiteSpace::Collapse:
                pendingSpace_ = true;
                break;
            case WhiteSpace::KeepBreaks:
                if (lineEnd) {
                    ++pendingBreaks_;
                } else if (c != '\r') {
                    pendingSpace_ = true;
                }
                break;
            case WhiteSpace::Keep:
                if (lineEnd) {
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

}  // namespace kalupa::html_reader
