#include "cells/spreadsheet_cells.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "cells/line_scan.h"
#include "platform/error.h"

namespace kalupa {

namespace spreadsheet_detail {
namespace {

// The length of the line break at `pos`: 2 for CR LF, else 1.
std::size_t breakLength(std::string_view text, std::size_t pos) {
    return text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n' ? 2 : 1;
}

}  // namespace

std::size_t LineBreaksIn(std::string_view text, std::size_t begin, std::size_t end) {
    std::size_t breaks = 0;
    for (std::size_t p = begin; p < end; ++p) {
        if (text[p] == '\n' || (text[p] == '\r' && (p + 1 >= end || text[p + 1] != '\n'))) {
            ++breaks;
        }
    }
    return breaks;
}

namespace {

// Where the closing quote of a cell opened by the quote at `pos` stands: the
// first quote after it that is not doubled, when a tab, a line break or the
// end of the text follows it. None when the quote is ordinary text: it is never
// closed, or something else follows its closing quote.
std::optional<std::size_t> closingQuote(std::string_view text, std::size_t pos, char separator) {
    const std::size_t size = text.size();
    std::size_t p = pos + 1;
    for (;;) {
        const void* hit = std::memchr(text.data() + p, '"', size - p);
        if (hit == nullptr) {
            return std::nullopt;
        }
        const auto q = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
        if (q + 1 < size && text[q + 1] == '"') {
            p = q + 2;
            continue;
        }
        if (q + 1 == size || text[q + 1] == separator || text[q + 1] == '\r' ||
            text[q + 1] == '\n') {
            return q;
        }
        return std::nullopt;
    }
}

}  // namespace

CellScan ScanCell(std::string_view text, std::size_t pos, std::string_view cellBreak,
                  std::string* out, char separator) {
    const std::size_t size = text.size();
    const std::optional<std::size_t> closing =
        pos < size && text[pos] == '"' ? closingQuote(text, pos, separator) : std::nullopt;
    if (closing) {
        // The quotes taken off, doubled quotes made one, line breaks made the
        // cell break.
        const std::size_t q = *closing;
        if (out != nullptr) {
            // A long cell break makes the text many times its bytes. The
            // breaks are counted only when the cell's bytes, each one a break,
            // could pass the limit.
            const std::uint64_t bytes = q - pos;
            if (!cellBreak.empty() &&
                out->size() + bytes * (cellBreak.size() + 1) > kMaxCellTextBytes &&
                out->size() + LineBreaksIn(text, pos + 1, q) * cellBreak.size() + bytes >
                    kMaxCellTextBytes) {
                throw TableTooLarge();
            }
            for (std::size_t p = pos + 1; p < q;) {
                const char c = text[p];
                if (c == '"') {
                    out->push_back('"');
                    p += 2;
                } else if (c == '\r' || c == '\n') {
                    out->append(cellBreak);
                    p += breakLength(text, p);
                } else {
                    out->push_back(c);
                    ++p;
                }
            }
        }
        const std::size_t e = q + 1;
        if (e == size) {
            return {size, e, CellEnd::TextEnd, true};
        }
        if (text[e] == separator) {
            return {e + 1, e, CellEnd::Tab, true};
        }
        return {e + breakLength(text, e), e, CellEnd::LineBreak, true};
    }
    // An unquoted cell, a quote that is ordinary text included: to the tab or
    // line break.
    std::size_t e = pos;
    while (e < size && text[e] != separator && text[e] != '\r' && text[e] != '\n') {
        ++e;
    }
    if (out != nullptr) {
        out->append(text.substr(pos, e - pos));
    }
    if (e == size) {
        return {size, e, CellEnd::TextEnd, false};
    }
    if (text[e] == separator) {
        return {e + 1, e, CellEnd::Tab, false};
    }
    return {e + breakLength(text, e), e, CellEnd::LineBreak, false};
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
        // The first quote that passes this test is a real cell start: no quoted cell opened before
        // it, so the tab or line break in front of it cannot lie inside one.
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
        // A line without a quoted cell is a row as in a plain cut. Its end is
        // the first CR or LF: looking for each on its own would look for an LF
        // to the end of a text whose lines end in CR alone, from every line.
        const auto lineEnd =
            static_cast<std::size_t>(FindLineBreak(data + pos, data + size) - data);
        if (!lineHasQuotedCell(data, pos, lineEnd)) {
            const auto tabs =
                static_cast<std::size_t>(std::count(data + pos, data + lineEnd, '\t'));
            rows.push_back({pos, lineEnd, tabs + 1, false});
            pos = lineEnd == size ? size : lineEnd + spreadsheet_detail::breakLength(text, lineEnd);
            continue;
        }
        SpreadsheetRow row{pos, pos, 0, false};
        for (;;) {
            const spreadsheet_detail::CellScan scan =
                spreadsheet_detail::ScanCell(text, pos, {}, nullptr);
            ++row.cells;
            if (scan.quoted) {
                row.quoted = true;
                row.breaks += spreadsheet_detail::LineBreaksIn(text, pos, scan.end);
            }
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
