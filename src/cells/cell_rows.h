#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cells/cell_grid.h"

namespace kalupa {

// Rows of cell texts as a reader of tables (an HTML page, a CSV file) hands
// them to the table of cells: every text in one block that the grid adopts,
// so that a large table costs its text and 8 bytes a cell. Rows may have
// different numbers of cells; the widest one sets the column count.
//
// A reader appends a cell's text to text() and then ends the cell, or adds a
// whole text at once. A table of more than kMaxConvertedCells cells (rows
// times the widest row) or of more than 4 GiB of text is refused with
// Error("Tabulka je příliš velká.") as soon as it grows past that.
class CellRows {
public:
    // Room for this much text and this many cells, so that filling them up to
    // there moves nothing.
    void reserve(std::size_t textBytes, std::size_t cells);
    // The text block; a cell's text is appended to it before endCell.
    std::string& text() { return text_; }
    const std::string& text() const { return text_; }
    // Ends the current row's next cell: the text from `begin` to the block's end.
    void endCell(std::size_t begin);
    void addCell(std::string_view text);
    // A cell holding only `marker` ("~" or "^"); its byte is stored once.
    void addMarker(char marker);
    // A cell whose text was written into the block before.
    void addWritten(CellGrid::TextSpan text);
    void endRow();
    // A whole row of cells whose texts were written into the block before.
    void addRow(std::span<const CellGrid::TextSpan> cells);
    // Rows hand over at most `columns` cells from now on; the rest of a longer
    // row is cut off.
    void limitColumns(std::size_t columns);

    std::size_t rowCount() const { return rowEnds_.size(); }
    // Cells of the widest row, 0 for no rows or only empty ones.
    std::size_t columnCount() const { return std::min(columns_, limit_); }
    std::span<const CellGrid::TextSpan> row(std::size_t r) const;
    std::string_view cellText(const CellGrid::TextSpan& cell) const {
        return std::string_view(text_).substr(cell.offset, cell.size);
    }
    // Gives up the text block (for the grid to adopt); the spans stay.
    std::string takeText() { return std::move(text_); }
    // The rows before `row` are read no more: the memory of their cells
    // goes back to the system (they read as empty from now on).
    void releaseRowsBefore(std::size_t row);

private:
    void add(CellGrid::TextSpan cell);

    std::string text_;
    std::vector<CellGrid::TextSpan> cells_;
    std::vector<std::size_t> rowEnds_;  // past each row's last cell
    std::size_t columns_ = 0;
    std::size_t limit_ = SIZE_MAX;
    std::size_t markerOffsets_[2] = {SIZE_MAX, SIZE_MAX};  // of "~" and "^"
};

}  // namespace kalupa
