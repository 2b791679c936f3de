#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace kalupa {

// The lines of a text and their tabs, found side by side in parts of the text
// (LineAlignedParts) for the conversion to cells: a large text takes a thread
// a part.
class LineIndex {
public:
    struct Line {
        std::size_t begin;  // byte offsets in the text, without the line break
        std::size_t end;
        std::size_t tabs;
    };

    // Throws Error("Tabulka je příliš velká.") when the text has `maxLines`
    // lines or more: the line breaks are counted before any line is kept, so
    // that no index of such a text is ever made.
    LineIndex(std::string_view text, int threads, std::size_t maxLines);

    std::size_t lineCount() const { return lineCount_; }
    std::size_t maxTabs() const { return maxTabs_; }
    int parts() const { return static_cast<int>(parts_.size()); }
    // The lines of part `part`, and the number of the first of them (from 0).
    const std::vector<Line>& lines(int part) const {
        return parts_[static_cast<std::size_t>(part)];
    }
    std::size_t firstLine(int part) const { return firstLine_[static_cast<std::size_t>(part)]; }

private:
    std::vector<std::vector<Line>> parts_;
    std::vector<std::size_t> firstLine_;
    std::size_t lineCount_ = 0;
    std::size_t maxTabs_ = 0;
};

}  // namespace kalupa
