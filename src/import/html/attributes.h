#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "import/html/syntax.h"

namespace kalupa::html_reader {

// One attribute of a start tag, as written.
struct Attribute {
    std::string_view name;
    std::string_view value;
};

// Calls fn(Attribute) for each attribute of `text`, the tag's bytes after its
// name, as a browser reads them: a name may start with "=", blanks may stand
// around a value's "=", a quoted value ends at its quote (">" inside it is
// the value's), an unquoted one at a blank or ">".
template <typename Fn>
void ForEachAttribute(std::string_view text, Fn&& fn) {
    std::size_t p = 0;
    const std::size_t n = text.size();
    for (;;) {
        while (p < n && (IsSpace(text[p]) || text[p] == '/')) {
            ++p;
        }
        if (p >= n || text[p] == '>') {
            return;
        }
        const std::size_t nameBegin = p;
        ++p;  // a name may start with "="
        while (p < n && !IsSpace(text[p]) && text[p] != '/' && text[p] != '>' && text[p] != '=') {
            ++p;
        }
        const std::string_view name = text.substr(nameBegin, p - nameBegin);
        while (p < n && IsSpace(text[p])) {
            ++p;
        }
        std::string_view value;
        if (p < n && text[p] == '=') {
            ++p;
            while (p < n && IsSpace(text[p])) {
                ++p;
            }
            if (p < n && (text[p] == '"' || text[p] == '\'')) {
                const char quote = text[p++];
                const std::size_t end = text.find(quote, p);
                const std::size_t stop = end == std::string_view::npos ? n : end;
                value = text.substr(p, stop - p);
                p = stop == n ? n : stop + 1;
            } else {
                const std::size_t begin = p;
                while (p < n && !IsSpace(text[p]) && text[p] != '>') {
                    ++p;
                }
                value = text.substr(begin, p - begin);
            }
        }
        fn(Attribute{name, value});
    }
}

// A non-negative number as HTML reads it: blanks, an optional "+", digits,
// at most `limit`; `fallback` without digits.
std::uint32_t NumberOf(std::string_view text, std::uint32_t fallback, std::uint32_t limit);

// How white space inside an element is read.
enum class WhiteSpace : std::uint8_t { Collapse, Keep, KeepBreaks };

// The value of the CSS property `property` (in lower case) in a style
// attribute, if any.
std::optional<std::string_view> StyleValue(std::string_view style, std::string_view property);

// The white space rule a style attribute sets, if it sets one.
std::optional<WhiteSpace> WhiteSpaceOf(std::string_view style);

}  // namespace kalupa::html_reader
