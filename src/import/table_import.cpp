#include "import/table_import.h"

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

// Whether a row holds a "^": a cell above spans into it.
bool rowJoinsAbove(const CellRows& cells, std::size_t r) {
    for (const CellGrid::TextSpan& span : cells.row(r)) {
        if (cells.cellText(span) == "^") {
            return true;
        }
    }
    return false;
}

// The header rows that keep every cell spanning rows whole: a span ends where
// the head ends, so a cell of the head spanning into the rows below takes
// them into the head.
int HeaderRowsKeepingSpans(const CellRows& cells, int headerRows) {
    auto h = static_cast<std::size_t>(headerRows);
    while (h > 0 && h < cells.rowCount() && rowJoinsAbove(cells, h)) {
        ++h;
    }
    return static_cast<int>(h);
}

}  // namespace

void ApplyTableSettings(Document& document, const ImportedTable& table) {
    document.setImportedAlignment(document.settings().htmlAlignment ? table.columnAlignment
                                                                    : std::string());
    if (table.columnSpans && !document.settings().mergeCells) {
        document.setFlag(Setting("mergeCells"), true);
    }
    if (table.rowSpans && !document.settings().rowSpans) {
        document.setFlag(Setting("rowSpans"), true);
    }
    if (table.headerRows > 0) {
        document.setText(Setting("headerRows"), IntToStr(table.headerRows));
    }
    if (table.rowSpans) {
        const std::optional<int> headerRows = TryStrToInt(document.headerRowsText());
        if (headerRows && *headerRows > 0) {
            const int keeping = HeaderRowsKeepingSpans(table.cells, *headerRows);
            if (keeping != *headerRows) {
                document.setText(Setting("headerRows"), IntToStr(keeping));
            }
        }
    }
    if (table.caption) {
        // A caption is one line of the parameter file: its breaks as written.
        std::string caption;
        AppendWithLineBreaks(*table.caption, document.settings().cellBreak, caption);
        document.setText(Setting("caption"), std::move(caption));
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
