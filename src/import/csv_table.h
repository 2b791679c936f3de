#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "import/imported_table.h"

namespace kalupa {

// How a CSV file is read.
struct CsvReading {
    // The character between cells; none: found from the file's first lines.
    std::optional<char> separator;
    // What a line break inside a quoted cell becomes.
    std::string cellBreak = "<br>";
};

// The separator of a CSV text: of ";", tab and ",", in this order, the first
// that stands outside quotes equally often, and at least once, in each of the
// first lines; else the one found most often; ";" when none is.
char FindCsvSeparator(std::string_view text);
// The separator FindCsvSeparator finds in every text that starts with
// `head`; none when `head` ends within the lines it looks at.
std::optional<char> FindCsvSeparatorInHead(std::string_view head);

// The cells of a CSV text (the program's text). A line "sep=X" first names the
// separator, as Excel writes it. Quoted cells are read as spreadsheet cells
// (spreadsheet_cells.h): a quote opens a cell only at its start and only when
// its closing quote ends the cell, and such a cell runs across separators and
// line breaks, each line break inside it becoming the cell break. Throws
// Error("Tabulka je příliš velká.") past the limits of the table of cells.
ImportedTable ReadCsv(std::string_view text, const CsvReading& reading);

// The cells of a CSV file in UTF-8 (a byte-order mark allowed). The cells are
// cut first and each becomes the program's text only then, so that the ";"
// of the reference that a character Windows-1250 lacks becomes never cuts a
// cell; the rest is read as ReadCsv reads it.
ImportedTable ReadUtf8Csv(std::string_view utf8, const CsvReading& reading);

// The cells of a CSV file's bytes: UTF-16 by its byte-order mark and UTF-8
// as LooksLikeUtf8 finds it (both through ReadUtf8Csv), else Windows-1250.
ImportedTable ReadCsvBytes(std::string_view bytes, const CsvReading& reading);

// The separator a setting's text names: "" for none (found from the file),
// one character, or "\t" or "tab" for a tab. Throws Error with kMsgBadSeparator
// for anything else.
std::optional<char> CsvSeparatorSetting(std::string_view text);

// "Oddělovač v CSV musí být jeden znak, nebo \t pro tabulátor."
inline constexpr std::string_view kMsgBadSeparator =
    "Odd\xEClova\xE8 v CSV mus\xED b\xFDt jeden znak, nebo \\t pro tabul\xE1tor.";
inline constexpr std::string_view kMsgBadSeparatorEnglish =
    "The CSV separator must be one character, or \\t for a tab.";

}  // namespace kalupa
