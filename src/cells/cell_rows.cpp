/*
 * Collects a table's cells as offset and length spans into one text block, with each finished
 * row's end kept as an index into the flat span list. Cells enter through add, or in bulk through
 * addRow, and endRow closes the row. The size limits are tested when the widest row or the row
 * count grows, before that growth is recorded.
 */
#include "cells/cell_rows.h"

#include <algorithm>
#include <limits>

#include "cells/cell_table.h"
#include "platform/error.h"
#include "platform/huge_pages.h"

namespace kalupa {
namespace {

[[noreturn]] void throwTooLarge() {
    throw TableTooLarge();
}

}  // namespace

void CellRows::add(CellGrid::TextSpan cell) {
    const std::size_t begin = rowEnds_.empty() ? 0 : rowEnds_.back();
    const std::size_t inRow = cells_.size() - begin + 1;
    // Only a new widest row can raise the rows-times-columns total here, so other cells skip the
    // test. With two finished rows of 3 cells, a fourth cell in the third row is tested as 4 * 3 =
    // 12.
    if (inRow > columns_) {
        if (inRow > static_cast<std::size_t>(CellGrid::kMaxCount) - 1 ||
            inRow * (rowEnds_.size() + 1) > kMaxConvertedCells) {
            throwTooLarge();
        }
        columns_ = inRow;
    }
    cells_.push_back(cell);
}

void CellRows::releaseRowsBefore(std::size_t row) {
    const std::size_t end = row == 0 ? 0 : rowEnds_[std::min(row, rowEnds_.size()) - 1];
    ReleasePages(cells_.data(), end * sizeof(CellGrid::TextSpan));
}

void CellRows::reserve(std::size_t textBytes, std::size_t cells) {
    ReserveHuge(text_, textBytes);
    ReserveHuge(cells_, cells);
}

void CellRows::endCell(std::size_t begin) {
    if (text_.size() > std::numeric_limits<std::uint32_t>::max()) {
        throwTooLarge();
    }
    add({static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(text_.size() - begin)});
}

void CellRows::addCell(std::string_view text) {
    const std::size_t begin = text_.size();
    text_.append(text);
    endCell(begin);
}

void CellRows::addMarker(char marker) {
    std::size_t& offset = markerOffsets_[marker == '~' ? 0 : 1];
    // With 10 bytes of text, the first "~" is stored at offset 10; a later "~" stores nothing and
    // adds the span (10, 1) again.
    if (offset == SIZE_MAX) {
        offset = text_.size();
        text_.push_back(marker);
    }
    if (text_.size() > std::numeric_limits<std::uint32_t>::max()) {
        throwTooLarge();
    }
    add({static_cast<std::uint32_t>(offset), 1});
}

void CellRows::addWritten(CellGrid::TextSpan text) {
    add(text);
}

void CellRows::addRow(std::span<const CellGrid::TextSpan> cells) {
    if (!rowEnds_.empty() ? cells_.size() != rowEnds_.back() : !cells_.empty()) {
        for (const CellGrid::TextSpan& cell : cells) {
            add(cell);  // after cells of an unfinished row: one by one
        }
    } else {
        if (cells.size() > columns_) {
            if (cells.size() > static_cast<std::size_t>(CellGrid::kMaxCount) - 1 ||
                cells.size() * (rowEnds_.size() + 1) > kMaxConvertedCells) {
                throwTooLarge();
            }
            columns_ = cells.size();
        }
        cells_.insert(cells_.end(), cells.begin(), cells.end());
    }
    endRow();
}

void CellRows::limitColumns(std::size_t columns) {
    limit_ = columns;
}

void CellRows::endRow() {
    // While all rows are empty the product stays 0, so the row count needs its own bound.
    if (columns_ * (rowEnds_.size() + 1) > kMaxConvertedCells ||
        rowEnds_.size() + 1 > static_cast<std::size_t>(CellGrid::kMaxCount) - 1) {
        throwTooLarge();
    }
    rowEnds_.push_back(cells_.size());
}

std::span<const CellGrid::TextSpan> CellRows::row(std::size_t r) const {
    // With rowEnds_ {3, 5}, row 1 starts at 3 and has 2 cells. The limit shortens only the
    // returned span; the stored cells stay.
    const std::size_t begin = r == 0 ? 0 : rowEnds_[r - 1];
    return std::span<const CellGrid::TextSpan>(cells_).subspan(
        begin, std::min(rowEnds_[r] - begin, limit_));
}

}  // namespace kalupa
