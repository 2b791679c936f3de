#pragma once

// The bytes HTML's tokenizer tells apart in tags and text: its white space
// and the letters and digits of names.
namespace kalupa::html_reader {

constexpr bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

constexpr bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

constexpr bool IsAlnum(char c) {
    return IsLetter(c) || (c >= '0' && c <= '9');
}

}  // namespace kalupa::html_reader
