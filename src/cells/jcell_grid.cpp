/*
 * Stores a grid of texts as small references (block, offset, size) into shared text blocks, so
 * moving or clearing a cell touches no text. Edited texts are appended to one edit block, while
 * whole texts are adopted as blocks of their own that cells then point into. Reference changes go
 * through setRef or ClearRange, which keep liveEditBytes_ equal to the edit block's text still in
 * use; compaction relies on that count.
 */
#include "cells/jcell_grid.h"

#include <algorithm>
#include <limits>

#include "platform/error.h"

namespace kalupa {
namespace {

// Blocks address their text with 32-bit offsets.
constexpr std::size_t kMaxBlock = std::numeric_limits<std::uint32_t>::max();

[[noreturn]] void throwTooLarge() {
    throw Error(std::string(kMsgTableTooLarge));
}

}  // namespace

JCellGrid::JCellGrid(int colCount, int rowCount) : blocks_(1) {
    SetColCount(colCount);
    SetRowCount(rowCount);
}

// The counts neither add nor drop stored cells: a text beyond a lowered count stays and can still
// be read through Cells.
void JCellGrid::SetColCount(int count) { colCount_ = std::max(count, 1); }
void JCellGrid::SetRowCount(int count) { rowCount_ = std::max(count, 1); }

const JCellGrid::Ref* JCellGrid::refAt(int col, int row) const {
    if (col < 0 || row < 0 || static_cast<std::size_t>(row) >= rows_.size()) {
        return nullptr;
    }
    const std::vector<Ref>& cells = rows_[static_cast<std::size_t>(row)];
    if (static_cast<std::size_t>(col) >= cells.size()) {
        return nullptr;
    }
    return &cells[static_cast<std::size_t>(col)];
}

// Grows the row list and the row as needed, which may move the stored references. Pointers from
// refAt and references from an earlier call must not be used after it.
JCellGrid::Ref& JCellGrid::slot(int col, int row) {
    if (col > kMaxCount || row > kMaxCount) {
        throwTooLarge();
    }
    const auto r = static_cast<std::size_t>(row);
    const auto c = static_cast<std::size_t>(col);
    if (r >= rows_.size()) {
        rows_.resize(r + 1);
    }
    std::vector<Ref>& cells = rows_[r];
    if (c >= cells.size()) {
        cells.resize(c + 1);
    }
    return cells[c];
}

std::string_view JCellGrid::Cells(int col, int row) const {
    const Ref* ref = refAt(col, row);
    if (ref == nullptr || ref->size == 0) {
        return {};
    }
    return std::string_view(blocks_[ref->block]).substr(ref->offset, ref->size);
}

void JCellGrid::ReserveRow(int row, int cols) {
    if (cols > 0) {
        Ref& last = slot(cols - 1, row);
        (void)last;
    }
}

void JCellGrid::setRef(int col, int row, Ref ref) {
    if (col < 0 || row < 0) {
        return;
    }
    if (ref.size == 0 && refAt(col, row) == nullptr) {
        return;  // an unwritten cell already reads ""
    }
    // Fetched before the counter changes, so that a refused position throws with liveEditBytes_
    // still right.
    Ref& current = slot(col, row);
    if (current.block == kEditBlock) {
        liveEditBytes_ -= current.size;
    }
    if (ref.block == kEditBlock) {
        liveEditBytes_ += ref.size;
    }
    current = ref;
}

void JCellGrid::SetCells(int col, int row, std::string_view text) {
    // Rewriting the same text stops here and so adds no dead bytes to the edit block.
    if (Cells(col, row) == text) {
        return;
    }
    Ref ref;
    if (!text.empty()) {
        if (blocks_[kEditBlock].size() + text.size() > kMaxBlock) {
            throwTooLarge();
        }
        ref.block = kEditBlock;
        ref.offset = static_cast<std::uint32_t>(blocks_[kEditBlock].size());
        ref.size = static_cast<std::uint32_t>(text.size());
        blocks_[kEditBlock].append(text);
    }
    // The cell must point at its new text before compaction, which keeps only text that some cell
    // refers to. Either step may move the edit block, so a view obtained from Cells may not
    // outlive an edit.
    setRef(col, row, ref);
    compactIfWasteful();
}

void JCellGrid::SwapCells(int colA, int rowA, int colB, int rowB) {
    const Ref* a = refAt(colA, rowA);
    const Ref* b = refAt(colB, rowB);
    // Copied by value because the first setRef may grow rows_ and leave both pointers dangling; it
    // also overwrites cell A, whose old reference the second call needs.
    const Ref refA = a != nullptr ? *a : Ref{};
    const Ref refB = b != nullptr ? *b : Ref{};
    setRef(colA, rowA, refB);
    setRef(colB, rowB, refA);
}

JCellGrid::BlockId JCellGrid::AdoptBlock(std::string text) {
    if (text.size() > kMaxBlock) {
        throwTooLarge();
    }
    // Reuse a block that no cell points at any more.
    std::vector<bool> used(blocks_.size(), false);
    // The edit block is kept even when no cell uses it, as SetCells appends to it by its fixed
    // index.
    used[kEditBlock] = true;
    for (const std::vector<Ref>& cells : rows_) {
        for (const Ref& ref : cells) {
            if (ref.size != 0) {
                used[ref.block] = true;
            }
        }
    }
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
        // A block adopted earlier but not yet given any cells counts as free too, so its cells
        // must be set before the next block is adopted.
        if (!used[i]) {
            blocks_[i] = std::move(text);
            return static_cast<BlockId>(i);
        }
    }
    blocks_.push_back(std::move(text));
    return static_cast<BlockId>(blocks_.size() - 1);
}

void JCellGrid::SetCellsFromBlock(int col, int row, BlockId block, std::size_t offset,
                                  std::size_t size) {
    setRef(col, row,
           Ref{size == 0 ? kEditBlock : block, static_cast<std::uint32_t>(offset),
               static_cast<std::uint32_t>(size)});
}

// The end bounds are exclusive and clipped to what is stored: columns 1 to 3 and rows 1 to 2 clear
// columns 1 and 2 of row 1. Text left dead in the edit block waits for a later SetCells to compact
// it.
void JCellGrid::ClearRange(int col0, int col1, int row0, int row1) {
    const int lastRow = std::min(row1, static_cast<int>(rows_.size()));
    for (int r = std::max(row0, 0); r < lastRow; ++r) {
        std::vector<Ref>& cells = rows_[static_cast<std::size_t>(r)];
        const int lastCol = std::min(col1, static_cast<int>(cells.size()));
        for (int c = std::max(col0, 0); c < lastCol; ++c) {
            Ref& ref = cells[static_cast<std::size_t>(c)];
            if (ref.block == kEditBlock) {
                liveEditBytes_ -= ref.size;
            }
            ref = Ref{};
        }
    }
}

std::size_t JCellGrid::BlockBytes() const {
    std::size_t total = 0;
    for (const std::string& block : blocks_) {
        total += block.size();
    }
    return total;
}

void JCellGrid::compactIfWasteful() {
    // Edits append; once the edit block is mostly dead text, copy the live
    // edited cells into a fresh one. Amortised over the edits that made it dead.
    const std::size_t editBytes = blocks_[kEditBlock].size();
    // Below 1 MiB nothing is copied. At exactly 1 MiB, 600 KiB of live text keeps the block, since
    // twice that is more than its size, while 500 KiB leads to a copy.
    if (editBytes < (std::size_t{1} << 20) || liveEditBytes_ * 2 > editBytes) {
        return;
    }
    std::string fresh;
    fresh.reserve(liveEditBytes_ * 2);
    const std::string& old = blocks_[kEditBlock];
    for (std::vector<Ref>& cells : rows_) {
        for (Ref& ref : cells) {
            if (ref.block == kEditBlock && ref.size != 0) {
                const auto offset = static_cast<std::uint32_t>(fresh.size());
                fresh.append(old, ref.offset, ref.size);
                // Only the offset changes; sizes and block stay, so liveEditBytes_ needs no
                // update.
                ref.offset = offset;
            }
        }
    }
    blocks_[kEditBlock] = std::move(fresh);
}

}  // namespace kalupa
