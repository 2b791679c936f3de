#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kalupa {

// NUL bytes in a table's input. A browser drops a NUL in a page's text and
// no cell may hold one, so a text or CSV table that holds one is refused,
// naming its line, and a page is read without them.

// The line (from 1) that holds the byte at `offset`: CR LF, a lone CR and a
// lone LF each end one line.
std::size_t LineAt(std::string_view text, std::size_t offset);

// Throws Error (Czech and English) naming the line of the first NUL byte of
// `text`; does nothing when it holds none.
void RefuseNulBytes(std::string_view text);

// `text` without its NUL bytes.
std::string WithoutNulBytes(std::string_view text);

}  // namespace kalupa
