#pragma once

#include <string_view>

namespace kalupa {

// Whether a cell's Windows-1250 text starts, after blanks and tags, with a
// letter written right to left: Hebrew, Arabic, Syriac, Thaana, N'Ko and
// their presentation forms. Windows-1250 has none of them, so they stand in
// the text as numeric character references ("&#1488;", "&#x5D0;").
bool StartsRightToLeft(std::string_view text);

// The same, told at once for a text whose first byte can start no
// reference, tag or blank: most cells.
inline bool MayStartRightToLeft(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    const char first = text[0];
    return (first == '&' || first == '<' || first == ' ' || first == '\t' || first == '\xA0' ||
            first == '\r' || first == '\n') &&
           StartsRightToLeft(text);
}

}  // namespace kalupa
