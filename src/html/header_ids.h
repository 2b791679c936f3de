#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "html/generator.h"
#include "html/row_sections.h"

namespace kalupa {

// The id and headers attributes of one run: every header cell with a text
// gets id="<prefix><row>-<column>" (its first row and column), and every data
// cell the ids of the header cells above it in the header rows (for each of
// its columns, top to bottom) and of the row header cells in its rows (left
// to right, top to bottom), each once. Worked out before the rows are
// written, so that blocks of rows can be written on their own.
class HeaderIds {
public:
    HeaderIds(const GeneratorInput& in, const RowSections& sections, int headerColumns);
    // Ids of a table whose header rows are given cell by cell (addColumnHeader)
    // and whose row headers are known only as each row is written: a renderer
    // straight from the text, without row spans, finds them in the row.
    HeaderIds(std::string_view prefix, int dataColumns, int headerColumns);

    // The header cell with a text at `row` (a header row), `col`, over `width`
    // columns; header rows come in order, each row's cells from the left.
    void addColumnHeader(int row, int col, int width);

    // ' id="..."' of the header cell that starts at `row`, `col`.
    void appendId(int row, int col, std::string& out) const;
    // The ids of the header row cells over data column `col`, each after a
    // blank.
    std::string_view overColumn(int col) const {
        return overColumnText_[static_cast<std::size_t>(col)];
    }
    // The id (without the attribute) of the cell at `row`, `col`.
    void appendAnchorOf(long long row, int col, std::string& out) const;
    // The ids of the row headers of `row`, each after a blank.
    std::string rowHeaderText(int row) const;
    // ' headers="..."' of the data cell that starts at `row`, `col` and covers
    // `width` columns and `height` rows; nothing when no header applies.
    // `rowText` is rowHeaderText(row).
    void appendHeaders(int row, int col, int width, int height, std::string_view rowText,
                       std::string& out) const;
    // The same for a data cell of one column and one row.
    void appendHeaders(int col, std::string_view rowText, std::string& out) const {
        appendHeaders(0, col, 1, 1, rowText, out);
    }

    // The prefix as ids can hold it: without blanks and quotes.
    static std::string IdPrefix(std::string_view prefix);

private:
    struct Anchor {
        int row = 0;  // 0: none
        int col = 0;
        bool operator==(const Anchor&) const = default;
    };
    void appendAnchor(Anchor anchor, std::string& out) const;

    std::string prefix_;
    int dataColumns_;
    int headerColumns_;
    // [data column]: the header row cells over it, top to bottom, and the
    // same as the text of a headers attribute (each id after a blank).
    std::vector<std::vector<Anchor>> overColumn_;
    std::vector<std::string> overColumnText_;
    // [row * headerColumns + i]: the row header cells of each body and
    // footer row, in the order of their columns.
    std::vector<Anchor> inRow_;
};

}  // namespace kalupa
