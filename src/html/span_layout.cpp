/*
 * Turns merge markers into colspans and rowspans, one row at a time. The state carried between
 * rows is, for each column, the last row covered from above and the width of the covering cell.
 * Laying a row reads and updates that state, so a run that starts mid-table first gets its state
 * from statesAt, which replays earlier rows without output.
 */
#include "html/span_layout.h"

#include <algorithm>

namespace kalupa {

SpanLayout::SpanLayout(const CellGrid& grid, bool mergeCells, bool rowSpans)
    : grid_(grid), columns_(grid.columnCount() - 1), mergeCells_(mergeCells), rowSpans_(rowSpans) {
    if (rowSpans_) {
        clear();
    }
}

void SpanLayout::clear() {
    // Columns count from 1, so slot 0 is spare.
    const auto size = static_cast<std::size_t>(columns_) + 1;
    state_.coverEnd.assign(size, 0);
    state_.coverWidth.assign(size, 1);
    current_.assign(size, {});
    below_.assign(size, {});
    belowRow_ = 0;
}

void SpanLayout::readRows(int row, int sectionEnd, int lastColumn) {
    const int last = std::min(lastColumn, columns_);
    // The row read ahead last time is reused only if it was read to the same column.
    if (belowRow_ == row && belowColumns_ == last) {
        current_.swap(below_);
    } else {
        for (int b = 1; b <= last; ++b) {
            current_[static_cast<std::size_t>(b)] = grid_.cell(b, row);
        }
    }
    // After the swap below_ holds an old row, so it must not pass for a read-ahead row when the
    // section ends here.
    belowRow_ = 0;
    if (row < sectionEnd) {
        for (int b = 1; b <= last; ++b) {
            below_[static_cast<std::size_t>(b)] = grid_.cell(b, row + 1);
        }
        belowRow_ = row + 1;
        belowColumns_ = last;
    }
}

// Counts the rows joined below `row`, without `row` itself: from row 2 with "^" in rows 3 and 4
// and text in row 5, k stops at 5 and the result is 2.
int SpanLayout::rowsJoining(int row, int col, int width, int sectionEnd) const {
    int k = row + 1;
    for (; k <= sectionEnd; ++k) {
        if (!IsRowSpanMarker(grid_.cell(col, k))) {
            break;
        }
        bool covered = true;
        for (int c = col + 1; c < col + width && covered; ++c) {
            const std::string_view text = grid_.cell(c, k);
            covered = text.empty() || IsRowSpanMarker(text) ||
                      (text.size() == 1 && text[0] == kMergeMarker);
        }
        if (!covered) {
            break;
        }
    }
    return k - row - 1;
}

bool SpanLayout::holdsMarker(int row) const {
    for (int b = 1; b <= columns_; ++b) {
        if (IsRowSpanMarker(grid_.cell(b, row))) {
            return true;
        }
    }
    return false;
}

bool SpanLayout::startsEmpty(int row, const RowSections& sections) const {
    return !rowSpans_ || sections.startsSection(row) || !holdsMarker(row);
}

void SpanLayout::replay(int from, int to, const RowSections& sections) {
    for (int j = from; j < to; ++j) {
        // All columns are laid, as a span left out would be missing from the state.
        layRow(j, sections, columns_, [](int, int, int, std::string_view) {});
    }
}

std::vector<SpanLayout::State> SpanLayout::statesAt(const std::vector<int>& rows,
                                                    const RowSections& sections) {
    std::vector<State> states;
    states.reserve(rows.size());
    int previous = 0;  // the row of the state before, 0 for none
    for (const int row : rows) {
        if (!rowSpans_) {
            states.push_back(state_);
            continue;
        }
        int from = row;
        while (from > previous && from > 1 && !startsEmpty(from, sections)) {
            --from;
        }
        // With "^" in rows 2 to 6 of one section, rows {3, 6} replay 1 and 2, then 3 to 5 from the
        // state kept for 3.
        if (from == previous && previous > 0 && !startsEmpty(from, sections)) {
            setState(states.back());
        } else {
            clear();
        }
        replay(from, row, sections);
        states.push_back(state_);
        previous = row;
    }
    return states;
}

}  // namespace kalupa
