/*
 * Builds a table's fixed lines up front, so that they need no rebuilding for each row.
 * IndentUnitOf turns the settings into one indent step; the TableFrame constructor derives the row
 * and cell indents from such a step, then passes each tag through line(), which adds the indent
 * and the line break.
 */
#include "html/table_frame.h"

#include <algorithm>
#include <utility>

#include "html/escape_markup.h"
#include "html/generator.h"
#include "platform/str_to_int.h"

namespace kalupa {

std::string IndentUnitOf(const Settings& s) {
    if (!s.indent) {
        return {};
    }
    // The count is read with either unit.
    const int spaces = s.indentSpaces.empty() ? 2 : StrToInt(s.indentSpaces);
    if (s.indentUnit == IndentUnit::Tab) {
        return "\t";
    }
    return std::string(static_cast<std::size_t>(std::max(spaces, 0)), ' ');
}

// The initialisers run in the order the struct declares the members, and rowIndent and cellIndent
// read those before them, so that order must stay. With a unit of two blanks and headAndBody on,
// rowIndent is four blanks and cellIndent six; with it off, two and four.
TableFrame::TableFrame(const Settings& s, std::string indentUnit)
    : lineBreak(s.allOnOneLine ? "" : "\r\n"),
      unit(std::move(indentUnit)),
      rowIndent((s.headAndBody ? unit : std::string()) + unit),
      cellIndent(rowIndent + unit) {
    auto tag = [&s](std::string_view text) { return TagCase(s, text); };
    centerOpen = line({}, tag("<center>"));
    tableOpen = line({}, tag("<table" + SpacedAttributes(s.tableAttributes) + ">"));
    // The caption's text is shown to the reader and keeps its letters; with
    // escaping on, its & < > show as they are, as in the cells.
    if (!s.caption.empty()) {
        std::string caption;
        if (s.escapeMarkup) {
            AppendEscapedMarkup(s.caption, {}, caption);
        } else {
            caption = s.caption;
        }
        captionLine = line(unit, tag("<caption>") + caption + tag("</caption>"));
    }
    headOpen = line(unit, tag("<thead>"));
    headClose = line(unit, tag("</thead>"));
    bodyOpen = line(unit, tag("<tbody>"));
    bodyClose = line(unit, tag("</tbody>"));
    footOpen = line(unit, tag("<tfoot>"));
    footClose = line(unit, tag("</tfoot>"));
    // The position here is the index into rowOpen: 0 header, 1 and 2 the two styles, 3 the last
    // row.
    const std::string* rowAttributes[4] = {&s.headerRowAttributes, &s.style1RowAttributes,
                                           &s.style2RowAttributes, &s.lastRowAttributes};
    for (int kind = 0; kind < 4; ++kind) {
        rowOpen[kind] = line(rowIndent, tag("<tr" + SpacedAttributes(*rowAttributes[kind]) + ">"));
    }
    rowClose = line(rowIndent, tag("</tr>"));
    tableClose = line({}, tag("</table>"));
    centerClose = line({}, tag("</center>"));
}

std::string TableFrame::line(std::string_view indent, std::string_view text) const {
    std::string out;
    out.reserve(indent.size() + text.size() + lineBreak.size());
    out += indent;
    out += text;
    out += lineBreak;
    return out;
}

}  // namespace kalupa
