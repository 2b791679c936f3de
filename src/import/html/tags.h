#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kalupa::html_reader {

// The kind of an element, as far as reading tables is concerned.
enum class Tag : std::uint8_t {
    Other,
    Table,
    Caption,
    Thead,
    Tbody,
    Tfoot,
    Tr,
    Td,
    Th,
    Col,  // col and colgroup: nothing of a cell
    Br,
    Pre,      // pre, listing: white space kept
    Block,    // an element that starts and ends a line of text
    Void,     // an element without content or end tag
    RawText,  // script, style and the like: their content is no markup
};
constexpr std::size_t kTagKinds = static_cast<std::size_t>(Tag::RawText) + 1;

// The bytes of a tag's name that tell it from others.
constexpr std::size_t kMaxName = 24;

// The kind of an element by its name in lower case (tag_list.h); Other for
// a name not listed.
Tag TagOf(std::string_view lowerName);

}  // namespace kalupa::html_reader
