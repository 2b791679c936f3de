#pragma once

#include <string_view>
#include <vector>

#include "cells/cell_grid.h"
#include "html/merge.h"
#include "html/row_sections.h"

namespace kalupa {

inline constexpr char kRowSpanMarker = '^';

// A cell whose text is exactly "^".
inline bool IsRowSpanMarker(std::string_view text) {
    return text.size() == 1 && text[0] == kRowSpanMarker;
}

// Lays out the cells of a table row after row, as its merge markers say: "~"
// spans columns (MergeSpan) and, with row spans on, a cell "^" joins the cell
// above it. A cell of several columns takes the rows below it in which its
// first column is "^" and each other column is "^", "~" or empty, so that
// rectangles merge; a "^" that cannot join anything (the first row of a
// section, or under a part of a wider cell) stays a cell with its text.
// Positions a cell above covers are laid out as nothing.
class SpanLayout {
public:
    // What reaches into the next row from the rows laid out before it.
    struct State {
        std::vector<int> coverEnd;    // [column]: the last row a cell above covers there
        std::vector<int> coverWidth;  // [column]: the columns of that cell
    };

    SpanLayout(const CellGrid& grid, bool mergeCells, bool rowSpans);

    // Lays out data row `row` from column 1 to `lastColumn`: calls
    // place(column, colSpan, rowSpan, text) for every cell that starts there,
    // colSpan 0 for no colspan, rowSpan 1 for no rowspan, with the cell's
    // text. Rows must come in order, each section's from its first.
    template <typename Place>
    void layRow(int row, const RowSections& sections, int lastColumn, Place&& place) {
        const int sectionEnd = rowSpans_ ? sections.sectionEnd(row) : row;
        if (rowSpans_) {
            readRows(row, sectionEnd, lastColumn);
        }
        for (int b = 1; b <= lastColumn;) {
            const auto at = static_cast<std::size_t>(b);
            if (rowSpans_ && state_.coverEnd[at] >= row) {
                b += state_.coverWidth[at];
                continue;
            }
            const int span = mergeCells_ ? MergeSpan(grid_, true, row, b, columns_) : 0;
            const int width = span >= 1 ? span : 1;
            int down = 1;
            // The row below read once: most cells have no "^" under them.
            if (rowSpans_ && row < sectionEnd && IsRowSpanMarker(below_[at])) {
                down = rowsJoining(row, b, width, sectionEnd) + 1;
                if (down > 1) {
                    state_.coverEnd[static_cast<std::size_t>(b)] = row + down - 1;
                    state_.coverWidth[static_cast<std::size_t>(b)] = width;
                }
            }
            place(b, span, down, rowSpans_ ? current_[at] : grid_.cell(b, row));
            b += width;
        }
    }

    // The states before each of `rows` (ascending), as laying out every row
    // before them would leave them. A section's first row, and a row without
    // any "^", start with nothing above reaching into them, so each state is
    // worked out from the last such row before it, or else from the state
    // before it; no row is laid out twice.
    std::vector<State> statesAt(const std::vector<int>& rows, const RowSections& sections);
    void setState(const State& state) {
        state_ = state;
        belowRow_ = 0;
    }

private:
    int rowsJoining(int row, int col, int width, int sectionEnd) const;
    bool holdsMarker(int row) const;
    // The cells of `row` up to `lastColumn` into current_ and, when it is not
    // the section's last, those of the row below into below_.
    void readRows(int row, int sectionEnd, int lastColumn);
    bool startsEmpty(int row, const RowSections& sections) const;
    void clear();
    void replay(int from, int to, const RowSections& sections);

    const CellGrid& grid_;
    int columns_;
    bool mergeCells_;
    bool rowSpans_;
    State state_;
    std::vector<std::string_view> current_;  // [column]: the row being laid out
    std::vector<std::string_view> below_;    // [column]: the row below it
    int belowRow_ = 0;                       // the row below_ holds, 0 for none
    int belowColumns_ = 0;                   // and up to which column
};

}  // namespace kalupa
