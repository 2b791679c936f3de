#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kalupa {

// How a number column writes its numbers: the decimal sign and the grouping
// of thousands of the Czech format (1 234,50) or of the English one
// (1,234.50).
struct NumberFormat {
    bool english = false;
    bool narrowGroups = false;  // Czech thousands by U+202F instead of U+00A0
};

// A cell's text read as a number: an optional currency sign before it, a
// sign, the digits of its whole part, a fraction, and a unit after it.
struct NumberText {
    std::string_view prefix;  // "€", "$", ...; empty for none
    bool spaceAfterPrefix = false;
    bool negative = false;
    std::string whole;  // the digits of the whole part, without grouping
    bool hasFraction = false;
    std::string fraction;     // the digits after the decimal sign
    std::string_view suffix;  // "Kč", "%", "€", ...; empty for none
    bool spaceBeforeSuffix = false;
};

// Reads a Windows-1250 cell text as a number of the format: digits grouped
// by thousands (blanks, no-break spaces as bytes, entities or references,
// and the other format's decimal sign) or not grouped at all, "-" or U+2212
// before them, one decimal sign and its digits, a currency sign before or a
// unit after. Anything else, an empty text among them, is no number.
std::optional<NumberText> ReadNumber(std::string_view text, const NumberFormat& format);

// Appends the number as a number column writes it: U+2212 for the minus,
// the whole part grouped by thousands, the format's decimal sign, and
// no-break spaces between the number and its currency sign or unit. With
// `fractionWidth` 0 or more, the fraction is padded with figure spaces
// (U+2007) to that many digits, a number without a fraction also with a
// punctuation space (U+2008) for its decimal sign, so that the decimal signs
// of a right-aligned column line up. Characters Windows-1250 lacks are
// written as numeric character references.
void AppendNumber(const NumberText& number, const NumberFormat& format, int fractionWidth,
                  std::string& out);

}  // namespace kalupa
