#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace kalupa::html_reader {

// A character reference read from a text.
struct Reference {
    char32_t character;
    std::size_t end;  // past its ";", or past its name or digits without one
};

// The reference that starts at text[at] (an "&"): a numeric one ("&#8594;",
// "&#x2192;") or one of a known name ("&nbsp;"), its ";" optional; none for
// an ordinary "&".
std::optional<Reference> ReadReference(std::string_view text, std::size_t at);

}  // namespace kalupa::html_reader
