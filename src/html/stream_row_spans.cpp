// The layout of a block's rows whose cells are one column wide under cells
// one column wide, as with cells joined to the cells above and none merged:
// each such row is written from its text, but for the cells that "^" covers
// and those that the next row joins.

#include <algorithm>

#include "html/stream_spans.h"

namespace kalupa {

const CrossingCell* BlockSpans::crossingAt(const std::vector<CrossingCell>* cells, int col) {
    if (cells == nullptr) {
        return nullptr;
    }
    const auto at =
        std::lower_bound(cells->begin(), cells->end(), col,
                         [](const CrossingCell& crossing, int c) { return crossing.col < c; });
    return at != cells->end() && at->col == col ? &*at : nullptr;
}

bool BlockSpans::laysByJoins(std::uint32_t row, bool startsSection) const {
    if (startsSection) {
        return true;  // nothing above reaches into it
    }
    // Each "^" joins a cell one column wide or none.
    const std::vector<LaidCell>& above = layout_.above();
    auto cell = above.begin();
    for (std::uint32_t k = rowJoins_[row]; k < rowJoins_[row + 1]; ++k) {
        const auto col = static_cast<int>(joins_[k]);
        cell = std::lower_bound(cell, above.end(), col,
                                [](const LaidCell& c, int at) { return c.col < at; });
        if (cell != above.end() && cell->col == col && cell->width != 1) {
            return false;
        }
    }
    return true;
}

void BlockSpans::chainsFromLayout(std::uint32_t row, bool startsSection,
                                  std::uint32_t withoutCells) {
    chains_.clear();
    std::vector<LaidCell>& above = layout_.above();
    std::uint32_t k = rowJoins_[row];
    for (const LaidCell& cell : above) {
        while (k < rowJoins_[row + 1] && joins_[k] < static_cast<std::uint32_t>(cell.col)) {
            ++k;
        }
        const bool joined = !startsSection && k < rowJoins_[row + 1] &&
                            joins_[k] == static_cast<std::uint32_t>(cell.col);
        const auto col = static_cast<std::uint32_t>(cell.col);
        if (cell.origin >= 0) {
            if (joined) {
                chains_.push_back(
                    {col, {static_cast<std::uint32_t>(cell.origin), row - 1, withoutCells}, true});
            }
        } else if (cell.origin <= -2) {
            const Joined& chain = joined_[static_cast<std::size_t>(-2 - cell.origin)];
            if (joined) {
                chains_.push_back({col, chain, true});
            } else {
                finish(chain, row - 1, withoutCells, 0);
            }
        } else if (joined) {
            chains_.push_back({col, {}, false});
        }
    }
    above.clear();
}

void BlockSpans::layoutFromChains() {
    std::vector<LaidCell>& above = layout_.above();
    above.clear();
    for (const Chain& chain : chains_) {
        long long origin = -1;
        if (chain.own) {
            joined_.push_back(chain.joined);
            origin = -1 - static_cast<long long>(joined_.size());
        }
        above.push_back({static_cast<int>(chain.col), 1, origin});
    }
    chains_.clear();
}

void BlockSpans::layByJoins(std::uint32_t row, long long firstRow,
                            const std::vector<CrossingCell>* leaving, std::uint32_t& withoutCells) {
    const long long dataRow = firstRow + row;
    const std::uint32_t rows = static_cast<std::uint32_t>(rowEnds_.size());
    const auto columns = static_cast<std::uint32_t>(spans_.columns);
    // The cells above that the row's "^" cells join.
    covered_.clear();
    nextChains_.clear();
    std::uint32_t k = rowJoins_[row];
    const bool section = spans_.sections.startsSection(dataRow);
    for (const Chain& chain : chains_) {
        while (k < rowJoins_[row + 1] && joins_[k] < chain.col) {
            ++k;
        }
        if (!section && k < rowJoins_[row + 1] && joins_[k] == chain.col) {
            covered_.push_back(chain.col);
            nextChains_.push_back(chain);
        } else if (chain.own) {
            finish(chain.joined, static_cast<long long>(row) - 1, withoutCells, 0);
        }
    }
    // The cells of the row that the next row joins.
    below_.clear();
    if (row + 1 < rows) {
        if (!spans_.sections.startsSection(dataRow + 1)) {
            below_.assign(joins_.begin() + rowJoins_[row + 1], joins_.begin() + rowJoins_[row + 2]);
        }
    } else if (leaving != nullptr) {
        for (const CrossingCell& cell : *leaving) {
            below_.push_back(static_cast<std::uint32_t>(cell.col));
        }
    }
    if (covered_.size() == columns) {
        // Covered whole: no row of the markup, and no cell starts in it.
        ++withoutCells;
        kinds_[row] = kCells;
        chains_.swap(nextChains_);
        return;
    }
    // The row's exceptions in the order of their columns: the covered
    // cells, and the cells that the next row joins.
    std::size_t c = 0;
    std::size_t b = 0;
    while (c < covered_.size() || b < below_.size()) {
        if (b == below_.size() || (c < covered_.size() && covered_[c] <= below_[b])) {
            if (b < below_.size() && below_[b] == covered_[c]) {
                ++b;  // covered here and below: the same cell from above
            }
            cells_.push_back({static_cast<int>(covered_[c]), 0, 0, 0, 0, 1, 1});
            ++c;
            continue;
        }
        const auto cell = static_cast<std::uint32_t>(cells_.size());
        cells_.push_back({static_cast<int>(below_[b]), 0, 1, 0, 0, 1, 1});
        nextChains_.push_back({below_[b], {cell, row, withoutCells}, true});
        ++b;
    }
    std::sort(nextChains_.begin(), nextChains_.end(),
              [](const Chain& x, const Chain& y) { return x.col < y.col; });
    kinds_[row] = cells_.size() == rowCells_.back() ? kPlain : kExceptions;
    chains_.swap(nextChains_);
}

void BlockSpans::finishChains(long long firstRow, const std::vector<CrossingCell>* leaving,
                              std::uint32_t withoutCells) {
    const auto rows = static_cast<long long>(rowEnds_.size());
    for (const Chain& chain : chains_) {
        if (!chain.own) {
            continue;
        }
        if (const CrossingCell* on = crossingAt(leaving, static_cast<int>(chain.col))) {
            finish(chain.joined, on->lastRow - firstRow, withoutCells, on->rowsWithoutCells);
        } else {
            finish(chain.joined, rows - 1, withoutCells, 0);
        }
    }
}

}  // namespace kalupa
