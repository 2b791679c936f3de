/*
 * Reads the alignment a cell asks for, and counts such alignments by column until one can be named
 * for each. cell() gathers a row, endRow() turns it into votes once the row's texts are known, and
 * codes() reads the totals without changing them.
 */
#include "import/html/column_alignment.h"

#include "platform/ascii.h"

namespace kalupa {
namespace {

// The first word of a value, without the blanks around it: "right
// !important" says right.
std::string_view firstWord(std::string_view value) {
    std::size_t begin = 0;
    while (begin < value.size() && (value[begin] == ' ' || value[begin] == '\t')) {
        ++begin;
    }
    std::size_t end = begin;
    while (end < value.size() && value[end] != ' ' && value[end] != '\t' && value[end] != '!') {
        ++end;
    }
    return value.substr(begin, end - begin);
}

std::optional<Align> alignmentNamed(std::string_view value) {
    const std::string_view name = firstWord(value);
    if (EqualsIgnoringAsciiCase(name, "right") || EqualsIgnoringAsciiCase(name, "end")) {
        return Align::Right;
    }
    if (EqualsIgnoringAsciiCase(name, "center")) {
        return Align::Centre;
    }
    if (EqualsIgnoringAsciiCase(name, "left") || EqualsIgnoringAsciiCase(name, "start")) {
        return Align::Left;
    }
    return std::nullopt;
}

}  // namespace

std::optional<Align> CellAlignment(std::optional<std::string_view> alignAttribute,
                                   std::optional<std::string_view> textAlign) {
    // A text-align that names no known alignment leaves the attribute in force: "justify" with
    // align="right" gives Right.
    if (textAlign) {
        if (const std::optional<Align> align = alignmentNamed(*textAlign)) {
            return align;
        }
    }
    return alignAttribute ? alignmentNamed(*alignAttribute) : std::nullopt;
}

void ColumnAlignmentVotes::endRow(bool headerRow, const std::vector<CellGrid::TextSpan>& texts) {
    // Texts pair with cells by position, so they are used only when the counts match; otherwise an
    // empty cell cannot be told apart and votes too.
    const bool sized = texts.size() == rowSize_;
    if (!headerRow) {
        for (std::size_t i = 0; i < rowSize_; ++i) {
            const Cell& cell = row_[i];
            if (!cell.votes || (sized && texts[i].size == 0)) {
                continue;
            }
            if (cell.col >= columns_.size()) {
                columns_.resize(cell.col + std::size_t{1});
            }
            Votes& votes = columns_[cell.col];
            // A cell without an alignment counts here too, so it weighs against a majority.
            ++votes.cells;
            if (cell.align) {
                ++votes.aligned[static_cast<std::size_t>(IndexOf(*cell.align))];
            }
        }
    }
    rowSize_ = 0;
}

std::string ColumnAlignmentVotes::codes(std::uint32_t columns) const {
    std::string codes(columns, ' ');
    for (std::size_t c = 0; c < columns && c < columns_.size(); ++c) {
        const Votes& votes = columns_[c];
        for (const Align align : {Align::Left, Align::Centre, Align::Right}) {
            // More than half lets at most one alignment pass: 3 of 4 gives 6 > 4, while 2 of 4
            // gives 4 > 4 and leaves the blank, as does a column without votes.
            if (2 * std::uint64_t{votes.aligned[static_cast<std::size_t>(IndexOf(align))]} >
                votes.cells) {
                codes[c] = CodeOf(align);
            }
        }
    }
    return codes;
}

}  // namespace kalupa
