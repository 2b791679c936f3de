// The cells the renderer from a table's text writes with header markup:
// header cells with scope and ids, row headers with their data labels, and
// the headers of the cells they head.

#include <climits>
#include <string>
#include <string_view>

#include "cells/line_scan.h"
#include "html/merge.h"
#include "html/stream_render.h"

namespace kalupa {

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

}  // namespace kalupa
