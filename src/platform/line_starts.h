#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kalupa {

// Where the lines of a text start, as ForEachLine (text_lines.h) cuts them,
// and the length of the longest without its line break. Offsets take four
// bytes each in a text below 4 GiB (a million rows' markup has twelve
// million lines), eight beyond.
class LineStarts {
public:
    LineStarts() = default;
    // Finds the lines of `text` on up to `threads` threads: each part of the
    // text counts its lines first, so that the offsets go straight into a
    // vector of their exact number, without growing it or shrinking it
    // afterwards.
    LineStarts(std::string_view text, int threads);

    std::size_t size() const { return narrow_.empty() ? wide_.size() : narrow_.size(); }
    bool empty() const { return size() == 0; }
    std::size_t operator[](std::size_t line) const {
        return narrow_.empty() ? static_cast<std::size_t>(wide_[line]) : narrow_[line];
    }
    // The lines that start at or before `offset`.
    std::size_t countUpTo(std::size_t offset) const;
    std::size_t longest() const { return longest_; }

private:
    template <typename Offset>
    void find(std::string_view text, int threads, std::vector<Offset>& starts);

    std::vector<std::uint32_t> narrow_;
    std::vector<std::uint64_t> wide_;
    std::size_t longest_ = 0;
};

}  // namespace kalupa
