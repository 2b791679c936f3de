#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cells/alignment.h"
#include "cells/cell_grid.h"

namespace kalupa {

// The alignment a cell of an HTML table asks for: the value of its style's
// text-align when it has one (CSS wins over the attribute, as in browsers),
// else its align attribute. left/start, center, right/end in any letter case;
// anything else (justify, a typo) says nothing.
std::optional<Align> CellAlignment(std::optional<std::string_view> alignAttribute,
                                   std::optional<std::string_view> textAlign);

// The alignment of each column of a table, taken from its body cells: a
// column takes the alignment that more than half of its body cells have, so
// that a price list whose prices Calc or Excel wrote align="right" arrives
// with that column right-aligned. Header rows, header cells of a body row,
// cells that span columns and empty cells have no vote.
class ColumnAlignmentVotes {
public:
    // A cell of the row being read, in column `col` from 0.
    void cell(std::uint32_t col, std::uint32_t colspan, bool headerCell,
              std::optional<Align> align) {
        // The row's cells are written in place into room kept from row to
        // row: this runs for each cell of a large table.
        if (rowSize_ == row_.size()) {
            row_.resize(row_.size() * 2 + 16);
        }
        row_[rowSize_++] = {col, !headerCell && colspan == 1, align};
    }
    // The row ends; a header row's cells are forgotten. `texts` are the
    // row's cells' texts in the order they came, when they were read (an
    // empty one has no vote); empty when they were not.
    void endRow(bool headerRow, const std::vector<CellGrid::TextSpan>& texts);
    // Codes of the first `columns` columns, "L", "S" or "P" where the
    // column's cells agree and " " where they do not.
    std::string codes(std::uint32_t columns) const;

private:
    struct Cell {
        std::uint32_t col;
        bool votes;
        std::optional<Align> align;
    };
    struct Votes {
        std::uint32_t cells = 0;
        std::array<std::uint32_t, 3> aligned{};  // by IndexOf
    };
    std::vector<Cell> row_;  // the row's cells in its first rowSize_
    std::size_t rowSize_ = 0;
    std::vector<Votes> columns_;
};

}  // namespace kalupa
