/*
 * Builds the column group markup from the attribute texts kept in the column table.
 * ColumnGroupLines collects one class for each column that isn't folded, through ColumnClass,
 * which has attributeValue pick it out of the text. Equal neighbours are then joined into runs, so
 * the list's order must be the table's column order.
 */
#include "html/column_groups.h"

#include <vector>

#include "document/column_table.h"
#include "html/generator.h"
#include "platform/ascii.h"
#include "platform/str_to_int.h"

namespace kalupa {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The value of the attribute `name` in an attribute text, or nothing.
std::string attributeValue(std::string_view attributes, std::string_view name) {
    // Each round reads one attribute whole, value included, so that a name inside another's quoted
    // value can't match: in title="class=a" class=b, asking for class gives b.
    std::size_t i = 0;
    while (i < attributes.size()) {
        while (i < attributes.size() && isBlank(attributes[i])) {
            ++i;
        }
        const std::size_t nameStart = i;
        while (i < attributes.size() && !isBlank(attributes[i]) && attributes[i] != '=') {
            ++i;
        }
        const std::string_view found = attributes.substr(nameStart, i - nameStart);
        while (i < attributes.size() && isBlank(attributes[i])) {
            ++i;
        }
        if (i >= attributes.size() || attributes[i] != '=') {
            // Nothing is returned here even if the name fits, so a later attribute of that name
            // with a value is still found.
            continue;  // an attribute without a value
        }
        ++i;
        while (i < attributes.size() && isBlank(attributes[i])) {
            ++i;
        }
        std::string value;
        if (i < attributes.size() && (attributes[i] == '"' || attributes[i] == '\'')) {
            const char quote = attributes[i++];
            const std::size_t end = attributes.find(quote, i);
            // An unclosed quote takes the rest of the text. The index then ends one past the size,
            // which the loop condition and the bounds checks allow for.
            const std::size_t stop = end == std::string_view::npos ? attributes.size() : end;
            value = attributes.substr(i, stop - i);
            i = stop + 1;
        } else {
            const std::size_t start = i;
            while (i < attributes.size() && !isBlank(attributes[i])) {
                ++i;
            }
            value = attributes.substr(start, i - start);
        }
        // The first match wins, even with an empty value.
        if (EqualsIgnoringAsciiCase(found, name)) {
            return value;
        }
    }
    return {};
}

}  // namespace

std::string ColumnClass(const CellGrid& columnTable, int dataColumn) {
    if (dataColumn >= columnTable.writtenRowCount()) {
        return {};
    }
    const std::string_view attributes = ColumnOverride(columnTable, kColTD1, dataColumn, {});
    // A single-quoted or bare value may itself hold double quotes: class='a"b' comes out as ab.
    std::string value = attributeValue(attributes, "class");
    // Written between double quotes: one there would end the value.
    std::erase(value, '"');
    return value;
}

std::string ColumnGroupLines(const Settings& s, const TableFrame& frame,
                             const CellGrid& columnTable, int columns,
                             const FoldedColumns* folded) {
    // The classes of the table's columns, in order.
    std::vector<std::string> classes;
    for (int col = 1; col <= columns; ++col) {
        // Skipping folded columns makes the ones around them neighbours: class x, a folded column
        // and x again give one run of two.
        if (folded == nullptr || !folded->folded(col)) {
            classes.push_back(ColumnClass(columnTable, col));
        }
    }
    // Also reached when all columns are folded, so that no empty group is written.
    if (classes.empty()) {
        return {};
    }
    std::string out = frame.line(frame.unit, TagCase(s, "<colgroup>"));
    // Only the tag name goes through TagCase; the class value is appended later and keeps its
    // case.
    const std::string colTag = TagCase(s, "<col");
    const std::string colIndent = frame.unit + frame.unit;
    for (std::size_t first = 0; first < classes.size();) {
        std::size_t last = first;
        // Classes a, a, b give a run from 0 to 1, written with span 2, then b alone without a
        // span. Columns without a class form runs too.
        while (last + 1 < classes.size() && classes[last + 1] == classes[first]) {
            ++last;
        }
        std::string col = colTag;
        if (!classes[first].empty()) {
            col += " class=\"" + classes[first] + "\"";
        }
        if (last > first) {
            col += " span=\"" + IntToStr(static_cast<long long>(last - first) + 1) + "\"";
        }
        col += '>';
        out += frame.line(colIndent, col);
        first = last + 1;
    }
    out += frame.line(frame.unit, TagCase(s, "</colgroup>"));
    return out;
}

}  // namespace kalupa
