#include "params/table_options.h"

namespace kalupa {

MarkupOptions TableOptions::markup() const {
    MarkupOptions options;
    options.escapeMarkup = escapeMarkup;
    if (reading.spreadsheetCells) {
        options.keptMarkup = reading.cellBreak;
    }
    options.caption = caption;
    return options;
}

TableOptions TableOptionsFrom(const OwnSettings& settings) {
    TableOptions options;
    options.reading.spreadsheetCells = settings.flag(own_keys::kSpreadsheetCells, false);
    options.reading.cellBreak = settings.text(own_keys::kCellBreak, options.reading.cellBreak);
    options.escapeMarkup = settings.flag(own_keys::kEscapeMarkup, false);
    options.caption = settings.text(own_keys::kCaption);
    return options;
}

void StoreTableOptions(const TableOptions& options, OwnSettings& settings) {
    settings.setFlag(own_keys::kSpreadsheetCells, options.reading.spreadsheetCells);
    settings.setText(own_keys::kCellBreak, options.reading.cellBreak);
    settings.setFlag(own_keys::kEscapeMarkup, options.escapeMarkup);
    settings.setText(own_keys::kCaption, options.caption);
}

}  // namespace kalupa
