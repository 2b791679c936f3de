#pragma once

#include "cells/spreadsheet_cells.h"
#include "html/generator.h"
#include "params/own_settings.h"

namespace kalupa {

// The table options kept in the own settings file: spreadsheet cells, the
// escaping of markup characters and the caption. All are off when the file
// has no line for them.
struct TableOptions {
    CellReading reading;
    bool escapeMarkup = false;
    std::string caption;

    // What the generator takes: the line break text of spreadsheet cells is
    // markup the escaping leaves alone.
    MarkupOptions markup() const;
};

namespace own_keys {
inline constexpr std::string_view kSpreadsheetCells = "spreadsheetCells";
inline constexpr std::string_view kCellBreak = "cellBreak";
inline constexpr std::string_view kEscapeMarkup = "escapeMarkup";
inline constexpr std::string_view kCaption = "caption";
}  // namespace own_keys

// The texts are one-line texts, as the window's edits hold them: a CR or LF
// in one (from a hand-edited file or the command line) becomes a blank, so
// that the markup keeps its line ends.
std::string OneLineText(std::string_view text);

TableOptions TableOptionsFrom(const OwnSettings& settings);
void StoreTableOptions(const TableOptions& options, OwnSettings& settings);

}  // namespace kalupa
