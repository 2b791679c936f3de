#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cells/cell_grid.h"
#include "document/settings.h"

namespace kalupa {

// Gathers the header texts of each data column, row after row of the head,
// for the data-label attribute of the column's body and footer cells: a
// header cell's text counts for every column it spans, a cell that joins the
// one above it adds nothing, and an empty header adds nothing.
class DataLabels {
public:
    // `escapeMarkup`: the cells hold plain text, not markup.
    DataLabels(int columns, bool escapeMarkup);

    // The header cell starting at data column `col` (from 1), `width`
    // columns wide, with its text (merge markers stripped).
    void addHeader(int col, int width, std::string_view text);

    // [data column]: ` data-label="..."`, the texts joined with " – ", their
    // markup left out, written for an attribute; "" where there are none.
    // Index 0 is unused.
    std::vector<std::string> attributes() const;

private:
    bool escape_;
    std::vector<std::vector<std::string>> texts_;  // [data column]
};

// The data-label attributes of a table's columns from its first `headerRows`
// rows, merged cells and row spans laid out as the settings say.
std::vector<std::string> DataLabelsOf(const CellGrid& grid, int headerRows, const Settings& s);

}  // namespace kalupa
