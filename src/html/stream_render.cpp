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
#include "html/merge.h"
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

// Texts of the headers attribute, each followed by 32 readable bytes, and
// nothing before as many.
constexpr char kQuoteBytes[33] = "\"";
constexpr char kHeadersOpenBytes[43] = " headers=\"";
constexpr std::string_view kQuote = std::string_view(kQuoteBytes, sizeof kQuoteBytes).substr(0, 1);
constexpr std::string_view kHeadersOpen =
    std::string_view(kHeadersOpenBytes, sizeof kHeadersOpenBytes).substr(0, 10);
constexpr std::string_view kNothing = kQuote.substr(0, 0);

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
                                     TextEncoding encoding, const ColumnCells* columnCells,
                                     const HeaderIds* ids)
    : s_(settings),
      alignment_(columnAlignment.substr(0, std::min(columnAlignment.size(), shape.columns))),
      shape_(shape),
      plan_(settings, static_cast<long long>(std::min<std::uint64_t>(shape.rows, LLONG_MAX - 1)),
            headerRows.empty() ? 1 : StrToInt(headerRows), numberOr(settings.footerRows, 0),
            numberOr(groupSize, 1)),
      headerColumns_(static_cast<int>(std::clamp<long long>(
          numberOr(settings.headerColumns, 0), 0,
          static_cast<long long>(std::min<std::size_t>(shape.columns, INT_MAX - 1))))),
      markedCells_(headerColumns_ > 0 || settings.accessibleHeaders || settings.headerIds),
      ids_(settings.headerIds ? ids : nullptr),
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
    takeFrame(columnTable);
    if (escape_) {
        // A streamed cell ends at its line's end, so holds no line feed.
        renderer_.EscapeContent({});
    }
    placeColumnTexts(columnTable, columnCells);
    if (markedCells_) {
        placeHeaderAttributes();
    }
}

void TextTableRenderer::placeHeaderAttributes() {
    const auto columns = static_cast<int>(std::min<std::size_t>(shape_.columns, INT_MAX - 1));
    std::string text;
    if (ids_ != nullptr) {
        for (int col = 0; col <= columns; ++col) {
            text.clear();
            const std::string_view over = col == 0 ? std::string_view() : ids_->overColumn(col);
            if (!over.empty()) {
                text = " headers=\"";
                text += over.substr(1);  // the list starts right after the quote
            }
            encode(text, written_);
            headersOpen_.add(written_);
        }
    }
    for (int col = 0; col <= headerColumns_; ++col) {
        const std::string_view label = col == 0 ? "" : renderer_.dataLabel(col);
        text = s_.accessibleHeaders ? " scope=\"row\"" : "";
        text += label;
        encode(text, written_);
        rowHeaderAttributes_.add(written_);
        encode(label, written_);
        rowHeaderAttributes_.add(written_);
    }
    written_.clear();
    rowIdsWritten_.assign(kPadding, '\0');
}

void TextTableRenderer::encode(std::string_view text, std::string& out) const {
    if (!utf8_) {
        out.assign(text);
        return;
    }
    out.resize(3 * text.size() + 1);
    out.resize(static_cast<std::size_t>(cp1250::putUtf8(text.data(), text.size(), out.data()) -
                                        out.data()));
}

void TextTableRenderer::takeFrame(const CellGrid& columnTable) {
    const Settings& settings = s_;
    // The frame's lines, as GenerateTable writes them.
    const TableFrame frame(settings, IndentUnitOf(settings));
    centerOpen_ = frame.centerOpen;
    tableOpen_ = frame.tableOpen;
    captionLine_ = frame.captionLine;
    if (settings.columnGroups) {
        columnGroups_ =
            ColumnGroupLines(settings, frame, columnTable,
                             static_cast<int>(std::min<std::size_t>(shape_.columns, INT_MAX - 1)));
    }
    headOpen_ = frame.headOpen;
    headClose_ = frame.headClose;
    bodyOpen_ = frame.bodyOpen;
    bodyClose_ = frame.bodyClose;
    footOpen_ = frame.footOpen;
    footClose_ = frame.footClose;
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
              &bodyOpen_, &bodyClose_, &footOpen_, &footClose_, &rowClose_, &tableClose_,
              &centerClose_, &rowOpen_[0], &rowOpen_[1], &rowOpen_[2], &rowOpen_[3]}) {
            *text = cp1250::toUtf8(*text);
        }
    }
    sectionLines_ = {headOpen_, headClose_, bodyOpen_, bodyClose_, footOpen_, footClose_};
}

void TextTableRenderer::placeColumnTexts(const CellGrid& columnTable,
                                         const ColumnCells* columnCells) {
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
                // The ">" stands after the same bytes in the markup's encoding.
                const std::size_t tagEnd =
                    utf8_ ? cp1250::toUtf8(plain->open.substr(0, plain->tagEnd)).size()
                          : plain->tagEnd;
                columns[col] = {true,
                                place(plain->open),
                                place(plain->close),
                                place(plain->filler),
                                plain->convertCase,
                                tagEnd};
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
    // A cell that may start right to left is looked at in Windows-1250, and
    // so are the cells with header markup.
    utf8Lines_ = utf8_ && !s_.autoDirection && !markedCells_;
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
    // The section still open after the last row, if any.
    plan_.linesAfterLast(sectionLines_, [&out](std::string_view line) { out.append(line); });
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

void TextTableRenderer::findRowIds(long long row, const char* line, const char* end) {
    rowIds_.clear();
    const char* p = line;
    for (int col = 1; col <= headerColumns_; ++col) {
        const char* cellEnd = FindCellEnd(p, end);
        if (!StripMergeMarker(std::string_view(p, static_cast<std::size_t>(cellEnd - p)),
                              s_.mergeCells)
                 .empty()) {
            rowIds_ += ' ';
            ids_->appendAnchorOf(row, col, rowIds_);
        }
        if (cellEnd == end || *cellEnd != '\t') {
            break;  // the cells after the line's last are empty
        }
        p = cellEnd + 1;
    }
    encode(rowIds_, rowIdsWritten_);
    rowIdsSize_ = rowIdsWritten_.size();
    rowIdsWritten_.append(kPadding, '\0');  // read in fixed moves
}

const char* TextTableRenderer::writeHeaderRow(long long row, RowKind kind, const char* p,
                                              const char* end, ByteBuffer& out,
                                              std::size_t pieceBytes, const HandOver& handOver) {
    std::size_t col = 1;
    auto one = [&](const char* text, std::size_t size) {
        writeMarkedCell(row, kind, col++, std::string_view(text, size), {}, out);
        if (out.size() >= pieceBytes) {
            handOver(out);
        }
    };
    for (;;) {
        const char* cellEnd = FindCellEnd(p, end);
        one(p, static_cast<std::size_t>(cellEnd - p));
        if (cellEnd < end && *cellEnd == '\t') {
            p = cellEnd + 1;
            continue;
        }
        p = PastLineBreak(cellEnd, end);
        break;
    }
    while (col <= shape_.columns) {
        one(end, 0);
    }
    return p;
}

// As RowCells writes the cells of a row.
void TextTableRenderer::writeMarkedCell(long long row, RowKind kind, std::size_t col,
                                        std::string_view text, std::string_view rowIds,
                                        ByteBuffer& out, const LaidSpans& spans) {
    const bool headerRow = plan_.isHeader(row);
    const bool rowHeader = !headerRow && col <= static_cast<std::size_t>(headerColumns_);
    CellMarkup markup{.colSpan = spans.colSpan, .rowSpan = spans.rowSpan};
    further_.clear();
    scratch_.clear();
    if (rowHeader) {
        further_ += renderer_.dataLabel(static_cast<int>(col));  // a row header keeps its label
    }
    if (headerRow || rowHeader) {
        // An empty header cell (such as the corner above the row headers)
        // heads nothing.
        const bool empty = StripMergeMarker(text, s_.mergeCells).empty();
        // The corner: over the row headers' columns alone, where rows with
        // row headers follow, beside the column headers.
        if (empty && headerRow &&
            col + static_cast<std::size_t>(spans.width) - 1 <=
                static_cast<std::size_t>(headerColumns_) &&
            s_.accessibleHeaders && plan_.firstBodyRow() <= plan_.rows() &&
            static_cast<std::size_t>(headerColumns_) < shape_.columns) {
            renderer_.RenderEmptyDataCell(markup, scratch_);
            appendText(scratch_, out);
            return;
        }
        if (!empty) {
            if (s_.accessibleHeaders) {
                // A row header's scope covers its row group's later rows
                // only where its span reaches the group's end.
                markup.scope = headerRow ? "col"
                               : spans.down >= 2 && row + spans.down - 1 >= plan_.sectionEnd(row)
                                   ? "rowgroup"
                                   : "row";
            }
            if (ids_ != nullptr) {
                further_ += " id=\"";
                ids_->appendAnchorOf(row, static_cast<int>(col), further_);
                further_ += '"';
            }
        }
    } else if (ids_ != nullptr) {
        // The streamed ids know the row headers of the row being written
        // alone: row spans with ids and row headers take the grid's way
        // (StreamingAllowed), so a cell over several rows heads no more.
        ids_->appendHeaders(0, static_cast<int>(col), spans.width, 1, rowIds, further_);
    }
    markup.further = further_;
    renderer_.RenderText(text, static_cast<int>(col), rowHeader ? RowKind::Header : kind, markup,
                         scratch_);
    appendText(scratch_, out);
}

void TextTableRenderer::findLaidRowIds(long long row, std::size_t blockRow) {
    rowIds_.clear();
    for (const BlockSpans::Cell* c = spans_->cellsBegin(blockRow);
         c != spans_->cellsEnd(blockRow) && c->col <= headerColumns_; ++c) {
        if (!StripMergeMarker(std::string_view(spans_->text(*c), c->size), s_.mergeCells).empty()) {
            rowIds_ += ' ';
            ids_->appendAnchorOf(row, c->col, rowIds_);
        }
    }
}

void TextTableRenderer::appendText(std::string_view text, ByteBuffer& out) const {
    if (!utf8_) {
        out.append(text);
        return;
    }
    char* at = out.room(3 * text.size() + 1);
    out.setEnd(cp1250::putUtf8(text.data(), text.size(), at));
}

// Writes the rows of one run of lines into a buffer through a pointer of its
// own, which the buffer learns of before anything else touches it. Held in
// a local object whose parts the compiler keeps in registers: the markup is
// written through a char pointer, and a store through one could change any
// member of the renderer as far as the compiler knows.
class TextTableRenderer::RowWriter {
public:
    RowWriter(TextTableRenderer& r, const char* end, ByteBuffer& out, std::size_t pieceBytes,
              const HandOver& handOver)
        : r_(r),
          spans_(r.spans_.get()),
          fill_(r.s_.fillEmptyCells),
          escape_(r.escape_),
          direction_(r.s_.autoDirection),
          utf8_(r.utf8_ && !r.utf8Lines_),  // cell texts to encode here
          // The most bytes a byte of a cell's text becomes.
          expansion_(std::size_t{escape_ ? 5U : 1U} * (utf8_ ? 3U : 1U)),
          forms_(cp1250::packedUtf8Forms().data()),
          end_(end),
          out_(out),
          pieceBytes_(pieceBytes),
          handOver_(handOver) {
        takeBuffer();
    }

    // Writes data row `row` (of `kind`) from the line at `p`, the block's
    // `blockRow`th; returns where the next line starts.
    [[gnu::always_inline]] const char* row(long long row, RowKind kind, const char* p,
                                           std::size_t blockRow) {
        const Settings& s = r_.s_;
        put(r_.rowOpen_[static_cast<std::size_t>(kind)]);
        if (s.rowOnOneLine) {
            put(r_.cellIndent_);
        }
        if (spans_ != nullptr && !spans_->plain(blockRow)) [[unlikely]] {
            if (marked(row)) {
                p = markedLaidCells(row, kind, blockRow, p);
            } else {
                p = spans_->exceptions(blockRow) ? exceptionCells(kind, blockRow, p)
                                                 : laidCells(kind, blockRow);
            }
        } else {
            p = cellsOf(row, kind, p);
        }
        if (s.rowOnOneLine) {
            put(r_.lineBreak_);
        }
        put(r_.rowClose_);
        maybeHandOver();
        return p;
    }

    [[gnu::always_inline]] void put(std::string_view bytes) {
        need(bytes.size());
        std::memcpy(at_, bytes.data(), bytes.size());
        at_ += bytes.size();
    }

    void finish() { out_.setEnd(at_); }

private:
    // Calls visit(column, text, size) for the line's fields, then for empty
    // cells up to the table's columns; returns where the next line starts.
    template <typename Visit>
    [[gnu::always_inline]] const char* forEachCell(const char* p, Visit&& visit) {
        const std::size_t columnCount = r_.shape_.columns;
        std::size_t col = 1;
        for (;;) {
            const char* cellEnd = FindCellEnd(p, end_);
            visit(col, p, static_cast<std::size_t>(cellEnd - p));
            ++col;
            if (cellEnd < end_ && *cellEnd == '\t') {
                p = cellEnd + 1;
                continue;
            }
            p = PastLineBreak(cellEnd, end_);
            break;
        }
        for (; col <= columnCount; ++col) {
            visit(col, end_, 0);
        }
        return p;
    }

    // The cells of a row: plain ones unless the row's cells carry header
    // markup (header rows with scope or ids, row headers, headers).
    [[gnu::always_inline]] const char* cellsOf(long long row, RowKind kind, const char* p) {
        const std::vector<Column>& columns = r_.columns_[static_cast<std::size_t>(kind)];
        const Column* const own = columns.data();
        const std::size_t owned = columns.size();
        if (r_.markedCells_) [[unlikely]] {
            if (r_.plan_.isHeader(row)) {
                if (r_.s_.accessibleHeaders || r_.ids_ != nullptr) {
                    return headerRowCells(row, kind, p);
                }
            } else if (r_.headerColumns_ > 0 || r_.ids_ != nullptr) {
                return bodyRowCells(row, kind, p);
            }
        }
        return forEachCell(
            p, [&](std::size_t col, const char* text, std::size_t size)
                   __attribute__((always_inline)) {
                       cell(kind, col < owned ? own[col] : own[owned - 1], col, text, size);
                   });
    }

    // Whether the cells of data row `row` carry header markup: a header
    // row's scope or ids, a body or footer row's row headers or headers.
    [[gnu::always_inline]] bool marked(long long row) const {
        if (!r_.markedCells_) {
            return false;
        }
        return r_.plan_.isHeader(row) ? r_.s_.accessibleHeaders || r_.ids_ != nullptr
                                      : r_.headerColumns_ > 0 || r_.ids_ != nullptr;
    }

    // A row with header markup that the block's span layout lays out, each
    // cell written by the renderer with its spans: the cells the layout
    // starts, or the row's fields but for those covered from above. Returns
    // where the next line starts.
    const char* markedLaidCells(long long row, RowKind kind, std::size_t blockRow, const char* p) {
        if (r_.ids_ != nullptr && r_.headerColumns_ > 0 && !r_.plan_.isHeader(row)) {
            r_.findLaidRowIds(row, blockRow);
        } else {
            r_.rowIds_.clear();
        }
        out_.setEnd(at_);
        auto one = [&](std::size_t col, std::string_view text, const LaidSpans& spans) {
            r_.writeMarkedCell(row, kind, col, text, r_.rowIds_, out_, spans);
            if (out_.size() >= pieceBytes_) {
                handOver_(out_);
            }
        };
        const BlockSpans::Cell* x = spans_->cellsBegin(blockRow);
        const BlockSpans::Cell* const xEnd = spans_->cellsEnd(blockRow);
        if (!spans_->exceptions(blockRow)) {
            for (; x != xEnd; ++x) {
                one(static_cast<std::size_t>(x->col), std::string_view(spans_->text(*x), x->size),
                    {x->colSpan, x->rowSpan, x->width, x->down});
            }
        } else {
            const char* next = p;
            for (std::size_t col = 1; col <= r_.shape_.columns; ++col) {
                std::string_view text(end_, 0);
                if (next != nullptr) {
                    const char* cellEnd = FindCellEnd(next, end_);
                    text = std::string_view(next, static_cast<std::size_t>(cellEnd - next));
                    next = cellEnd < end_ && *cellEnd == '\t' ? cellEnd + 1 : nullptr;
                }
                if (x == xEnd || static_cast<std::size_t>(x->col) != col) {
                    one(col, text, {});
                    continue;
                }
                const BlockSpans::Cell& c = *x++;
                if (c.rowSpan >= 1) {  // 0: covered from above
                    one(col, text, {0, c.rowSpan, 1, c.down});
                }
            }
        }
        takeBuffer();
        return spans_->rowEnd(blockRow);
    }

    // A row whose cells the block's span layout gives, each with its spans;
    // returns where the next line starts.
    const char* laidCells(RowKind kind, std::size_t blockRow) {
        const std::vector<Column>& columns = r_.columns_[static_cast<std::size_t>(kind)];
        const Column* const own = columns.data();
        const std::size_t owned = columns.size();
        const bool merging = r_.s_.mergeCells;
        for (const BlockSpans::Cell* c = spans_->cellsBegin(blockRow);
             c != spans_->cellsEnd(blockRow); ++c) {
            const auto col = static_cast<std::size_t>(c->col);
            const char* text = c->size > 0 ? spans_->text(*c) : end_;
            if (c->colSpan >= 2 || c->rowSpan >= 2 ||
                (merging && c->size > 0 && text[c->size - 1] == kMergeMarker)) {
                spannedCell(kind, c->col, std::string_view(text, c->size),
                            {.colSpan = c->colSpan, .rowSpan = c->rowSpan});
            } else {
                cell(kind, col < owned ? own[col] : own[owned - 1], col, text, c->size);
            }
        }
        return spans_->rowEnd(blockRow);
    }

    // A row written from its fields but for those the block's span layout
    // lists: cells covered from above are left out, and those that the rows
    // below join take their row spans. Returns where the next line starts.
    const char* exceptionCells(RowKind kind, std::size_t blockRow, const char* p) {
        const std::vector<Column>& columns = r_.columns_[static_cast<std::size_t>(kind)];
        const Column* const own = columns.data();
        const std::size_t owned = columns.size();
        const BlockSpans::Cell* x = spans_->cellsBegin(blockRow);
        const BlockSpans::Cell* const xEnd = spans_->cellsEnd(blockRow);
        const char* next = p;
        for (std::size_t col = 1; col <= r_.shape_.columns; ++col) {
            const char* text = end_;
            std::size_t size = 0;
            if (next != nullptr) {
                const char* cellEnd = FindCellEnd(next, end_);
                text = next;
                size = static_cast<std::size_t>(cellEnd - next);
                next = cellEnd < end_ && *cellEnd == '\t' ? cellEnd + 1 : nullptr;
            }
            const Column& c = col < owned ? own[col] : own[owned - 1];
            const char* const shown = size > 0 ? text : end_;
            if (x == xEnd || static_cast<std::size_t>(x->col) != col) {
                cell(kind, c, col, shown, size);
                continue;
            }
            const int rowSpan = x->rowSpan;
            ++x;
            if (rowSpan == 1) {
                cell(kind, c, col, shown, size);
            } else if (rowSpan >= 2) {
                spannedCell(kind, static_cast<int>(col), std::string_view(text, size),
                            {.rowSpan = rowSpan});
            }
        }
        return spans_->rowEnd(blockRow);
    }

    // A cell with spans or a merge marker, written by the renderer.
    void spannedCell(RowKind kind, int col, std::string_view text, const CellMarkup& markup) {
        out_.setEnd(at_);
        r_.writeSpannedCell(kind, col, text, markup, out_);
        takeBuffer();
        maybeHandOver();
    }

    // A header row's cells with scope or ids, written by the renderer.
    [[gnu::always_inline]] const char* headerRowCells(long long row, RowKind kind, const char* p) {
        out_.setEnd(at_);
        p = r_.writeHeaderRow(row, kind, p, end_, out_, pieceBytes_, handOver_);
        takeBuffer();
        return p;
    }

    // A body or footer row's cells: its row headers (with their column's data
    // label, scope and ids) and, with ids, every other cell's headers, put
    // into the ready-made texts where they serve.
    [[gnu::always_inline]] const char* bodyRowCells(long long row, RowKind kind, const char* p) {
        const HeaderIds* ids = r_.ids_;
        if (ids != nullptr && r_.headerColumns_ > 0) {
            r_.findRowIds(row, p, end_);
        } else {
            r_.rowIds_.clear();
            r_.rowIdsSize_ = 0;
        }
        const auto headerColumns = static_cast<std::size_t>(r_.headerColumns_);
        const bool merging = r_.s_.mergeCells;
        std::string& attributes = r_.attributes_;
        // The columns' texts in locals, as plainCells has them.
        const std::vector<Column>& columns = r_.columns_[static_cast<std::size_t>(kind)];
        const Column* const own = columns.data();
        const std::size_t owned = columns.size();
        const std::vector<Column>& headers = r_.columns_[static_cast<std::size_t>(RowKind::Header)];
        const Column* const headerOwn = headers.data();
        const std::size_t headerOwned = headers.size();
        return forEachCell(
            p, [&](std::size_t col, const char* text,
                   std::size_t size) __attribute__((always_inline)) {
                if (col <= headerColumns) {
                    const bool empty = size == 0 || (merging && size == 1 && *text == kMergeMarker);
                    const std::string_view fixed =
                        r_.rowHeaderAttributes_[2 * col + (empty ? 1 : 0)];
                    std::string_view id = kNothing;
                    if (ids != nullptr && !empty) {
                        attributes.assign(" id=\"");
                        ids->appendAnchorOf(row, static_cast<int>(col), attributes);
                        attributes += '"';
                        r_.encode(attributes, r_.written_);
                        const std::size_t written = r_.written_.size();
                        r_.written_.append(kPadding, '\0');  // read in fixed moves
                        id = {r_.written_.data(), written};
                    }
                    attributedCell(row, kind,
                                   col < headerOwned ? headerOwn[col] : headerOwn[headerOwned - 1],
                                   col, text, size, fixed, id, kNothing);
                } else if (ids != nullptr) {
                    // The ids over the column, those of the row's row headers.
                    const std::string_view over = r_.headersOpen_[col];
                    const std::string_view rowIds(r_.rowIdsWritten_.data(), r_.rowIdsSize_);
                    const Column& c = col < owned ? own[col] : own[owned - 1];
                    if (!over.empty()) {
                        attributedCell(row, kind, c, col, text, size, over, rowIds, kQuote);
                    } else if (!rowIds.empty()) {
                        attributedCell(row, kind, c, col, text, size, kHeadersOpen,
                                       rowIds.substr(1), kQuote);
                    } else {
                        cell(kind, c, col, text, size);
                    }
                } else {
                    cell(kind, col < owned ? own[col] : own[owned - 1], col, text, size);
                }
            });
    }

    // A cell of a row of `kind` with attributes besides its style's (that of
    // `c`), the bytes of `a`, `b` and `c3` in the markup's encoding: its
    // ready-made texts with the attributes before the ">", or the general way.
    [[gnu::always_inline]] void attributedCell(long long row, RowKind kind, const Column& c,
                                               std::size_t col, const char* text, std::size_t size,
                                               std::string_view a, std::string_view b,
                                               std::string_view c3) {
        if (!c.plain || c.convertCase != nullptr ||
            (direction_ && MayStartRightToLeft(std::string_view(text, size)))) {
            out_.setEnd(at_);
            r_.writeMarkedCell(row, kind, col, std::string_view(text, size), r_.rowIds_, out_);
            takeBuffer();
            maybeHandOver();
            return;
        }
        need(c.open.size + c.filler.size + a.size() + b.size() + c3.size() + size * expansion_ +
             c.close.size + 3 * kPadding);
        at_ = copyPadded(at_, c.open.data, c.tagEnd);
        // Each piece is followed by kPadding readable bytes.
        at_ = copyPadded(at_, a.data(), a.size());
        at_ = copyPadded(at_, b.data(), b.size());
        at_ = copyPadded(at_, c3.data(), c3.size());
        if (size == 0 && fill_) {
            at_ = copyPadded(at_, c.filler.data + c.tagEnd, c.filler.size - c.tagEnd);
        } else {
            at_ = copyPadded(at_, c.open.data + c.tagEnd, c.open.size - c.tagEnd);
            cellText(text, size);
            at_ = copyPadded(at_, c.close.data, c.close.size);
        }
        maybeHandOver();
    }

    // Whatever wrote into the buffer the other way is followed from its end.
    [[gnu::always_inline]] void takeBuffer() {
        at_ = out_.room(0);
        limit_ = out_.data() + out_.capacity();
        base_ = out_.data();
    }

    [[gnu::always_inline]] void need(std::size_t count) {
        if (static_cast<std::size_t>(limit_ - at_) < count) {
            out_.setEnd(at_);
            at_ = out_.room(count);
            limit_ = out_.data() + out_.capacity();
            base_ = out_.data();
        }
    }

    [[gnu::always_inline]] void maybeHandOver() {
        if (static_cast<std::size_t>(at_ - base_) >= pieceBytes_) {
            out_.setEnd(at_);
            handOver_(out_);
            takeBuffer();
        }
    }

    [[gnu::always_inline]] void putText(const char* text, std::size_t size, const char* textEnd) {
        if (utf8_) {
            // Eight bytes at a time, each stored whole and counted only when
            // it belongs to the text: no branch on the cell's length, which
            // varies from cell to cell.
            while (size >= 1 && textEnd - text >= 8) {
                const std::size_t take = std::min<std::size_t>(size, 8);
                for (std::size_t k = 0; k < 8; ++k) {
                    const std::uint32_t form = forms_[static_cast<unsigned char>(text[k])];
                    std::memcpy(at_, &form, 4);
                    at_ += cp1250::packedLength(form) & (std::size_t{0} - (k < take ? 1 : 0));
                }
                text += take;
                size -= take;
            }
            for (std::size_t i = 0; i < size; ++i) {
                const std::uint32_t form = forms_[static_cast<unsigned char>(text[i])];
                std::memcpy(at_, &form, 4);
                at_ += cp1250::packedLength(form);
            }
        } else {
            at_ = copyText(at_, text, size, textEnd);
        }
    }

    // One cell: its ready-made texts around the text, or the general way.
    [[gnu::always_inline]] void cell(RowKind kind, const Column& c, std::size_t col,
                                     const char* text, std::size_t size) {
        if (!c.plain || (direction_ && MayStartRightToLeft(std::string_view(text, size))))
            [[unlikely]] {
            out_.setEnd(at_);
            r_.writeGeneralCell(kind, col, std::string_view(text, size), out_);
            takeBuffer();
        } else if (size == 0 && fill_) {
            need(c.filler.size + kPadding);
            at_ = copyPadded(at_, c.filler.data, c.filler.size);
        } else {
            need(c.open.size + size * expansion_ + c.close.size + kPadding);
            at_ = copyPadded(at_, c.open.data, c.open.size);
            if (c.convertCase != nullptr) [[unlikely]] {
                convertedCase(c, text, size);
            } else {
                cellText(text, size);
            }
            at_ = copyPadded(at_, c.close.data, c.close.size);
        }
        maybeHandOver();
    }

    // A cell's text, escaped when it holds markup characters and escaping
    // is on; the buffer has room for it.
    [[gnu::always_inline]] void cellText(const char* text, std::size_t size) {
        if (escape_ && holdsMarkup(text, size, end_)) [[unlikely]] {
            std::string& escaped = r_.escaped_;
            escaped.clear();
            AppendEscapedMarkup(std::string_view(text, size), {}, escaped);
            putText(escaped.data(), escaped.size(), escaped.data() + escaped.size());
        } else {
            putText(text, size, end_);
        }
    }

    // A cell's text in its letter case, escaped first: the case converts the
    // entities' names too.
    [[gnu::always_inline]] void convertedCase(const Column& c, const char* text, std::size_t size) {
        std::string& converted = r_.converted_;
        converted.clear();
        if (escape_ && holdsMarkup(text, size, end_)) {
            AppendEscapedMarkup(std::string_view(text, size), {}, converted);
        } else {
            converted.append(text, size);
        }
        c.convertCase(converted.data(), converted.size());
        need(c.open.size + converted.size() * expansion_ + c.close.size + kPadding);
        putText(converted.data(), converted.size(), converted.data() + converted.size());
    }

    TextTableRenderer& r_;
    const BlockSpans* const spans_;  // the block's layout, when cells span
    const bool fill_;
    const bool escape_;
    const bool direction_;
    const bool utf8_;
    const std::size_t expansion_;
    const std::uint32_t* const forms_;
    const char* const end_;
    ByteBuffer& out_;
    const std::size_t pieceBytes_;
    const HandOver& handOver_;
    char* at_ = nullptr;
    char* limit_ = nullptr;
    char* base_ = nullptr;
};

void TextTableRenderer::renderRows(std::string_view lines, std::uint64_t firstRow, ByteBuffer& out,
                                   std::size_t pieceBytes, const HandOver& handOver) {
    const auto first = static_cast<long long>(firstRow);
    // The row styles as they stand after the rows before this run.
    RowStyleCounter styles = plan_.stylesBefore(first);
    const char* p = lines.data();
    const char* const end = p + lines.size();
    if (spans_) {
        spans_->lay(lines, first);
    }
    RowWriter writer(*this, end, out, pieceBytes, handOver);
    std::size_t blockRow = 0;  // the row within the block, for its spans
    for (long long j = first; p < end; ++j, ++blockRow) {
        plan_.linesBefore(j, sectionLines_, [&writer](std::string_view line) { writer.put(line); });
        const RowKind kind = plan_.kindOf(j, styles);
        // A row that cells above cover whole is no row of the markup.
        if (spans_ && !spans_->plain(blockRow) && !spans_->exceptions(blockRow) &&
            spans_->withoutCells(blockRow)) {
            p = spans_->rowEnd(blockRow);
            continue;
        }
        p = writer.row(j, kind, p, blockRow);
    }
    writer.finish();
}

}  // namespace kalupa
