/*
 * Moves the table options between the own settings file and the generator: they are read into
 * TableOptions, stored back under the same keys, and turned into MarkupOptions.
 */
#include "params/table_options.h"

#include <algorithm>

namespace kalupa {

MarkupOptions TableOptions::markup() const {
    MarkupOptions options;
    options.escapeMarkup = escapeMarkup;
    // The break text is exempted from escaping just when spreadsheet cells are on.
    if (reading.spreadsheetCells) {
        options.keptMarkup = reading.cellBreak;
    }
    options.caption = caption;
    return options;
}

std::string OneLineText(std::string_view text) {
    std::string out(text);
    // Replaces character by character and keeps the length, so a CR LF pair becomes two blanks.
    std::replace_if(
        out.begin(), out.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return out;
}

TableOptions TableOptionsFrom(const OwnSettings& settings) {
    TableOptions options;
    options.reading.spreadsheetCells = settings.flag(own_keys::kSpreadsheetCells, false);
    // The default-constructed cellBreak is the fallback passed along with the key.
    options.reading.cellBreak =
        OneLineText(settings.text(own_keys::kCellBreak, options.reading.cellBreak));
    options.escapeMarkup = settings.flag(own_keys::kEscapeMarkup, false);
    options.caption = OneLineText(settings.text(own_keys::kCaption));
    return options;
}

void StoreTableOptions(const TableOptions& options, OwnSettings& settings) {
    settings.setFlag(own_keys::kSpreadsheetCells, options.reading.spreadsheetCells);
    settings.setText(own_keys::kCellBreak, options.reading.cellBreak);
    settings.setFlag(own_keys::kEscapeMarkup, options.escapeMarkup);
    settings.setText(own_keys::kCaption, options.caption);
}

}  // namespace kalupa
