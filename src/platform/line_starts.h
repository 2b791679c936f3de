#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace kalupa {

// Where the lines of a text start, as ForEachLine (text_lines.h) cuts them,
// and the length of the longest without its line break.
struct LineStarts {
    std::vector<std::size_t> starts;
    std::size_t longest = 0;
};

// Finds the lines of `text` on up to `threads` threads: each part of the text
// counts its lines first, so that the offsets go straight into a vector of
// their exact number, without growing it or shrinking it afterwards.
LineStarts FindLineStarts(std::string_view text, int threads);

}  // namespace kalupa
