// The parts of the renderer from a table's text that merged and joined cells
// need: the layout of each block's rows before they are written, the <col>s
// without the columns folded into spans, and the cells written with spans.

#include <climits>

#include "html/column_groups.h"
#include "html/generator.h"
#include "html/stream_render.h"
#include "html/table_frame.h"
#include "platform/cp1250.h"

namespace kalupa {

void TextTableRenderer::useSpans(const TableSpans& spans, const CellGrid& columnTable) {
    spans_ = std::make_unique<BlockSpans>(spans);
    // A cell written with spans is rendered from the program's text.
    utf8Lines_ = false;
    // The <col>s count the table's columns: none for a folded one.
    if (s_.columnGroups && shape_.rows >= 1 && spans.folded.any()) {
        const TableFrame frame(s_, IndentUnitOf(s_));
        columnGroups_ = ColumnGroupLines(
            s_, frame, columnTable,
            static_cast<int>(std::min<std::size_t>(shape_.columns, INT_MAX - 1)), &spans.folded);
        if (utf8_) {
            columnGroups_ = cp1250::toUtf8(columnGroups_);
        }
    }
}

void TextTableRenderer::writeSpannedCell(RowKind kind, int col, std::string_view text,
                                         const CellMarkup& markup, ByteBuffer& out) {
    scratch_.clear();
    renderer_.RenderText(text, col, kind, markup, scratch_);
    appendText(scratch_, out);
}

}  // namespace kalupa
