/*
 * Reads numbers and CSS values from the text of HTML attributes. WhiteSpaceOf asks StyleValue for
 * one property and maps its value to a white space rule; NumberOf works on its own. The views
 * StyleValue returns point into the style text passed in and last no longer than it does.
 */
#include "import/html/attributes.h"

#include <algorithm>

#include "platform/ascii.h"

namespace kalupa::html_reader {

std::uint32_t NumberOf(std::string_view text, std::uint32_t fallback, std::uint32_t limit) {
    std::size_t p = 0;
    while (p < text.size() && IsSpace(text[p])) {
        ++p;
    }
    if (p < text.size() && text[p] == '+') {
        ++p;
    }
    if (p >= text.size() || text[p] < '0' || text[p] > '9') {
        return fallback;
    }
    std::uint64_t value = 0;
    for (; p < text.size() && text[p] >= '0' && text[p] <= '9'; ++p) {
        // Capping at each digit keeps the product far from overflow however many digits follow:
        // with a limit of 1000, "12345" goes 1, 12, 123, 1000, 1000.
        value = std::min<std::uint64_t>(value * 10 + static_cast<unsigned>(text[p] - '0'), limit);
    }
    return static_cast<std::uint32_t>(value);
}

std::optional<std::string_view> StyleValue(std::string_view style, std::string_view property) {
    for (std::size_t at = FindIgnoringAsciiCase(style, property); at != std::string_view::npos;
         at = FindIgnoringAsciiCase(style, property, at + 1)) {
        // Skips a match that is the tail of a longer name, as "color" is in "background-color".
        if (at > 0 && (IsAlnum(style[at - 1]) || style[at - 1] == '-')) {
            continue;
        }
        std::size_t p = at + property.size();
        while (p < style.size() && IsSpace(style[p])) {
            ++p;
        }
        if (p >= style.size() || style[p] != ':') {
            continue;
        }
        ++p;
        while (p < style.size() && IsSpace(style[p])) {
            ++p;
        }
        std::size_t end = p;
        while (end < style.size() && style[end] != ';' && style[end] != '"' && style[end] != '\'') {
            ++end;
        }
        while (end > p && IsSpace(style[end - 1])) {
            --end;
        }
        return style.substr(p, end - p);
    }
    return std::nullopt;
}

std::optional<WhiteSpace> WhiteSpaceOf(std::string_view style) {
    const std::optional<std::string_view> value = StyleValue(style, "white-space");
    if (!value) {
        return std::nullopt;
    }
    if (EqualsIgnoringAsciiCase(*value, "pre") || EqualsIgnoringAsciiCase(*value, "pre-wrap") ||
        EqualsIgnoringAsciiCase(*value, "break-spaces")) {
        return WhiteSpace::Keep;
    }
    if (EqualsIgnoringAsciiCase(*value, "pre-line")) {
        return WhiteSpace::KeepBreaks;
    }
    // Any other value, even an empty one, sets Collapse; only a missing property gives none.
    return WhiteSpace::Collapse;
}

}  // namespace kalupa::html_reader
