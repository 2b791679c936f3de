#include "html/stream_render.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <unordered_map>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "cells/line_scan.h"
#include "cells/row_labels.h"
#include "html/column_groups.h"
#include "html/escape_markup.h"
#include "html/generator.h"
#include "html/table_frame.h"
#include "html/text_direction.h"
#include "platform/cp1250.h"
#include "platform/str_to_int.h"

namespace kalupa {
namespace {

int numberOr(std::string_view text, int empty) {
    return text.empty() ? empty : StrToInt(text);
}

// S + I + I: the indent of a cell's line.
std::string cellIndentOf(const Settings& s) {
    const std::string unit = IndentUnitOf(s);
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

// Whether [from, from + size) of a text ending at `end` holds & < or >.
inline bool holdsMarkup(const char* from, std::size_t size, const char* end) {
#if defined(__SSE2__)
    if (size <= 16 && end - from >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        const auto bits = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('&')),
                                           _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('<')),
                                                        _mm_cmpeq_epi8(v, _mm_set1_epi8('>'))))));
        return (bits & ((1u << size) - 1)) != 0;
    }
#endif
    for (std::size_t i = 0; i < size; ++i) {
        if (from[i] == '&' || from[i] == '<' || from[i] == '>') {
            return true;
        }
    }
    return false;
}

}  // namespace

TextTableRenderer::TextTableRenderer(const Settings& settings, std::string_view columnAlignment,
                                     const CellGrid& columnTable, std::string_view headerRows,
                                     std::string_view groupSize, TableShape shape,
                                     TextEncoding encoding, const ColumnCells* columnCells)
    : s_(settings),
      alignment_(columnAlignment.substr(0, std::min(columnAlignment.size(), shape.columns))),
      shape_(shape),
      headerRows_(headerRows.empty() ? 1 : StrToInt(headerRows)),
      groupSize_(numberOr(groupSize, 1)),
      escape_(settings.escapeMarkup),
      utf8_(encoding == TextEncoding::Utf8),
      lineBreak_(settings.allOnOneLine ? "" : "\r\n"),
      cellIndent_(cellIndentOf(settings)),
      // With one line per cell, each cell carries its indent and line break;
      // with a row on one line, the row line does.
      renderer_(settings, alignment_, columnTable,
                settings.rowOnOneLine ? std::string_view() : std::string_view(cellIndent_),
                settings.rowOnOneLine ? std::string_view() : std::string_view(lineBreak_),
                columnCells) {
    // The frame's lines, as GenerateTable writes them.
    const TableFrame frame(settings, IndentUnitOf(settings));
    centerOpen_ = frame.centerOpen;
    tableOpen_ = frame.tableOpen;
    captionLine_ = frame.captionLine;
    if (settings.columnGroups) {
        columnGroups_ =
            ColumnGroupLines(settings, frame, columnTable,
                             static_cast<int>(std::min<std::size_t>(shape.columns, INT_MAX - 1)));
    }
    headOpen_ = frame.headOpen;
    headClose_ = frame.headClose;
    bodyOpen_ = frame.bodyOpen;
    bodyClose_ = frame.bodyClose;
    for (std::size_t kind = 0; kind < 4; ++kind) {
        rowOpen_[kind] = frame.rowOpen[kind];
    }
    rowClose_ = frame.rowClose;
    tableClose_ = frame.tableClose;
    centerClose_ = frame.centerClose;
    if (utf8_) {
        // The indent and the line break are ASCII; the cell renderer keeps them.
        for (std::string* text :
             {&centerOpen_, &tableOpen_, &captionLine_, &columnGroups_, &headOpen_, &headClose_,
              &bodyOpen_, &bodyClose_, &rowClose_, &tableClose_, &centerClose_, &rowOpen_[0],
              &rowOpen_[1], &rowOpen_[2], &rowOpen_[3]}) {
            *text = cp1250::toUtf8(*text);
        }
    }

    if (escape_) {
        // A streamed cell ends at its line's end, so holds no line feed.
        renderer_.EscapeContent({});
    }
    // Columns up to the last one with an alignment code or a row of the
    // column table have styles of their own; every later one takes the first.
    // Texts shared by many columns stand once in the arena.
    const std::size_t own =
        std::max({alignment_.size(), static_cast<std::size_t>(columnTable.writtenRowCount()),
                  columnCells != nullptr ? columnCells->dataLabels.size() : std::size_t{0}});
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
                columns[col] = {true, place(plain->open), place(plain->close), place(plain->filler),
                                plain->convertCase};
            }
        }
        columns[0] = columns.back();
    }
    arena_.reserve(utf8_ ? 3 * arenaSize : arenaSize);
    // Offsets of the program's texts become places of the written ones.
    std::unordered_map<std::size_t, Text> written;
    std::size_t offset = 0;
    for (const std::string_view text : texts) {
        written[offset] = {reinterpret_cast<const char*>(arena_.size()), text.size()};
        if (utf8_) {
            const std::string form = cp1250::toUtf8(text);
            written[offset].size = form.size();
            arena_ += form;
        } else {
            arena_ += text;
        }
        arena_.append(kPadding, '\0');
        offset += text.size() + kPadding;
    }
    // A cell that may start right to left is looked at in Windows-1250.
    utf8Lines_ = utf8_ && !settings.autoDirection;
    for (std::vector<Column>& columns : columns_) {
        for (Column& column : columns) {
            // A letter case is converted in Windows-1250, before the text is encoded.
            if (column.convertCase != nullptr) {
                utf8Lines_ = false;
            }
            if (!column.plain) {
                utf8Lines_ = false;
                continue;
            }
            for (Text* text : {&column.open, &column.close, &column.filler}) {
                const Text& at = written[reinterpret_cast<std::size_t>(text->data)];
                *text = {arena_.data() + reinterpret_cast<std::size_t>(at.data), at.size};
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
    out.append(columnGroups_);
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

void TextTableRenderer::writeGeneralCell(RowKind kind, std::size_t col, std::string_view text,
                                         ByteBuffer& out) {
    scratch_.clear();
    renderer_.RenderText(text, static_cast<int>(col), kind, CellMarkup{}, scratch_);
    appendText(scratch_, out);
}

void TextTableRenderer::appendText(std::string_view text, ByteBuffer& out) const {
    if (!utf8_) {
        out.append(text);
        return;
    }
    char* at = out.room(3 * text.size() + 1);
    out.setEnd(cp1250::putUtf8(text.data(), text.size(), at));
}

void TextTableRenderer::renderRows(std::string_view lines, std::uint64_t firstRow, ByteBuffer& out,
                                   std::size_t pieceBytes, const HandOver& handOver) {
    const Settings& s = s_;
    const long long h = headerRows_;
    const auto rows = static_cast<long long>(shape_.rows);
    const auto first = static_cast<long long>(firstRow);
    // Held in locals: the markup is written through a char pointer, and a
    // store through one could change any member as far as the compiler knows.
    const bool fill = s.fillEmptyCells;
    const bool escape = escape_;
    const bool direction = s.autoDirection;
    const bool utf8 = utf8_ && !utf8Lines_;  // cell texts to encode here
    const std::size_t columnCount = shape_.columns;
    const std::uint32_t* const forms = cp1250::packedUtf8Forms().data();
    // The most bytes a byte of a cell's text becomes.
    const std::size_t expansion = (escape ? 5 : 1) * (utf8 ? 3 : 1);
    // The row styles as they stand after the rows before this run.
    RowStyleCounter styles =
        RowStyleCounter::After(groupSize_, std::max(0LL, first - 1 - std::max(h, 0LL)));
    const char* p = lines.data();
    const char* const end = p + lines.size();
    if (spans_) {
        spans_->lay(lines, first);
    }

    // The buffer is written through `at` up to `limit`; it learns where the
    // bytes end before anything else touches it.
    char* at = out.room(0);
    char* limit = out.data() + out.capacity();
    char* base = out.data();
    auto need = [&](std::size_t count) __attribute__((always_inline)) {
        if (static_cast<std::size_t>(limit - at) < count) {
            out.setEnd(at);
            at = out.room(count);
            limit = out.data() + out.capacity();
            base = out.data();
        }
    };
    auto put = [&](std::string_view bytes) __attribute__((always_inline)) {
        need(bytes.size());
        std::memcpy(at, bytes.data(), bytes.size());
        at += bytes.size();
    };
    auto maybeHandOver = [&]() __attribute__((always_inline)) {
        if (static_cast<std::size_t>(at - base) >= pieceBytes) {
            out.setEnd(at);
            handOver(out);
            at = out.room(0);
            limit = out.data() + out.capacity();
            base = out.data();
        }
    };
    auto putText = [&](const char* text, std::size_t size, const char* textEnd)
        __attribute__((always_inline)) {
        if (utf8) {
            // Eight bytes at a time, each stored whole and counted only when
            // it belongs to the text: no branch on the cell's length, which
            // varies from cell to cell.
            while (size >= 1 && textEnd - text >= 8) {
                const std::size_t take = std::min<std::size_t>(size, 8);
                for (std::size_t k = 0; k < 8; ++k) {
                    const std::uint32_t form = forms[static_cast<unsigned char>(text[k])];
                    std::memcpy(at, &form, 4);
                    at += cp1250::packedLength(form) & (std::size_t{0} - (k < take ? 1 : 0));
                }
                text += take;
                size -= take;
            }
            for (std::size_t i = 0; i < size; ++i) {
                const std::uint32_t form = forms[static_cast<unsigned char>(text[i])];
                std::memcpy(at, &form, 4);
                at += cp1250::packedLength(form);
            }
        } else {
            at = copyText(at, text, size, textEnd);
        }
    };
    // One cell: its ready-made texts around the text, or the general way.
    auto cell = [&](RowKind kind, const Column& c, std::size_t col, const char* text,
                    std::size_t size) __attribute__((always_inline)) {
        if (!c.plain || (direction && MayStartRightToLeft(std::string_view(text, size))))
            [[unlikely]] {
            out.setEnd(at);
            writeGeneralCell(kind, col, std::string_view(text, size), out);
            at = out.room(0);
            limit = out.data() + out.capacity();
            base = out.data();
        } else if (size == 0 && fill) {
            need(c.filler.size + kPadding);
            at = copyPadded(at, c.filler.data, c.filler.size);
        } else {
            need(c.open.size + size * expansion + c.close.size + kPadding);
            at = copyPadded(at, c.open.data, c.open.size);
            if (c.convertCase != nullptr) [[unlikely]] {
                // Escaped first: the case converts the entities' names too.
                converted_.clear();
                if (escape && holdsMarkup(text, size, end)) {
                    AppendEscapedMarkup(std::string_view(text, size), {}, converted_);
                } else {
                    converted_.append(text, size);
                }
                c.convertCase(converted_.data(), converted_.size());
                need(c.open.size + converted_.size() * expansion + c.close.size + kPadding);
                putText(converted_.data(), converted_.size(),
                        converted_.data() + converted_.size());
            } else if (escape && holdsMarkup(text, size, end)) [[unlikely]] {
                escaped_.clear();
                AppendEscapedMarkup(std::string_view(text, size), {}, escaped_);
                putText(escaped_.data(), escaped_.size(), escaped_.data() + escaped_.size());
            } else {
                putText(text, size, end);
            }
            at = copyPadded(at, c.close.data, c.close.size);
        }
        maybeHandOver();
    };
    std::size_t blockRow = 0;  // the row within the block, for its spans
    for (long long j = first; p < end; ++j, ++blockRow) {
        if (s.headAndBody) {
            if (j == 1 && h >= 1) {
                put(headOpen_);
            }
            if (j == h + 1 && h >= 1) {
                put(headClose_);
            }
            if (j == h + 1) {
                put(bodyOpen_);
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
        const bool spanned = spans_ && !spans_->plain(blockRow) && !spans_->exceptions(blockRow);
        // A row that cells above cover whole is no row of the markup.
        if (spanned && spans_->withoutCells(blockRow)) {
            p = spans_->rowEnd(blockRow);
            continue;
        }
        put(rowOpen_[static_cast<std::size_t>(kind)]);
        if (s.rowOnOneLine) {
            put(cellIndent_);
        }
        // The line's fields, then empty cells up to the table's columns.
        const std::vector<Column>& columns = columns_[static_cast<std::size_t>(kind)];
        const Column* const own = columns.data();
        const std::size_t owned = columns.size();
        std::size_t col = 1;
        if (spanned) {
            // The cells the layout starts in the row, with their spans.
            const bool merging = s.mergeCells;
            for (const BlockSpans::Cell* c = spans_->cellsBegin(blockRow);
                 c != spans_->cellsEnd(blockRow); ++c) {
                const auto column = static_cast<std::size_t>(c->col);
                if (c->colSpan >= 2 || c->rowSpan >= 2 ||
                    (merging && c->size > 0 && spans_->text(*c)[c->size - 1] == kMergeMarker)) {
                    out.setEnd(at);
                    writeMarkedCell(kind, c->col, std::string_view(spans_->text(*c), c->size),
                                    {.colSpan = c->colSpan, .rowSpan = c->rowSpan}, out);
                    at = out.room(0);
                    limit = out.data() + out.capacity();
                    base = out.data();
                    maybeHandOver();
                } else {
                    cell(kind, column < owned ? own[column] : own[owned - 1], column,
                         c->size > 0 ? spans_->text(*c) : end, c->size);
                }
            }
            p = spans_->rowEnd(blockRow);
            col = columnCount + 1;
        }
        if (spans_ && spans_->exceptions(blockRow)) {
            // The row's fields but for the cells covered from above, and
            // with the spans of those joined from below.
            const BlockSpans::Cell* x = spans_->cellsBegin(blockRow);
            const BlockSpans::Cell* const xEnd = spans_->cellsEnd(blockRow);
            const char* next = p;
            for (; col <= columnCount; ++col) {
                const char* text = end;
                std::size_t size = 0;
                if (next != nullptr) {
                    const char* cellEnd = FindCellEnd(next, end);
                    text = next;
                    size = static_cast<std::size_t>(cellEnd - next);
                    next = cellEnd < end && *cellEnd == '\t' ? cellEnd + 1 : nullptr;
                }
                const Column& c = col < owned ? own[col] : own[owned - 1];
                if (x == xEnd || static_cast<std::size_t>(x->col) != col) {
                    cell(kind, c, col, size > 0 ? text : end, size);
                    continue;
                }
                const int rowSpan = x->rowSpan;
                ++x;
                if (rowSpan == 1) {
                    cell(kind, c, col, size > 0 ? text : end, size);
                } else if (rowSpan >= 2) {
                    out.setEnd(at);
                    writeMarkedCell(kind, static_cast<int>(col), std::string_view(text, size),
                                    {.rowSpan = rowSpan}, out);
                    at = out.room(0);
                    limit = out.data() + out.capacity();
                    base = out.data();
                    maybeHandOver();
                }
            }
            p = spans_->rowEnd(blockRow);
        }
        while (!spanned && !(spans_ && spans_->exceptions(blockRow))) {
            const char* cellEnd = FindCellEnd(p, end);
            cell(kind, col < owned ? own[col] : own[owned - 1], col, p,
                 static_cast<std::size_t>(cellEnd - p));
            ++col;
            if (cellEnd < end && *cellEnd == '\t') {
                p = cellEnd + 1;
                continue;
            }
            p = PastLineBreak(cellEnd, end);
            break;
        }
        for (; col <= columnCount; ++col) {
            cell(kind, col < owned ? own[col] : own[owned - 1], col, end, 0);
        }
        if (s.rowOnOneLine) {
            put(lineBreak_);
        }
        put(rowClose_);
        maybeHandOver();
    }
    out.setEnd(at);
}

}  // namespace kalupa
