#include "cells/spreadsheet_cells.h"

#include <algorithm>
#include <cstring>

#include "platform/error.h"
#include "platform/str_to_int.h"

namespace kalupa {

namespace spreadsheet_detail {
namespace {

// The length of the line break at `pos`: 2 for CR LF, else 1.
std::size_t breakLength(std::string_view text, std::size_t pos) {
    return text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n' ? 2 : 1;
}

}  // namespace

CellScan ScanCell(std::string_view text, std::size_t pos, std::string_view cellBreak,
                  std::string* out) {
    const std::size_t size = text.size();
    const bool quoted = pos < size && text[pos] == '"';
    std::size_t p = pos;
    if (quoted) {
        ++p;
        for (;;) {
            std::size_t q = p;
            while (q < size && text[q] != '"' && text[q] != '\r' && text[q] != '\n') {
                ++q;
            }
            if (q == size) {
                return {size, size, CellEnd::Unclosed, true};
            }
            if (out != nullptr) {
                out->append(text.substr(p, q - p));
            }
            if (text[q] == '"') {
                if (q + 1 < size && text[q + 1] == '"') {
                    if (out != nullptr) {
                        out->push_back('"');
                    }
                    p = q + 2;
                    continue;
                }
                p = q + 1;
                break;
            }
            if (out != nullptr) {
                out->append(cellBreak);
            }
            p = q + breakLength(text, q);
        }
    }
    // An unquoted cell, or what follows a closing quote: to the tab or line break.
    std::size_t e = p;
    while (e < size && text[e] != '\t' && text[e] != '\r' && text[e] != '\n') {
        ++e;
    }
    if (out != nullptr) {
        out->append(text.substr(p, e - p));
    }
    if (e == size) {
        return {size, e, CellEnd::TextEnd, quoted};
    }
    if (text[e] == '\t') {
        return {e + 1, e, CellEnd::Tab, quoted};
    }
    return {e + breakLength(text, e), e, CellEnd::LineBreak, quoted};
}

}  // namespace spreadsheet_detail

bool HasQuotedCell(std::string_view text) {
    const char* const data = text.data();
    const std::size_t size = text.size();
    for (std::size_t from = 0; from < size;) {
        const void* hit = std::memchr(data + from, '"', size - from);
        if (hit == nullptr) {
            return false;
        }
        const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - data);
        if (at == 0 || data[at - 1] == '\t' || data[at - 1] == '\r' || data[at - 1] == '\n') {
            return true;
        }
        from = at + 1;
    }
    return false;
}

namespace {

// Whether a cell of the line [begin, end) starts with a double quote.
bool lineHasQuotedCell(const char* data, std::size_t begin, std::size_t end) {
    for (std::size_t from = begin; from < end;) {
        const void* hit = std::memchr(data + from, '"', end - from);
        if (hit == nullptr) {
            return false;
        }
        const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - data);
        if (at == begin || data[at - 1] == '\t') {
            return true;
        }
        from = at + 1;
    }
    return false;
}

}  // namespace

std::vector<SpreadsheetRow> ScanSpreadsheetRows(std::string_view text) {
    using spreadsheet_detail::CellEnd;
    const char* const data = text.data();
    const std::size_t size = text.size();
    std::vector<SpreadsheetRow> rows;
    std::size_t pos = 0;
    while (pos < size) {
        // A line without a quoted cell is a row as in a plain cut: found and
        // counted with memchr and count, as fast as the plain cutting.
        const void* lf = std::memchr(data + pos, '\n', size - pos);
        const std::size_t lfAt =
            lf == nullptr ? size : static_cast<std::size_t>(static_cast<const char*>(lf) - data);
        const void* cr = std::memchr(data + pos, '\r', lfAt - pos);
        const std::size_t lineEnd =
            cr == nullptr ? lfAt : static_cast<std::size_t>(static_cast<const char*>(cr) - data);
        if (!lineHasQuotedCell(data, pos, lineEnd)) {
            const auto tabs =
                static_cast<std::size_t>(std::count(data + pos, data + lineEnd, '\t'));
            rows.push_back({pos, lineEnd, tabs + 1, false});
            pos = lineEnd == size ? size
                                  : lineEnd + (data[lineEnd] == '\r' && lineEnd + 1 < size &&
                                                       data[lineEnd + 1] == '\n'
                                                   ? 2
                                                   : 1);
            continue;
        }
        SpreadsheetRow row{pos, pos, 0, false};
        for (;;) {
            const spreadsheet_detail::CellScan scan =
                spreadsheet_detail::ScanCell(text, pos, {}, nullptr);
            ++row.cells;
            if (scan.how == CellEnd::Unclosed) {
                // "Buňka v řádku R (sloupec C) začíná uvozovkami, které nejsou
                // uzavřeny. Nic nebylo převedeno."
                const std::string rowText = IntToStr(static_cast<long long>(rows.size()) + 1);
                const std::string columnText = IntToStr(static_cast<long long>(row.cells));
                throw Error(
                    "Bu\xF2ka v \xF8\xE1"
                    "dku " +
                        rowText + " (sloupec " + columnText +
                        ") za\xE8\xEDn\xE1 uvozovkami, kter\xE9 nejsou uzav\xF8"
                        "eny. "
                        "Nic nebylo p\xF8"
                        "evedeno.",
                    "The cell in row " + rowText + " (column " + columnText +
                        ") starts with a quote that is never closed. Nothing was converted.");
            }
            row.quoted = row.quoted || scan.quoted;
            row.end = scan.end;
            pos = scan.next;
            if (scan.how != CellEnd::Tab) {
                break;
            }
        }
        rows.push_back(row);
    }
    return rows;
}

}  // namespace kalupa
