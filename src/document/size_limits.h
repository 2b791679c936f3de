#pragma once

#include <cstddef>
#include <cstdint>

#include "cells/cell_table.h"

// How large a document's conversion may grow, and so how much input is worth
// reading at all: the converter's files and streams and the window's
// clipboard are refused past kMaxInputBytes before a table is made of them.
namespace kalupa {

// The largest markup a run may produce: 1 GiB. The window holds the markup,
// its line index and, while copying, a Unicode copy twice its size; beyond
// this a run would cost gigabytes before anyone could use its output.
inline constexpr std::uint64_t kMaxOutputBytes = std::uint64_t{1} << 30;

// The largest input whose markup can stay within kMaxOutputBytes: every byte
// of a cell's text reaches the markup, and each cell and line costs more
// markup than its separator, except a merged "~" cell with its tab. The
// converter refuses a larger file or stream, the window a larger clipboard.
inline constexpr std::size_t kMaxInputBytes = kMaxOutputBytes + 2 * kMaxConvertedCells;

}  // namespace kalupa
