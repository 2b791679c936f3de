/*
 * Finds the columns in which no cell of any row starts, and shortens the spans that cross them. Of
 * marks where cells start, and FromStarts turns the marks into running counts that folded and
 * colSpan read by subtraction. Empty counts mean nothing is folded, and spans then come back
 * unchanged.
 */
#include "html/folded_columns.h"

#include <algorithm>

#include "html/merge.h"
#include "html/span_layout.h"

namespace kalupa {

FoldedColumns FoldedColumns::Of(const CellGrid& grid, bool mergeCells, bool rowSpans,
                                const RowSections& sections) {
    FoldedColumns folded;
    const int columns = grid.columnCount() - 1;
    // With no rows nothing would be marked, and every column would pass for folded.
    if (!mergeCells || columns < 2 || sections.rows < 1) {
        return folded;
    }
    std::vector<char> starts(static_cast<std::size_t>(columns) + 1, 0);
    int unseen = columns;
    auto started = [&](int col) {
        char& seen = starts[static_cast<std::size_t>(col)];
        // Counts a column only the first time, so that reaching 0 means all were seen and the scan
        // can stop.
        unseen -= seen == 0 ? 1 : 0;
        seen = 1;
    };
    if (rowSpans) {
        SpanLayout layout(grid, mergeCells, true);
        for (int row = 1; row <= sections.rows && unseen > 0; ++row) {
            layout.layRow(row, sections, columns,
                          [&](int col, int, int, std::string_view) { started(col); });
        }
    } else {
        // Most tables show a cell in each column within their first rows.
        for (int row = 1; row <= sections.rows && unseen > 0; ++row) {
            for (int col = 1; col <= columns;) {
                started(col);
                // A span below 1 still moves on by one column, or the loop would never end.
                col += std::max(MergeSpan(grid, true, row, col, columns), 1);
            }
        }
    }
    if (unseen == 0) {
        return folded;
    }
    return FromStarts(starts);
}

FoldedColumns FoldedColumns::FromStarts(const std::vector<char>& starts) {
    FoldedColumns folded;
    if (std::all_of(starts.begin() + std::min<std::size_t>(starts.size(), 1), starts.end(),
                    [](char started) { return started != 0; })) {
        return folded;
    }
    // Starts of 1, 0, 0, 1 for columns 1 to 4 give counts 0, 0, 1, 2, 2 from index 0.
    folded.foldedUpTo_.assign(starts.size(), 0);
    for (std::size_t at = 1; at < starts.size(); ++at) {
        folded.foldedUpTo_[at] = folded.foldedUpTo_[at - 1] + (starts[at] == 0 ? 1 : 0);
    }
    return folded;
}

bool FoldedColumns::folded(int col) const {
    if (foldedUpTo_.empty() || col < 1 || col >= static_cast<int>(foldedUpTo_.size())) {
        return false;
    }
    const auto at = static_cast<std::size_t>(col);
    return foldedUpTo_[at] != foldedUpTo_[at - 1];
}

int FoldedColumns::colSpan(int col, int span) const {
    if (span < 2 || foldedUpTo_.empty()) {
        return span;
    }
    const int last = std::min(col + span - 1, static_cast<int>(foldedUpTo_.size()) - 1);
    // Counts the folded columns after col up to last. With those counts, a span of 4 from column 1
    // becomes 2, while a span of 3 keeps one column and returns 0.
    const int kept = span - (foldedUpTo_[static_cast<std::size_t>(last)] -
                             foldedUpTo_[static_cast<std::size_t>(col)]);
    return kept >= 2 ? kept : 0;
}

}  // namespace kalupa
