/*
 * Reads from the cell texts how many columns a cell spans, in either of two marker forms, and
 * takes the marker off the text.
 */
#include "html/merge.h"

namespace kalupa {

int MergeSpan(const CellGrid& grid, bool merging, int row, int col, int dataCols) {
    if (!merging || col >= dataCols) {
        return 0;
    }
    const std::string_view text = grid.cell(col, row);
    if (text.empty()) {
        return 0;
    }
    // The form is chosen once and holds for the whole span: "A~", "", "", "B" gives 3, and so does
    // "A", "~", "~", "B". "A~" before a filled cell gives 1, not 0.
    const bool trailingMarker = text.back() == kMergeMarker;
    auto isMarkerCell = [](std::string_view cell) {
        return cell.size() == 1 && cell[0] == kMergeMarker;
    };
    if (!trailingMarker && !isMarkerCell(grid.cell(col + 1, row))) {
        return 0;
    }
    int span = 1;
    for (int k = col + 1; k <= dataCols; ++k) {
        const std::string_view next = grid.cell(k, row);
        if (trailingMarker ? !next.empty() : !isMarkerCell(next)) {
            break;
        }
        ++span;
    }
    return span;
}

std::string_view StripMergeMarker(std::string_view text, bool merging) {
    if (merging && !text.empty() && text.back() == kMergeMarker) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace kalupa
