#include "cells/cell_grid.h"

#include <algorithm>
#include <limits>

#include "platform/error.h"
#include "platform/huge_pages.h"

namespace kalupa {
namespace {

// Blocks address their text with 32-bit offsets.
constexpr std::size_t kMaxBlock = std::numeric_limits<std::uint32_t>::max();

[[noreturn]] void throwTooLarge() {
    throw TableTooLarge();
}

}  // namespace

CellGrid::CellGrid(int colCount, int rowCount) : blocks_(1) {
    setColumnCount(colCount);
    setRowCount(rowCount);
}

void CellGrid::setColumnCount(int count) {
    colCount_ = std::max(count, 1);
}
void CellGrid::setRowCount(int count) {
    rowCount_ = std::max(count, 1);
}

const CellGrid::Ref* CellGrid::refAt(int col, int row) const {
    if (col < 0 || row < 0 || static_cast<std::size_t>(row) >= rows_.size()) {
        return nullptr;
    }
    const RowSpan& span = rows_[static_cast<std::size_t>(row)];
    if (static_cast<std::uint32_t>(col) >= span.size) {
        return nullptr;
    }
    return &pool_[span.start + static_cast<std::size_t>(col)];
}

template <typename Fn>
void CellGrid::forEachRef(Fn&& fn) {
    for (const RowSpan& span : rows_) {
        for (std::uint32_t c = 0; c < span.size; ++c) {
            fn(pool_[span.start + c]);
        }
    }
}

void CellGrid::moveRow(RowSpan& span, std::uint32_t capacity) {
    if (span.start + span.capacity == pool_.size() && span.capacity != 0) {
        // The last row in the pool grows in place.
        pool_.resize(span.start + capacity);
    } else {
        const std::size_t start = pool_.size();
        pool_.resize(start + capacity);
        std::copy_n(pool_.begin() + static_cast<std::ptrdiff_t>(span.start), span.size,
                    pool_.begin() + static_cast<std::ptrdiff_t>(start));
        deadPool_ += span.capacity;
        span.start = start;
    }
    span.capacity = capacity;
}

void CellGrid::compactPoolIfWasteful() {
    if (deadPool_ < (std::size_t{1} << 16) || deadPool_ * 2 < pool_.size()) {
        return;
    }
    // Only the cells in use are copied; the rest of each row's room stays
    // uninitialised in the new pool too.
    Pool fresh(pool_.size() - deadPool_);
    std::size_t next = 0;
    for (RowSpan& span : rows_) {
        std::copy_n(pool_.begin() + static_cast<std::ptrdiff_t>(span.start), span.size,
                    fresh.begin() + static_cast<std::ptrdiff_t>(next));
        span.start = next;
        next += span.capacity;
    }
    pool_ = std::move(fresh);
    deadPool_ = 0;
}

CellGrid::Ref& CellGrid::slot(int col, int row) {
    if (col > kMaxCount || row > kMaxCount) {
        throwTooLarge();
    }
    const auto r = static_cast<std::size_t>(row);
    const auto c = static_cast<std::uint32_t>(col);
    if (r >= rows_.size()) {
        rows_.resize(r + 1);
    }
    RowSpan& span = rows_[r];
    if (c >= span.capacity) {
        // Grow geometrically so that filling a row cell by cell stays linear.
        moveRow(span, std::max<std::uint32_t>({c + 1, span.capacity + span.capacity / 2, 4}));
        compactPoolIfWasteful();
    }
    RowSpan& grown = rows_[r];
    if (c >= grown.size) {
        std::fill(pool_.begin() + static_cast<std::ptrdiff_t>(grown.start + grown.size),
                  pool_.begin() + static_cast<std::ptrdiff_t>(grown.start + c + 1), Ref{});
        grown.size = c + 1;
    }
    return pool_[grown.start + c];
}

void CellGrid::reserveRows(int row0, int row1, int cols) {
    if (row1 <= row0 || cols <= 0) {
        return;
    }
    if (row1 - 1 > kMaxCount || cols - 1 > kMaxCount) {
        throwTooLarge();
    }
    if (static_cast<std::size_t>(row1) > rows_.size()) {
        ReserveHuge(rows_, static_cast<std::size_t>(row1));
        rows_.resize(static_cast<std::size_t>(row1));
    }
    const auto capacity = static_cast<std::uint32_t>(cols);
    std::size_t needed = 0;
    for (int r = row0; r < row1; ++r) {
        if (rows_[static_cast<std::size_t>(r)].capacity < capacity) {
            needed += capacity;
        }
    }
    if (needed == 0) {
        return;
    }
    // One allocation for all rows that need room; the rows are then placed
    // one after another in it.
    std::size_t next = pool_.size();
    ReserveHuge(pool_, next + needed);
    pool_.resize(next + needed);
    for (int r = row0; r < row1; ++r) {
        RowSpan& span = rows_[static_cast<std::size_t>(r)];
        if (span.capacity >= capacity) {
            continue;
        }
        std::copy_n(pool_.begin() + static_cast<std::ptrdiff_t>(span.start), span.size,
                    pool_.begin() + static_cast<std::ptrdiff_t>(next));
        deadPool_ += span.capacity;
        span.start = next;
        span.capacity = capacity;
        next += capacity;
    }
    compactPoolIfWasteful();
}

std::string_view CellGrid::cell(int col, int row) const {
    const Ref* ref = refAt(col, row);
    if (ref == nullptr || ref->size == 0) {
        if (row == 0 && col >= 1 && columnLabels_) {
            return columnLabels_(col);
        }
        if (col == 0 && row >= 1 && rowLabels_) {
            return rowLabels_(row);
        }
        return {};
    }
    return std::string_view(blocks_[ref->block]).substr(ref->offset, ref->size);
}

void CellGrid::setRef(int col, int row, Ref ref) {
    if (col < 0 || row < 0) {
        return;
    }
    if (ref.size == 0 && refAt(col, row) == nullptr) {
        return;  // an unwritten cell already reads ""
    }
    Ref& current = slot(col, row);
    if (current.block == kEditBlock) {
        liveEditBytes_ -= current.size;
    }
    if (ref.block == kEditBlock) {
        liveEditBytes_ += ref.size;
    }
    current = ref;
}

CellGrid::Ref CellGrid::editRef(std::string_view text) {
    // Short texts written again and again (labels, arrows) share one copy.
    constexpr std::size_t kShort = 32;
    if (text.size() <= kShort) {
        for (const Recent& recent : recent_) {
            if (recent.text == text) {
                return recent.ref;
            }
        }
    }
    if (blocks_[kEditBlock].size() + text.size() > kMaxBlock) {
        throwTooLarge();
    }
    const Ref ref{kEditBlock, static_cast<std::uint32_t>(blocks_[kEditBlock].size()),
                  static_cast<std::uint32_t>(text.size())};
    blocks_[kEditBlock].append(text);
    if (text.size() <= kShort) {
        constexpr std::size_t kRecent = 8;
        if (recent_.size() == kRecent) {
            recent_.erase(recent_.begin());
        }
        recent_.push_back({std::string(text), ref});
    }
    return ref;
}

void CellGrid::setCell(int col, int row, std::string_view text) {
    if (cell(col, row) == text) {
        return;
    }
    setRef(col, row, text.empty() ? Ref{} : editRef(text));
    lineFeeds_ += static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n'));
    compactIfWasteful();
}

void CellGrid::swapCells(int colA, int rowA, int colB, int rowB) {
    const Ref* a = refAt(colA, rowA);
    const Ref* b = refAt(colB, rowB);
    const Ref refA = a != nullptr ? *a : Ref{};
    const Ref refB = b != nullptr ? *b : Ref{};
    setRef(colA, rowA, refB);
    setRef(colB, rowB, refA);
}

void CellGrid::transposeDataCells(int cols, int rows) {
    if (cols <= 1 || rows <= 1) {
        return;
    }
    const auto width = static_cast<std::size_t>(rows - 1);  // cells of a transposed row
    const auto height = static_cast<std::size_t>(cols - 1);
    Pool moved(width * height);
    for (int r = 1; r < rows; ++r) {
        for (int c = 1; c < cols; ++c) {
            const Ref* ref = refAt(c, r);
            moved[static_cast<std::size_t>(c - 1) * width + static_cast<std::size_t>(r - 1)] =
                ref != nullptr ? *ref : Ref{};
        }
    }
    reserveRows(1, cols, rows);
    for (int c = 1; c < cols; ++c) {
        const Ref* from = moved.data() + static_cast<std::size_t>(c - 1) * width;
        for (int r = 1; r < rows; ++r) {
            setRef(r, c, from[r - 1]);
        }
    }
}

CellGrid::BlockId CellGrid::adoptBlock(std::string text) {
    if (text.size() > kMaxBlock) {
        throwTooLarge();
    }
    // Reuse a block that no cell points at any more.
    std::vector<bool> used(blocks_.size(), false);
    used[kEditBlock] = true;
    forEachRef([&used](const Ref& ref) {
        if (ref.size != 0) {
            used[ref.block] = true;
        }
    });
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
        if (!used[i]) {
            blocks_[i] = std::move(text);
            return static_cast<BlockId>(i);
        }
    }
    blocks_.push_back(std::move(text));
    return static_cast<BlockId>(blocks_.size() - 1);
}

void CellGrid::setRowFromTabs(int row, BlockId block, std::size_t begin, std::size_t end,
                              int fieldCount) {
    const char* data = blocks_[block].data();
    const auto fields = static_cast<std::uint32_t>(fieldCount);
    if (fields > static_cast<std::uint32_t>(kMaxCount) || row > kMaxCount) {
        throwTooLarge();
    }
    if (static_cast<std::size_t>(row) >= rows_.size()) {
        rows_.resize(static_cast<std::size_t>(row) + 1);
    }
    RowSpan& span = rows_[static_cast<std::size_t>(row)];
    if (span.capacity < fields + 1) {
        moveRow(span, fields + 1);
    }
    // Cells the row had before are released; the ones past its old size are
    // fresh pool entries and written without being read.
    const std::uint32_t oldSize = span.size;
    if (oldSize == 0) {
        pool_[span.start] = Ref{};  // the header cell
    }
    span.size = std::max(oldSize, fields + 1);
    Ref* const first = &pool_[span.start];
    std::uint32_t col = 1;
    auto put = [&](std::size_t from, std::size_t to) {
        Ref& cell = first[col];
        if (col < oldSize && cell.block == kEditBlock && cell.size != 0) {
            liveEditBytes_ -= cell.size;
        }
        cell = Ref{to == from ? kEditBlock : block, static_cast<std::uint32_t>(from),
                   static_cast<std::uint32_t>(to - from)};
        ++col;
    };
    // Fields are short: a plain scan beats a call per tab.
    std::size_t from = begin;
    for (std::size_t i = begin; i < end; ++i) {
        if (data[i] == '\t') {
            put(from, i);
            from = i + 1;
        }
    }
    put(from, end);
}

void CellGrid::setRowFromSpans(int row, BlockId block, std::span<const TextSpan> cells) {
    if (cells.size() >= static_cast<std::size_t>(kMaxCount) || row > kMaxCount) {
        throwTooLarge();
    }
    const auto fields = static_cast<std::uint32_t>(cells.size());
    if (static_cast<std::size_t>(row) >= rows_.size()) {
        rows_.resize(static_cast<std::size_t>(row) + 1);
    }
    RowSpan& span = rows_[static_cast<std::size_t>(row)];
    if (span.capacity < fields + 1) {
        moveRow(span, fields + 1);
    }
    const std::uint32_t oldSize = span.size;
    if (oldSize == 0) {
        pool_[span.start] = Ref{};  // the header cell
    }
    span.size = std::max(oldSize, fields + 1);
    Ref* const first = &pool_[span.start];
    for (std::uint32_t c = 0; c < fields; ++c) {
        Ref& cell = first[c + 1];
        if (c + 1 < oldSize && cell.block == kEditBlock && cell.size != 0) {
            liveEditBytes_ -= cell.size;
        }
        cell = cells[c].size == 0 ? Ref{} : Ref{block, cells[c].offset, cells[c].size};
    }
}

void CellGrid::clearRange(int col0, int col1, int row0, int row1) {
    const int lastRow = std::min(row1, static_cast<int>(rows_.size()));
    for (int r = std::max(row0, 0); r < lastRow; ++r) {
        const RowSpan& span = rows_[static_cast<std::size_t>(r)];
        const int lastCol = std::min(col1, static_cast<int>(span.size));
        for (int c = std::max(col0, 0); c < lastCol; ++c) {
            Ref& ref = pool_[span.start + static_cast<std::size_t>(c)];
            if (ref.block == kEditBlock) {
                liveEditBytes_ -= ref.size;
            }
            ref = Ref{};
        }
    }
}

std::uint64_t CellGrid::textBytes(int col0, int col1, int row0, int row1) const {
    std::uint64_t bytes = 0;
    const int lastRow = std::min(row1, static_cast<int>(rows_.size()));
    for (int r = std::max(row0, 0); r < lastRow; ++r) {
        const RowSpan& span = rows_[static_cast<std::size_t>(r)];
        const int lastCol = std::min(col1, static_cast<int>(span.size));
        for (int c = std::max(col0, 0); c < lastCol; ++c) {
            bytes += pool_[span.start + static_cast<std::size_t>(c)].size;
        }
    }
    return bytes;
}

void CellGrid::compactIfWasteful() {
    // Edits append; once the edit block is mostly dead text, copy the live
    // edited cells into a fresh one. Amortised over the edits that made it dead.
    const std::size_t editBytes = blocks_[kEditBlock].size();
    if (editBytes < (std::size_t{1} << 20) || liveEditBytes_ * 2 > editBytes) {
        return;
    }
    std::string fresh;
    fresh.reserve(liveEditBytes_);
    const std::string& old = blocks_[kEditBlock];
    forEachRef([&](Ref& ref) {
        if (ref.block == kEditBlock && ref.size != 0) {
            const auto offset = static_cast<std::uint32_t>(fresh.size());
            fresh.append(old, ref.offset, ref.size);
            ref.offset = offset;
        }
    });
    blocks_[kEditBlock] = std::move(fresh);
    recent_.clear();
}

}  // namespace kalupa
