#pragma once

#include <string_view>

namespace kalupa {

// A column's alignment. The values are the codes the alignment strings, the
// converter's --align and the column headers' arrows are made of.
enum class Align : char { Left = 'L', Centre = 'S', Right = 'P' };

inline constexpr char CodeOf(Align align) {
    return static_cast<char>(align);
}

// The alignment of a code; any code but "S" and "P" reads as left.
inline constexpr Align AlignOf(char code) {
    return code == 'S' ? Align::Centre : code == 'P' ? Align::Right : Align::Left;
}

// 0 left, 1 centre, 2 right: the index of the alignment in the settings'
// triples of texts.
inline constexpr int IndexOf(Align align) {
    return align == Align::Centre ? 1 : align == Align::Right ? 2 : 0;
}

}  // namespace kalupa
