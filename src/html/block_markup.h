#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "html/generator.h"

namespace kalupa {

// What the markup of a table whose data cells were cut from a text is
// rendered from in blocks of that text's lines: the generator's input, the
// text, and the rows (from 1) whose cells may have changed since the cut,
// which are taken from the grid instead. The settings must be ones the
// streaming renderer writes as the generator does (StreamingAllowed), with
// the header rows given and no empty valignMaxLength that the vertical
// alignment reads, so that no run writes a value back; the grid's counts
// must be the text's lines and most fields.
struct BlockMarkupInput {
    const GeneratorInput& table;
    std::string_view text;
    std::span<const int> changedRows;
};

// The markup GenerateTable writes for such a table, rendered by
// TextTableRenderer in blocks of lines on several threads and joined in
// order, with where each block's rows and bytes stand: after cells of a few
// rows changed, only the blocks holding them are rendered again and put in
// their places.
class BlockMarkup {
public:
    // Whether the settings leave each block's markup to its own lines (with
    // the header rows' data labels): no cell spans rows or columns, no row
    // takes header markup, ids or a section from rows elsewhere. Whatever
    // the streaming renderer may come to take besides, rendering blocks
    // again alone needs this too.
    static bool BlocksStandAlone(const Settings& settings);

    // Renders the whole markup into `markup` (replaced; its capacity is kept,
    // so that reserving room for the largest markup first spares every
    // growth). False, with what was kept as it was and `markup` of no use,
    // when a changed row cannot be given as a line (a cell of it holds a tab
    // or a line break) or the grid's rows are not the text's lines.
    bool render(const BlockMarkupInput& in, int threads, std::string& markup);

    // Where rendering again changed the markup: bytes [begin, begin +
    // removed) became [begin, begin + inserted).
    struct Change {
        std::size_t begin = 0;
        std::size_t removed = 0;
        std::size_t inserted = 0;
    };
    // Renders again only the blocks holding `rows` of `in`, a table that
    // differs from the one `markup` was last rendered from (by render or by
    // this) in the cells of those rows alone, and puts them in their places.
    // Nothing, with everything as it was, when it cannot: no markup was
    // rendered, the grid's counts differ from the last rendering's, a row is
    // a header row (whose cells the data labels of every row may read) or
    // cannot be given as a line.
    std::optional<Change> renderAgain(const BlockMarkupInput& in, std::span<const int> rows,
                                      std::string& markup);

    // Forgets the blocks: the markup has been replaced otherwise.
    void clear() { blocks_.clear(); }

private:
    struct Block {
        std::size_t textBegin = 0;
        std::size_t textEnd = 0;
        std::uint64_t firstRow = 1;
        std::uint64_t rows = 0;
        std::size_t markupBegin = 0;
        std::size_t markupSize = 0;
    };
    std::vector<Block> blocks_;
    long long headerRows_ = 1;
    int rows_ = 0;
    int columns_ = 0;
};

}  // namespace kalupa
