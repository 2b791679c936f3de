// The layout of a block's rows when cells are joined to the cells above
// them and none is merged: each row is written from its text, but for the
// cells that "^" covers and those that the next row joins.

#include <algorithm>

#include "html/stream_spans.h"

namespace kalupa {

void BlockSpans::layJoinsOnly(long long firstRow) {
    const std::size_t rows = rowEnds_.size();
    auto joinsOf = [&](std::size_t row, std::vector<std::uint32_t>& out) {
        out.assign(joins_.begin() + rowJoins_[row], joins_.begin() + rowJoins_[row + 1]);
    };
    const auto columns = static_cast<std::uint32_t>(spans_.columns);
    // The cells that reach into the block from above, and into the next.
    std::vector<std::uint32_t> entering;
    if (const std::vector<CrossingCell>* cells = spans_.enteringAt(firstRow)) {
        for (const CrossingCell& cell : *cells) {
            entering.push_back(static_cast<std::uint32_t>(cell.col));
        }
    }
    const std::vector<CrossingCell>* leaving =
        spans_.enteringAt(firstRow + static_cast<long long>(rows));
    // A column's cell that the rows below join: its entry in the row's list
    // (none for one from above), its row and the rows without cells then.
    struct Chain {
        std::uint32_t col = 0;
        Joined joined;
        bool own = false;
    };
    std::vector<Chain> active;
    std::vector<Chain> next;
    std::vector<std::uint32_t> covered;
    std::vector<std::uint32_t> below;
    std::uint32_t withoutCells = 0;  // rows so far in which no cell starts
    for (std::uint32_t row = 0; row < rows; ++row) {
        const long long dataRow = firstRow + row;
        rowCells_.push_back(static_cast<std::uint32_t>(cells_.size()));
        covered.clear();
        if (!spans_.sections.startsSection(dataRow)) {
            if (row == 0) {
                covered = entering;
            } else {
                joinsOf(row, covered);
            }
        }
        below.clear();
        if (row + 1 < rows) {
            if (!spans_.sections.startsSection(dataRow + 1)) {
                joinsOf(row + 1, below);
            }
        } else if (leaving != nullptr) {
            for (const CrossingCell& cell : *leaving) {
                below.push_back(static_cast<std::uint32_t>(cell.col));
            }
        }
        // The cells above that reach no further end with the row before.
        next.clear();
        std::size_t k = 0;
        for (const Chain& chain : active) {
            while (k < covered.size() && covered[k] < chain.col) {
                ++k;
            }
            if (k < covered.size() && covered[k] == chain.col) {
                next.push_back(chain);
            } else if (chain.own) {
                finish(chain.joined, row - 1, withoutCells, 0);
            }
        }
        if (row == 0) {
            for (const std::uint32_t col : covered) {
                next.push_back({col, {}, false});  // from above
            }
        }
        if (covered.size() == columns) {
            // Covered whole: no row of the markup, and no cell starts in it.
            ++withoutCells;
            kinds_[row] = kCells;
            active.swap(next);
            continue;
        }
        // The row's exceptions in the order of their columns: the covered
        // cells, and the cells that the next row joins.
        std::size_t c = 0;
        std::size_t b = 0;
        while (c < covered.size() || b < below.size()) {
            if (b == below.size() || (c < covered.size() && covered[c] <= below[b])) {
                if (b < below.size() && below[b] == covered[c]) {
                    ++b;  // covered here and below: the same cell from above
                }
                cells_.push_back({static_cast<int>(covered[c]), 0, 0, 0, 0, 1, 1});
                ++c;
                continue;
            }
            const auto cell = static_cast<std::uint32_t>(cells_.size());
            cells_.push_back({static_cast<int>(below[b]), 0, 1, 0, 0, 1, 1});
            next.push_back({below[b], {cell, row, withoutCells}, true});
            ++b;
        }
        std::sort(next.begin(), next.end(),
                  [](const Chain& x, const Chain& y) { return x.col < y.col; });
        kinds_[row] = cells_.size() == rowCells_.back() ? kPlain : kExceptions;
        active.swap(next);
    }
    rowCells_.push_back(static_cast<std::uint32_t>(cells_.size()));
    // The cells that reach the block's last row go on as far as the rows
    // after the block take them.
    for (const Chain& chain : active) {
        if (!chain.own) {
            continue;
        }
        const CrossingCell* on = nullptr;
        if (leaving != nullptr) {
            const auto at = std::lower_bound(
                leaving->begin(), leaving->end(), static_cast<int>(chain.col),
                [](const CrossingCell& crossing, int col) { return crossing.col < col; });
            if (at != leaving->end() && at->col == static_cast<int>(chain.col)) {
                on = &*at;
            }
        }
        if (on != nullptr) {
            finish(chain.joined, on->lastRow - firstRow, withoutCells, on->rowsWithoutCells);
        } else {
            finish(chain.joined, static_cast<long long>(rows) - 1, withoutCells, 0);
        }
    }
}

}  // namespace kalupa
