#pragma once

#include <cstdint>
#include <string>

#include "cells/alignment.h"
#include "platform/text_encoding.h"

namespace kalupa {

// The row kinds of a table, each with its own tag and attribute texts.
enum class RowKind { Header, Style1, Style2, LastRow };

// Options that are one of two, as a pair of exclusive buttons chooses them. A
// parameter file can leave both buttons off ("Neither"), which reads as the
// second option.
enum class Filler : std::uint8_t { Nbsp, Text, Neither };
enum class IndentUnit : std::uint8_t { Tab, Spaces, Neither };
enum class CaseDirection : std::uint8_t { Upper, Lower, Neither };

// Every option of a conversion to markup. Texts are Windows-1250; number
// texts are read as whole numbers when they are used.
//
// A Settings of its own has empty texts and every flag off: the defaults are
// those of the settings table (settings_table.h), which DefaultSettings() and
// a new Document give.
struct Settings {
    // Texts put before and after the content of a body cell, by row style and
    // alignment.
    std::string style1BeforeLeft, style1BeforeCentre, style1BeforeRight;
    std::string style1AfterLeft, style1AfterCentre, style1AfterRight;
    std::string style2BeforeLeft, style2BeforeCentre, style2BeforeRight;
    std::string style2AfterLeft, style2AfterCentre, style2AfterRight;

    bool rowOnOneLine{};    // a row's cells follow each other on one line
    bool tableTag{};        // <table> and </table>
    bool centreTable{};     // <center> around the table
    bool headAndBody{};     // <thead> around the header rows, <tbody> around the others
    bool fillEmptyCells{};  // an empty cell gets the filler
    Filler filler{};        // "&nbsp;", or fillerText
    std::string fillerText;
    bool allOnOneLine{};  // the whole markup on one line
    bool lastRowStyle{};  // the last row has a style of its own
    bool mergeCells{};    // "~" merges cells into one with colspan
    bool rowSpans{};      // a cell "^" joins the cell above it (rowspan)

    bool valignTop{};  // valign="top" on body cells...
    // ...when restricted, only on cells without "<BR>" and on cells shorter
    // than valignMaxLength characters.
    bool valignWithoutBreak{};
    bool valignShort{};
    std::string valignMaxLength;
    bool indent{};  // indented lines, by indentUnit
    IndentUnit indentUnit{};
    std::string indentSpaces;  // blanks of one indent with IndentUnit::Spaces
    bool upperCaseTags{};

    // The letter case of cell contents, by row kind.
    bool convertHeaderCase{};
    CaseDirection headerCaseDirection{};
    bool convertStyle1Case{};
    CaseDirection style1CaseDirection{};
    bool convertStyle2Case{};
    CaseDirection style2CaseDirection{};
    bool convertLastRowCase{};
    CaseDirection lastRowCaseDirection{};

    // Attribute texts of the table tag, of the row tags by row kind, and of the
    // cell tags by row kind and alignment.
    std::string tableAttributes;
    std::string headerRowAttributes, style1RowAttributes, style2RowAttributes, lastRowAttributes;
    std::string headerCellLeft, headerCellCentre, headerCellRight;
    std::string style1CellLeft, style1CellCentre, style1CellRight;
    std::string style2CellLeft, style2CellCentre, style2CellRight;
    std::string lastRowCellLeft, lastRowCellCentre, lastRowCellRight;

    // Texts the preview page puts before and after the markup (CR LF lines).
    std::string previewBefore, previewAfter;

    // Reading cells as spreadsheets copy them: a quoted cell runs to its
    // closing quote, and its line breaks become cellBreak.
    bool spreadsheetCells{};
    std::string cellBreak;
    bool escapeMarkup{};  // & < > of cell texts and the caption as entities
    std::string caption;  // a <caption> when not empty
    // The columns' alignment codes are kept in the own settings file and
    // given to the next conversion with as many columns.
    bool rememberAlignment{};
    TextEncoding fileEncoding{};  // of saved markup and the preview page

    // Header markup for assistive technology: scope on header cells; the
    // first headerColumns cells of each body and footer row as row headers
    // (th); with headerIds, an id on every header cell (headerIdPrefix first)
    // and on every data cell the ids of its headers.
    bool accessibleHeaders{};
    std::string headerColumns;  // a number text
    bool headerIds{};
    std::string headerIdPrefix;
    std::string footerRows;  // a number text: the last rows in <tfoot>
    bool groupBodies{};      // each group of body rows in a <tbody> of its own
    // Tables from HTML: pasting takes the clipboard's HTML table when it
    // offers one, and tags inside its cells are kept or dropped.
    bool htmlPaste{};
    bool keepCellMarkup{};
    bool markdownOutput{};  // the window's "Konverze do TABLE" writes a Markdown table
    // A table from HTML gives each column the alignment most of its body
    // cells ask for (align, text-align).
    bool htmlAlignment{};
    // The path of a CSS file the window's live preview applies after the
    // page's own style, as the user's site would; "" for none.
    std::string previewStyleSheet;
    // The separator of CSV files: "" found from the file, one character, or
    // "\t" for a tab.
    std::string csvSeparator;

    // Tables for phones and for numbers. With dataLabels every body and
    // footer cell carries data-label with its column's header texts. Number
    // columns (code "Č") write the cells that read as numbers in the Czech
    // format (1 234,50) or, with englishNumbers (the second option of the
    // "Formát čísel" choice), the English one (1,234.50);
    // narrowGroupSpace groups Czech thousands by U+202F instead of U+00A0;
    // alignDecimalComma pads fractions with figure spaces to the column's
    // longest. columnGroups writes a <colgroup> with a <col> per column, and
    // autoDirection dir="auto" on cells whose text starts right to left.
    bool dataLabels{};
    bool englishNumbers{};
    bool narrowGroupSpace{};
    bool alignDecimalComma{};
    bool columnGroups{};
    bool autoDirection{};

    // The attribute text of a cell tag.
    const std::string& cellAttributes(RowKind kind, Align align) const;
    // The texts around a body cell's content; empty for header and last rows.
    const std::string& textBefore(RowKind kind, Align align) const;
    const std::string& textAfter(RowKind kind, Align align) const;
    // The attribute text of a row tag.
    const std::string& rowAttributes(RowKind kind) const;
    // What the readers write where a cell's line breaks: cellBreak, or a
    // line feed when escaping, so that the cell's text is escaped before the
    // break is put in (the generator writes cellBreak for it).
    std::string readingCellBreak() const;

    bool operator==(const Settings&) const = default;
};

// The settings as the settings table gives them by default.
Settings DefaultSettings();

}  // namespace kalupa
