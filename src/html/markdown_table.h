#pragma once

#include <string>

namespace kalupa {

class Document;

// Whether a Markdown pipe table can hold the document's table: it cannot
// hold a cell over several columns or rows, so merged cells (with
// mergeCells) and cells joined to the cell above (with rowSpans) need HTML.
bool MarkdownCanHold(const Document& document);

// The document's table as a GitHub-flavoured Markdown pipe table
// (MarkdownCanHold must hold): its first header row as the table's head (an
// empty head when it has none; further header rows are body rows, as
// Markdown has one head row), each column aligned by its alignment code,
// "|" written as "\|" and a line break inside a cell, or the break text the
// readers put there, as <br>. With escapeMarkup, & < > are escaped as the
// HTML markup escapes them. Lines end with a line feed. Windows-1250, as
// every text of the program.
std::string MarkdownTable(const Document& document);

}  // namespace kalupa
