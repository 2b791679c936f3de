// The rows of a run of lines as the renderer from a table's text writes them:
// the ready-made texts of plain cells copied around their texts, and the
// cells that need more handed to the renderer.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "cells/line_scan.h"
#include "html/escape_markup.h"
#include "html/merge.h"
#include "html/stream_render.h"
#include "html/text_direction.h"
#include "platform/cp1250.h"

namespace kalupa {
namespace {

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

void TextTableRenderer::writeGeneralCell(RowKind kind, std::size_t col, std::string_view text,
                                         ByteBuffer& out) {
    scratch_.clear();
    renderer_.RenderText(text, static_cast<int>(col), kind, CellMarkup{}, scratch_);
    appendText(scratch_, out);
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
                // A missing field is an empty cell at the text's end.
                // NOLINTNEXTLINE(bugprone-string-constructor)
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
