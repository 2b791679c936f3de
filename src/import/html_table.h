#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "import/imported_table.h"

namespace kalupa {

// How the cells of an HTML table become the program's cell texts.
struct HtmlReading {
    // Tags inside a cell are kept as they are written; else they are dropped
    // and only their text is kept.
    bool keepMarkup = false;
    // The cell texts are plain text, whose & < > the markup escapes: &amp;
    // &lt; &gt; (and their numeric forms) become those characters. Else a
    // cell text is markup, and they stay as they are written. The caption is
    // read as the cells are: the markup escapes it with them.
    bool plainText = false;
    // What a line break inside a cell becomes: <br>, a paragraph's end, a
    // line feed where white space is preserved.
    std::string cellBreak = "<br>";
    // The filler of empty cells as markup ("&nbsp;"); a cell that reads as it
    // does is read as empty. Empty for none.
    std::string emptyFiller;
    // Rows of plain cells (one column and one row each, no style or
    // alignment, a text without references or white space to collapse) are
    // read by a quicker way; Careful reads every cell token by token. Both
    // give the same tables: the tests and the fuzzer compare them.
    enum class PlainCells : std::uint8_t { Quick, Careful };
    PlainCells plainCells = PlainCells::Quick;
};

// A table of a page as a list of tables shows it.
struct HtmlTableSummary {
    std::size_t rows = 0;
    std::size_t columns = 0;
    int depth = 0;          // 0 for a table of the page, 1 for one inside a cell of it, ...
    std::string caption;    // its caption as read, "" for none
    std::string firstText;  // the first cell with a text, its start only
};

// The tables of a page (the program's text: Windows-1250 with references),
// in the order they start, tables inside cells included. Rows of cells
// outside any table, as a fragment of rows holds them, count as one table.
std::vector<HtmlTableSummary> ListHtmlTables(std::string_view page, const HtmlReading& reading);

// Table `index` (from 0, as ListHtmlTables counts them) of the page; none when
// the page has fewer tables.
//
// Its cells are read as a browser lays them out: a cell that spans columns is
// followed by "~" cells, the cells below one that spans rows are "^" (a cell
// that spans both: "^" then "~" cells), spans end at the table's last column
// and at the end of their row group, and a cell with Excel's
// "mso-ignore:colspan" (text that only overflows) is followed by empty cells.
// White space is collapsed as HTML does, except in "white-space: pre" and
// <pre>; entities and numeric references are decoded, characters beyond
// Windows-1250 become references. A table inside a cell becomes text of that
// cell. The header rows are the rows at the top that are in <thead> or hold
// only <th> cells. Throws Error("Tabulka je příliš velká.") for a table past
// the limits of the table of cells.
std::optional<ImportedTable> ReadHtmlTable(std::string_view page, std::size_t index,
                                           const HtmlReading& reading);

// The first table of the page, or a later one when the tables before it have
// no cell; none when no table has one.
std::optional<ImportedTable> ReadFirstHtmlTable(std::string_view page, const HtmlReading& reading);

// The bytes of an HTML page, or of the clipboard's HTML, as the program's
// text: UTF-16 or UTF-8 by a byte-order mark, Windows-1250 bytes as they are
// when a <meta> near the start names windows-1250, else UTF-8 when they are
// valid UTF-8, else Windows-1250.
std::string HtmlPageText(std::string_view bytes);
// The same, keeping the bytes without a copy when they are the text already.
std::string HtmlPageText(std::string&& bytes);

// Whether a file's text starts with markup: a "<" after blanks and line
// breaks.
bool StartsWithMarkup(std::string_view text);

}  // namespace kalupa
