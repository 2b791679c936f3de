#include "import/table_import.h"

#include <algorithm>

#include "platform/str_to_int.h"
#include "platform/text_lines.h"

namespace kalupa {

HtmlReading HtmlReadingOf(const Settings& settings) {
    HtmlReading reading;
    reading.keepMarkup = settings.keepCellMarkup;
    reading.plainText = settings.escapeMarkup && !settings.keepCellMarkup;
    reading.cellBreak = settings.readingCellBreak();
    if (settings.fillEmptyCells) {
        reading.emptyFiller = settings.filler == Filler::Nbsp ? "&nbsp;" : settings.fillerText;
    }
    return reading;
}

CsvReading CsvReadingOf(const Settings& settings) {
    CsvReading reading;
    reading.separator = CsvSeparatorSetting(settings.csvSeparator);
    reading.cellBreak = settings.readingCellBreak();
    return reading;
}

namespace {

bool isMarker(std::string_view text, char marker) {
    return text.size() == 1 && text[0] == marker;
}

// The cells with the spans from the head into row `first` (the first row
// after it) cut there: each "^" of that row, with the "~" after it, becomes
// an empty cell of the same width, which the rows below still join.
CellRows cutAtRow(const CellRows& cells, std::size_t first) {
    CellRows cut;
    cut.reserve(cells.text().size(), 0);
    for (std::size_t r = 0; r < cells.rowCount(); ++r) {
        const std::span<const CellGrid::TextSpan> row = cells.row(r);
        for (std::size_t c = 0; c < row.size(); ++c) {
            const std::string_view text = cells.cellText(row[c]);
            if (r != first || !isMarker(text, '^')) {
                cut.addCell(text);
                continue;
            }
            std::size_t end = c + 1;
            while (end < row.size() && isMarker(cells.cellText(row[end]), '~')) {
                ++end;
            }
            // "~" and empty cells: an empty cell over them all.
            cut.addCell(end - c > 1 ? "~" : "");
            for (++c; c < end; ++c) {
                cut.addCell({});
            }
            --c;
        }
        cut.endRow();
    }
    return cut;
}

}  // namespace

void ApplyTableSettings(Document& document, ImportedTable& table) {
    // Nothing an earlier table brought reaches this one.
    document.forgetTableSettings();
    document.setImportedAlignment(document.settings().htmlAlignment ? table.columnAlignment
                                                                    : std::string());
    if (table.columnSpans && !document.settings().mergeCells) {
        document.setFlag(Setting(SettingKey::mergeCells), true);
    }
    if (table.rowSpans && !document.settings().rowSpans) {
        document.setFlag(Setting(SettingKey::rowSpans), true);
    }
    // Counts only from a table that names them: one without a head keeps
    // the user's header rows.
    if (table.headerRows > 0) {
        document.setTextFromTable(Setting(SettingKey::headerRows), IntToStr(table.headerRows));
    }
    if (table.footerRows > 0) {
        document.setTextFromTable(Setting(SettingKey::footerRows), IntToStr(table.footerRows));
    }
    if (table.headerColumns > 0) {
        document.setTextFromTable(Setting(SettingKey::headerColumns),
                                  IntToStr(table.headerColumns));
    }
    // A span ends where the head ends: a cell of the head that spans rows
    // below it is cut there.
    if (table.rowSpans) {
        const std::optional<int> headerRows = TryStrToInt(document.headerRowsText());
        const std::vector<std::size_t>& joining = table.rowsJoiningAbove;
        if (headerRows && *headerRows > 0 &&
            std::binary_search(joining.begin(), joining.end(),
                               static_cast<std::size_t>(*headerRows))) {
            table.cells = cutAtRow(table.cells, static_cast<std::size_t>(*headerRows));
        }
    }
    if (table.caption) {
        // A caption is one line of the parameter file: its breaks as written.
        std::string caption;
        AppendWithLineBreaks(*table.caption, document.settings().cellBreak, caption);
        document.setTextFromTable(Setting(SettingKey::caption), std::move(caption));
    }
}

void TakeTable(Document& document, ImportedTable table) {
    ApplyTableSettings(document, table);
    document.setCells(std::move(table.cells));
    document.applyAlignment(document.importedAlignment());
}

std::string TableInputText(const CellRows& cells, const Settings& settings) {
    std::string text;
    text.reserve(cells.text().size() + cells.rowCount() * (cells.columnCount() + 1));
    for (std::size_t r = 0; r < cells.rowCount(); ++r) {
        bool first = true;
        for (const CellGrid::TextSpan& span : cells.row(r)) {
            if (!first) {
                text.push_back('\t');
            }
            first = false;
            const std::string_view cell = cells.cellText(span);
            const bool special = cell.find_first_of("\t\r\n") != std::string_view::npos;
            if (settings.spreadsheetCells && (special || cell.starts_with('"'))) {
                text.push_back('"');
                for (const char c : cell) {
                    text.push_back(c);
                    if (c == '"') {
                        text.push_back('"');
                    }
                }
                text.push_back('"');
            } else if (special) {
                // A line feed stands where the cell's line broke.
                for (const char c : cell) {
                    if (c == '\n') {
                        text += settings.cellBreak;
                    } else {
                        text.push_back(c == '\t' || c == '\r' ? ' ' : c);
                    }
                }
            } else {
                text.append(cell);
            }
        }
        text.push_back('\n');
    }
    return text;
}

}  // namespace kalupa
