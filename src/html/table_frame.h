#pragma once

#include <string>
#include <string_view>

#include "document/settings.h"

namespace kalupa {

// The indent unit of the markup's lines: a tab, some blanks, or nothing when
// indenting is off. A count that is no whole number throws EConvertError, so
// read it before the output is touched; a negative one gives no blanks.
std::string IndentUnitOf(const Settings& s);

// The fixed lines and indents of one run's markup: the frame around the rows
// and the rows' own tags, each line with its indent and line break, as every
// renderer of the table writes them.
struct TableFrame {
    TableFrame(const Settings& s, std::string indentUnit);

    // Every line ends with CR LF, except in the one-line mode, where the lines
    // are joined with nothing between them.
    std::string line(std::string_view indent, std::string_view text) const;

    std::string lineBreak;
    std::string unit;        // I
    std::string rowIndent;   // S + I
    std::string cellIndent;  // S + I + I
    std::string centerOpen, tableOpen, captionLine, headOpen, headClose, bodyOpen, bodyClose;
    std::string footOpen, footClose;
    std::string rowOpen[4];
    std::string rowClose, tableClose, centerClose;
};

}  // namespace kalupa
