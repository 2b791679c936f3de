#pragma once

#include <string>

#include "document/document.h"
#include "import/csv_table.h"
#include "import/html_table.h"
#include "import/imported_table.h"

namespace kalupa {

// How the settings read a table of an HTML page: tags kept or dropped, the
// cell break, & < > decoded when the markup escapes them anyway, and the
// filler of empty cells read as an empty cell.
HtmlReading HtmlReadingOf(const Settings& settings);
// How they read a CSV file. Throws Error (kMsgBadSeparator) for a separator
// setting that names no separator.
CsvReading CsvReadingOf(const Settings& settings);

// What a table says of itself, into the settings: "Slučovat buňky" on when
// cells span columns, "Slučovat svisle" on when they span rows; and for this
// table only (Document::setTextFromTable), after what an earlier table
// brought is forgotten: the header rows, footer rows and header columns when
// it names them, its caption when it has one. A cell that spans from the
// head into the rows below is cut where the head ends.
void ApplyTableSettings(Document& document, ImportedTable& table);

// The table's cells and settings into the document.
void TakeTable(Document& document, ImportedTable table);

// The table as the window's input text, which "Konverze do buněk" cuts into
// the same cells: a row a line (LF), cells between tabs. With spreadsheet
// cells, a cell that holds a tab or a line break or starts with a quote is
// quoted; without them, such a tab or line break becomes a blank.
std::string TableInputText(const CellRows& cells, const Settings& settings);

}  // namespace kalupa
