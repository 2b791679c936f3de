#pragma once

#include <string_view>

namespace kalupa {

// A column's alignment. The values are the codes the alignment strings, the
// converter's --align and the column headers' arrows are made of. A number
// column ("Č", byte 0xC8 in Windows-1250) is right-aligned and writes the
// cells that read as numbers in the chosen number format.
enum class Align : char { Left = 'L', Centre = 'S', Right = 'P', Number = '\xC8' };

inline constexpr char CodeOf(Align align) {
    return static_cast<char>(align);
}

// The alignment of a code; any code but "S", "P" and "Č" reads as left.
inline constexpr Align AlignOf(char code) {
    return code == 'S'      ? Align::Centre
           : code == 'P'    ? Align::Right
           : code == '\xC8' ? Align::Number
                            : Align::Left;
}

// 0 left, 1 centre, 2 right: the index of the alignment in the settings'
// triples of texts. A number column takes the right one.
inline constexpr int IndexOf(Align align) {
    return align == Align::Centre ? 1 : (align == Align::Right || align == Align::Number) ? 2 : 0;
}

// Whether a column's code makes it a number column.
inline constexpr bool IsNumberCode(char code) {
    return code == CodeOf(Align::Number);
}

}  // namespace kalupa
