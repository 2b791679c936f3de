#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kalupa {

// Calls fn(begin, end) for each line of `text`, byte offsets without the line
// break. CR LF, a lone CR and a lone LF each end one line; a line break at the
// very end starts no further line, so an empty text has no lines.
template <typename Fn>
void ForEachLine(std::string_view text, Fn&& fn) {
    const std::size_t size = text.size();
    const char* data = text.data();
    std::size_t begin = 0;
    std::size_t i = 0;
    while (i < size) {
        const char c = data[i];
        if (c == '\n' || c == '\r') {
            fn(begin, i);
            i += (c == '\r' && i + 1 < size && data[i + 1] == '\n') ? 2 : 1;
            begin = i;
        } else {
            ++i;
        }
    }
    if (begin < size) {
        fn(begin, size);
    }
}

// The text with every CR LF, lone CR and lone LF turned into one CR LF.
std::string NormalizeLineBreaks(std::string_view text);

}  // namespace kalupa
