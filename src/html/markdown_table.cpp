/*
 * Turns the document's table into pipe table text: a head row, the alignment row that the syntax
 * demands, then the body rows. Rows go through one lambda, which calls appendCell for each column.
 * MarkdownCanHold is a separate scan to run beforehand, as MarkdownTable doesn't look for merge
 * markers itself.
 */
#include "html/markdown_table.h"

#include <algorithm>
#include <optional>

#include "cells/alignment.h"
#include "document/document.h"
#include "html/escape_markup.h"
#include "platform/str_to_int.h"

namespace kalupa {
namespace {

// The cell as one line of a pipe table.
void appendCell(const Document& document, std::string_view text, std::string& out) {
    const Settings& s = document.settings();
    // Escaped, a cell's line breaks are line feeds until the break text is
    // put in, as the HTML markup does.
    std::string cell;
    if (s.escapeMarkup) {
        AppendEscapedMarkup(text, s.cellBreak, cell);
    } else {
        cell.assign(text);
    }
    out += ' ';
    for (std::size_t i = 0; i < cell.size(); ++i) {
        const char c = cell[i];
        // A bare "|" would end the cell, so a|b is written as a\|b.
        if (c == '|') {
            out += "\\|";
        } else if (c == '\r' || c == '\n') {
            // A carriage return with its line feed is one break, not two; either of them alone is
            // a break as well.
            if (c == '\r' && i + 1 < cell.size() && cell[i + 1] == '\n') {
                ++i;
            }
            out += "<br>";
        } else {
            out += c;
        }
    }
    out += " |";
}

// A text that isn't a number counts as one header row, and a negative number as none: "abc" gives
// 1, "-2" gives 0.
int headerRowsOf(const Document& document) {
    const std::optional<int> n = TryStrToInt(document.headerRowsText());
    return n ? std::max(*n, 0) : 1;
}

}  // namespace

bool MarkdownCanHold(const Document& document) {
    const Settings& s = document.settings();
    if (!s.mergeCells && !s.rowSpans) {
        return true;
    }
    for (int row = 1; row <= document.rowCount(); ++row) {
        for (int col = 1; col <= document.columnCount(); ++col) {
            const std::string_view text = document.cellText(col, row);
            if ((s.mergeCells && text == "~") || (s.rowSpans && text == "^")) {
                return false;
            }
        }
    }
    return true;
}

std::string MarkdownTable(const Document& document) {
    const int rows = document.rowCount();
    // At least one column, so that a document without columns still gets a head cell and an
    // alignment cell.
    const int columns = std::max(document.columnCount(), 1);
    const bool head = headerRowsOf(document) > 0 && rows > 0;
    std::string out;
    auto appendRow = [&](int row) {
        out += '|';
        for (int col = 1; col <= columns; ++col) {
            // Row 0 stands for the empty head and never reaches cellText.
            appendCell(document, row > 0 ? document.cellText(col, row) : std::string_view(), out);
        }
        out += '\n';
    };
    appendRow(head ? 1 : 0);
    out += '|';
    for (int col = 1; col <= columns; ++col) {
        switch (document.alignment(col)) {
            case Align::Left:
                out += " :-- |";
                break;
            case Align::Centre:
                out += " :-: |";
                break;
            case Align::Right:
            case Align::Number:
                out += " --: |";
                break;
        }
    }
    out += '\n';
    for (int row = head ? 2 : 1; row <= rows; ++row) {
        appendRow(row);
    }
    return out;
}

}  // namespace kalupa
