#include "html/number_cell.h"

#include <array>

#include "platform/ascii.h"

namespace kalupa {
namespace {

constexpr char kNoBreakSpace = '\xA0';  // U+00A0 in Windows-1250
constexpr std::string_view kNarrowNoBreakSpace = "&#8239;";
constexpr std::string_view kMinus = "&#8722;";
constexpr std::string_view kFigureSpace = "&#8199;";
constexpr std::string_view kPunctuationSpace = "&#8200;";

// The forms a blank between digits or beside a unit is written in.
constexpr std::array<std::string_view, 8> kBlanks = {" ",      "\xA0",    "&nbsp;",   "&#160;",
                                                     "&#xa0;", "&#8239;", "&#x202f;", "&#8201;"};
// The forms of a minus sign.
constexpr std::array<std::string_view, 4> kMinuses = {"-", "&#8722;", "&#x2212;", "&minus;"};
// Currency signs written before a number.
constexpr std::array<std::string_view, 7> kPrefixes = {"\x80",   "&euro;",  "&#8364;", "$",
                                                       "&#163;", "&pound;", "US$"};
// Units written after a number; the longer of two that start alike first.
constexpr std::array<std::string_view, 11> kSuffixes = {
    "K\xE8", "%", "\x89", "\x80", "&euro;", "&#8364;", "EUR", "CZK", "USD", "&#163;", "$"};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The length of the form of `forms` that `text` starts with, 0 for none.
template <std::size_t N>
std::size_t startsWithAny(std::string_view text, const std::array<std::string_view, N>& forms) {
    for (const std::string_view form : forms) {
        if (StartsWithIgnoringAsciiCase(text, form)) {
            return form.size();
        }
    }
    return 0;
}

// The length of the blank `text` starts with, 0 for none; most texts are
// told by their first byte.
std::size_t blankLength(std::string_view text) {
    if (text.empty() || (text[0] != ' ' && text[0] != '\xA0' && text[0] != '&')) {
        return 0;
    }
    return text[0] == '&' ? startsWithAny(text, kBlanks) : 1;
}

// Skips the blanks at the start of `text`; says whether there were any.
bool skipBlanks(std::string_view& text) {
    bool any = false;
    while (const std::size_t n = blankLength(text)) {
        text.remove_prefix(n);
        any = true;
    }
    return any;
}

std::size_t digitRun(std::string_view text) {
    std::size_t n = 0;
    while (n < text.size() && isDigit(text[n])) {
        ++n;
    }
    return n;
}

void trimBlanks(std::string_view& text) {
    skipBlanks(text);
    // At the end a blank ends with its byte or, as an entity, with ";".
    while (!text.empty() && (text.back() == ' ' || text.back() == '\xA0' || text.back() == ';')) {
        bool trimmed = false;
        for (const std::string_view form : kBlanks) {
            if (text.size() >= form.size() &&
                EqualsIgnoringAsciiCase(text.substr(text.size() - form.size()), form)) {
                text.remove_suffix(form.size());
                trimmed = true;
            }
        }
        if (!trimmed) {
            return;
        }
    }
}

}  // namespace

std::optional<NumberText> ReadNumber(std::string_view text, const NumberFormat& format) {
    trimBlanks(text);
    NumberText number;
    if (const std::size_t n =
            text.empty() || isDigit(text[0]) ? 0 : startsWithAny(text, kPrefixes)) {
        number.prefix = text.substr(0, n);
        text.remove_prefix(n);
        number.spaceAfterPrefix = skipBlanks(text);
    }
    if (const std::size_t n =
            text.empty() || isDigit(text[0]) ? 0 : startsWithAny(text, kMinuses)) {
        number.negative = true;
        text.remove_prefix(n);
    }
    const char decimalSign = format.english ? '.' : ',';
    const char groupSign = format.english ? ',' : '.';

    std::size_t run = digitRun(text);
    if (run == 0) {
        return std::nullopt;
    }
    number.whole.assign(text.substr(0, run));
    text.remove_prefix(run);
    // Groups of three digits after a first group of one to three, all
    // separated alike: by blanks or by the other format's decimal sign.
    bool groupedByBlanks = false;
    bool groupedBySign = false;
    for (;;) {
        std::string_view rest = text;
        bool bySign = false;
        if (!rest.empty() && rest.front() == groupSign) {
            rest.remove_prefix(1);
            bySign = true;
        } else if (const std::size_t n = blankLength(rest)) {
            rest.remove_prefix(n);
        } else {
            break;
        }
        const std::size_t group = digitRun(rest);
        if (group == 0 && !bySign) {
            break;  // a blank before a unit
        }
        if (group != 3 || (bySign ? groupedByBlanks : groupedBySign) ||
            (!groupedByBlanks && !groupedBySign && number.whole.size() > 3)) {
            return std::nullopt;
        }
        (bySign ? groupedBySign : groupedByBlanks) = true;
        number.whole.append(rest.substr(0, 3));
        text = rest.substr(3);
    }
    if (!text.empty() && text.front() == decimalSign) {
        run = digitRun(text.substr(1));
        if (run == 0) {
            return std::nullopt;
        }
        number.hasFraction = true;
        number.fraction.assign(text.substr(1, run));
        text.remove_prefix(1 + run);
    }
    if (!text.empty()) {
        std::string_view rest = text;
        const bool blank = skipBlanks(rest);
        const std::size_t n = number.prefix.empty() ? startsWithAny(rest, kSuffixes) : 0;
        if (n == 0 || n != rest.size()) {
            return std::nullopt;
        }
        number.suffix = rest;
        number.spaceBeforeSuffix = blank;
    }
    return number;
}

void AppendNumber(const NumberText& number, const NumberFormat& format, int fractionWidth,
                  std::string& out) {
    if (number.negative) {
        out += kMinus;
    }
    if (!number.prefix.empty()) {
        out += number.prefix;
        if (number.spaceAfterPrefix) {
            out += kNoBreakSpace;
        }
    }
    const std::string& whole = number.whole;
    const std::size_t digits = whole.size();
    for (std::size_t i = 0; i < digits; ++i) {
        if (i > 0 && digits >= 4 && (digits - i) % 3 == 0) {
            if (format.english) {
                out += ',';
            } else if (format.narrowGroups) {
                out += kNarrowNoBreakSpace;
            } else {
                out += kNoBreakSpace;
            }
        }
        out += whole[i];
    }
    const int width = static_cast<int>(number.fraction.size());
    if (number.hasFraction) {
        out += format.english ? '.' : ',';
        out += number.fraction;
    } else if (fractionWidth > 0) {
        out += kPunctuationSpace;
    }
    for (int i = width; i < fractionWidth; ++i) {
        out += kFigureSpace;
    }
    if (!number.suffix.empty()) {
        if (number.spaceBeforeSuffix) {
            out += kNoBreakSpace;
        }
        out += number.suffix;
    }
}

}  // namespace kalupa
