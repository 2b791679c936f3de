#include "html/stream_render.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "cells/line_scan.h"
#include "cells/row_labels.h"
#include "html/escape_markup.h"
#include "html/generator.h"
#include "platform/str_to_int.h"

namespace kalupa {
namespace {

int numberOr(std::string_view text, int empty) {
    return text.empty() ? empty : StrToInt(text);
}

// The indent unit as the generator makes it.
std::string indentUnit(const Settings& s) {
    if (!s.indent) {
        return {};
    }
    const int spaces = numberOr(s.indentSpaces, 2);
    if (s.indentUnit == IndentUnit::Tab) {
        return "\t";
    }
    return std::string(static_cast<std::size_t>(std::max(spaces, 0)), ' ');
}

// S + I + I: the indent of a cell's line.
std::string cellIndentOf(const Settings& s) {
    const std::string unit = indentUnit(s);
    return (s.headAndBody ? unit : std::string()) + unit + unit;
}

// Copies `size` bytes from `from`, which is followed by 32 readable bytes, to
// `to`, which has room for 32 bytes more.
inline char* copyPadded(char* to, const char* from, std::size_t size) {
#if defined(__SSE2__)
    if (size <= 32) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16), b);
        return to + size;
    }
#endif
    std::memcpy(to, from, size);
    return to + size;
}

// Copies a cell's text from [from, from + size) of a text ending at `end`;
// `to` has room for 16 bytes more.
inline char* copyText(char* to, const char* from, std::size_t size, const char* end) {
    if (size == 0) {
        return to;
    }
#if defined(__SSE2__)
    if (size <= 16 && end - from >= 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
        return to + size;
    }
#endif
    std::memcpy(to, from, size);
    return to + size;
}

}  // namespace

TextTableRenderer::TextTableRenderer(const Settings& settings, std::string_view columnAlignment,
                                     const CellGrid& columnTable, std::string_view headerRows,
                                     std::string_view groupSize, TableShape shape)
    : s_(settings),
      alignment_(columnAlignment.substr(0, std::min(columnAlignment.size(), shape.columns))),
      shape_(shape),
      headerRows_(headerRows.empty() ? 1 : StrToInt(headerRows)),
      groupSize_(numberOr(groupSize, 1)),
      escape_(settings.escapeMarkup),
      kept_(settings.spreadsheetCells ? std::string_view(settings.cellBreak) : std::string_view()),
      lineBreak_(settings.allOnOneLine ? "" : "\r\n"),
      cellIndent_(cellIndentOf(settings)),
      // With one line per cell, each cell carries its indent and line break;
      // with a row on one line, the row line does.
      renderer_(settings, alignment_, columnTable,
                settings.rowOnOneLine ? std::string_view() : std::string_view(cellIndent_),
                settings.rowOnOneLine ? std::string_view() : std::string_view(lineBreak_)) {
    // The frame's lines, as GenerateTable writes them.
    const std::string unit = indentUnit(settings);
    const std::string rowIndent = (settings.headAndBody ? unit : std::string()) + unit;
    auto tag = [&settings](std::string_view text) { return TagCase(settings, text); };
    auto line = [this](std::string_view indent, const std::string& text) {
        return std::string(indent) + text + lineBreak_;
    };
    centerOpen_ = line({}, tag("<center>"));
    tableOpen_ = line({}, tag("<table" + SpacedAttributes(settings.tableAttributes) + ">"));
    if (!settings.caption.empty()) {
        captionLine_ = line(unit, tag("<caption>") + settings.caption + tag("</caption>"));
    }
    headOpen_ = line(unit, tag("<thead>"));
    headClose_ = line(unit, tag("</thead>"));
    bodyOpen_ = line(unit, tag("<tbody>"));
    bodyClose_ = line(unit, tag("</tbody>"));
    const std::string* rowAttributes[4] = {
        &settings.headerRowAttributes, &settings.style1RowAttributes, &settings.style2RowAttributes,
        &settings.lastRowAttributes};
    for (std::size_t kind = 0; kind < 4; ++kind) {
        rowOpen_[kind] = line(rowIndent, tag("<tr" + SpacedAttributes(*rowAttributes[kind]) + ">"));
    }
    rowClose_ = line(rowIndent, tag("</tr>"));
    tableClose_ = line({}, tag("</table>"));
    centerClose_ = line({}, tag("</center>"));

    if (escape_) {
        renderer_.EscapeContent(kept_);
    }
    // Columns up to the last one with an alignment code or a row of the
    // column table have styles of their own; every later one takes the first.
    // Texts shared by many columns stand once in the arena.
    const std::size_t own =
        std::max(alignment_.size(), static_cast<std::size_t>(columnTable.writtenRowCount()));
    std::unordered_map<const char*, std::size_t> placed;
    std::vector<std::string_view> texts;
    std::size_t arenaSize = 0;
    auto place = [&](std::string_view text) {
        const auto [at, fresh] = placed.try_emplace(text.data(), arenaSize);
        if (fresh) {
            texts.push_back(text);
            arenaSize += text.size() + kPadding;
        }
        return Text{reinterpret_cast<const char*>(at->second), text.size()};
    };
    for (int kind = 0; kind < 4; ++kind) {
        std::vector<Column>& columns = columns_[static_cast<std::size_t>(kind)];
        columns.resize(own + 2);
        for (std::size_t col = 1; col < columns.size(); ++col) {
            const std::optional<CellRenderer::PlainCell> plain =
                renderer_.plainCell(static_cast<RowKind>(kind), static_cast<int>(col));
            if (plain) {
                columns[col] = {true, place(plain->open), place(plain->close),
                                place(plain->filler)};
            }
        }
        columns[0] = columns.back();
    }
    arena_.reserve(arenaSize);
    for (const std::string_view text : texts) {
        arena_ += text;
        arena_.append(kPadding, '\0');
    }
    // The offsets become places in the arena.
    for (std::vector<Column>& columns : columns_) {
        for (Column& column : columns) {
            for (Text* text : {&column.open, &column.close, &column.filler}) {
                text->data = arena_.data() + reinterpret_cast<std::size_t>(text->data);
            }
        }
    }
}

void TextTableRenderer::renderHead(ByteBuffer& out) const {
    if (s_.centreTable) {
        out.append(centerOpen_);
    }
    if (s_.tableTag) {
        out.append(tableOpen_);
    }
    out.append(captionLine_);
}

void TextTableRenderer::renderTail(ByteBuffer& out) const {
    const auto rows = static_cast<long long>(shape_.rows);
    const long long h = headerRows_;
    // The section still open after the last row, if any.
    if (s_.headAndBody && rows >= 1) {
        if (h >= 1 && rows <= h) {
            out.append(headClose_);
        } else if (h >= 0 && rows >= h + 1) {
            out.append(bodyClose_);
        }
    }
    if (s_.tableTag) {
        out.append(tableClose_);
    }
    if (s_.centreTable) {
        out.append(centerClose_);
    }
}

inline void TextTableRenderer::writeCell(RowKind kind, std::size_t col, std::string_view text,
                                         const char* end, ByteBuffer& out) {
    const Column& c = column(static_cast<int>(kind), col);
    if (!c.plain) {
        scratch_.clear();
        renderer_.RenderText(text, static_cast<int>(col), kind, 0, scratch_);
        out.append(scratch_);
        return;
    }
    if (text.empty() && s_.fillEmptyCells) {
        char* at = out.room(c.filler.size + kPadding);
        out.setEnd(copyPadded(at, c.filler.data, c.filler.size));
        return;
    }
    char* at = out.room(c.open.size + text.size() * (escape_ ? 5 : 1) + c.close.size + kPadding);
    at = copyPadded(at, c.open.data, c.open.size);
    at =
        escape_ ? WriteEscapedMarkup(text, kept_, at) : copyText(at, text.data(), text.size(), end);
    at = copyPadded(at, c.close.data, c.close.size);
    out.setEnd(at);
}

void TextTableRenderer::renderRows(std::string_view lines, std::uint64_t firstRow, ByteBuffer& out,
                                   std::size_t pieceBytes, const HandOver& handOver) {
    const Settings& s = s_;
    const long long h = headerRows_;
    const auto rows = static_cast<long long>(shape_.rows);
    const auto first = static_cast<long long>(firstRow);
    // The row styles as they stand after the rows before this run.
    RowStyleCounter styles =
        RowStyleCounter::After(groupSize_, std::max(0LL, first - 1 - std::max(h, 0LL)));
    const char* p = lines.data();
    const char* const end = p + lines.size();
    for (long long j = first; p < end; ++j) {
        if (s.headAndBody) {
            if (j == 1 && h >= 1) {
                out.append(headOpen_);
            }
            if (j == h + 1 && h >= 1) {
                out.append(headClose_);
            }
            if (j == h + 1) {
                out.append(bodyOpen_);
            }
        }
        // The kind is fixed before the row's tag and holds for its cells.
        RowKind kind = RowKind::Header;
        if (j > h) {
            const int style = styles.next();
            kind = (j == rows && s.lastRowStyle) ? RowKind::LastRow
                   : style == 1                  ? RowKind::Style1
                                                 : RowKind::Style2;
        }
        out.append(rowOpen_[static_cast<std::size_t>(kind)]);
        if (s.rowOnOneLine) {
            out.append(cellIndent_);
        }
        // The line's fields, then empty cells up to the table's columns.
        std::size_t col = 1;
        for (;;) {
            const char* cellEnd = FindCellEnd(p, end);
            writeCell(kind, col++, std::string_view(p, static_cast<std::size_t>(cellEnd - p)), end,
                      out);
            if (out.size() >= pieceBytes) {
                handOver(out);
            }
            if (cellEnd < end && *cellEnd == '\t') {
                p = cellEnd + 1;
                continue;
            }
            p = cellEnd == end                                                ? end
                : *cellEnd == '\r' && cellEnd + 1 < end && cellEnd[1] == '\n' ? cellEnd + 2
                                                                              : cellEnd + 1;
            break;
        }
        for (; col <= shape_.columns; ++col) {
            writeCell(kind, col, {}, end, out);
            if (out.size() >= pieceBytes) {
                handOver(out);
            }
        }
        if (s.rowOnOneLine) {
            out.append(lineBreak_);
        }
        out.append(rowClose_);
        if (out.size() >= pieceBytes) {
            handOver(out);
        }
    }
}

}  // namespace kalupa
