#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/error.h"

namespace kalupa {

// A rectangular grid of Windows-1250 strings with one fixed header row and one
// fixed header column. ColCount and RowCount count them too and are at least 1;
// cells are addressed column first, both from 0.
//
// Cell texts outlive the counts: lowering a count hides cells, raising it shows
// their earlier text again, and a cell never written reads "". To hold a million
// rows cheaply, a cell is a reference into text blocks the grid owns: a
// converted text is adopted whole as one block and its cells point into it,
// while single edits go to a block of their own. Each row stores only as many
// cells as were written into it, in one shared pool, so tall and wide shapes
// both stay small and a million rows cost no million allocations.
class CellGrid {
public:
    // Rows and columns a grid can hold; a count beyond them is refused by the
    // operations that set counts.
    static constexpr int kMaxCount = (1 << 24) - 1;

    CellGrid(int colCount = 1, int rowCount = 1);

    int columnCount() const { return colCount_; }
    int rowCount() const { return rowCount_; }
    // A count of 0 or less becomes 1.
    void setColumnCount(int count);
    void setRowCount(int count);

    // Any column and row from 0 up, inside the counts or not.
    std::string_view cell(int col, int row) const;

    // Labels of the header row (columns from 1) and the header column (rows
    // from 1) given by a rule: a header cell that holds no text reads
    // rule(column) or rule(row). A count of millions then costs no cells for
    // its labels. The texts a rule returns must outlive the grid.
    using LabelRule = std::function<std::string_view(int index)>;
    void setColumnLabels(LabelRule rule) { columnLabels_ = std::move(rule); }
    void setRowLabels(LabelRule rule) { rowLabels_ = std::move(rule); }
    void setCell(int col, int row, std::string_view text);
    void swapCells(int colA, int rowA, int colB, int rowB);
    // Transposes the data cells of columns [1, cols) and rows [1, rows): cell
    // (c, r) of that rectangle moves to (r, c). The cells of the transposed
    // rectangle take them; every other cell keeps its text. The texts are not
    // copied, only the references to them.
    void transposeDataCells(int cols, int rows);

    // Bulk filling for the text-to-cells conversion: `text` becomes a block of
    // the grid; SetRowFromTabs then points a row's cells at parts of it.
    using BlockId = std::uint32_t;
    BlockId adoptBlock(std::string text);
    // The same for a text that others hold too: it is shared, never copied.
    BlockId adoptBlock(std::shared_ptr<const std::string> text);
    const std::string& block(BlockId block) const { return store_->text(block); }
    // Points the cells of row `row` from column 1 on at the `fields`
    // tab-separated fields of block bytes [begin, end) (the caller has counted
    // them). Rows reserved with ReserveRows whose cells are blank can be filled
    // this way from several threads at once, each thread its own rows.
    void setRowFromTabs(int row, BlockId block, std::size_t begin, std::size_t end, int fields);
    // Bytes [offset, offset + size) of a block.
    struct TextSpan {
        std::uint32_t offset;
        std::uint32_t size;
    };
    // Points the cells of row `row` from column 1 on at these parts of the
    // block, as SetRowFromTabs does for tab-separated fields.
    void setRowFromSpans(int row, BlockId block, std::span<const TextSpan> cells);
    // Makes room for `cols` cells in each of the rows [row0, row1), in one
    // allocation, so that filling them allocates nothing more.
    void reserveRows(int row0, int row1, int cols);
    // Empties the cells of columns [col0, col1) in rows [row0, row1).
    void clearRange(int col0, int col1, int row0, int row1);

    // Bytes of text in columns [col0, col1) of rows [row0, row1); only the
    // cells ever written are visited, so a large empty range costs nothing.
    std::uint64_t textBytes(int col0, int col1, int row0, int row1) const;

    // At least the line feeds the cells hold, where their lines broke (see
    // CellReading): counted as cells are set, noted for cells of an adopted
    // block, forgotten when a new table is read.
    std::uint64_t lineFeeds() const { return lineFeeds_; }
    void noteLineFeeds(std::uint64_t count) {
        lineFeeds_ += count;
        noteChange(-1);
    }
    void forgetLineFeeds() {
        lineFeeds_ = 0;
        noteChange(-1);
    }

    // The grid's cells as they stand: an id no other content of any grid
    // has had, renewed by every change of a cell. The counts are no part of
    // it (cells outlive them): a count lowered for a while and raised again
    // changes nothing, and whoever reads the cells compares the counts.
    std::uint64_t changeId() const { return changeId_; }
    // The rows whose cells changed since the grid's content was `id`, when
    // nothing but setCell changed them since (every row once, in the order
    // of their first change); none when the grid changed otherwise, or `id`
    // lies too many changes back. A copy knows the changes of the grid it
    // was copied from, so a content brought back from a copy is known too.
    // setRowFromTabs and setRowFromSpans are counted with the adoptBlock or
    // reserveRows that come before them.
    std::optional<std::vector<int>> rowsChangedSince(std::uint64_t id) const;

    // Rows from 0 that hold any written cell, visible or not.
    int writtenRowCount() const { return static_cast<int>(store_->writtenRows); }

private:
    // Ref{} is the empty cell. Pool entries past a row's size are left
    // uninitialised, so that reserving a million rows costs no pass over them.
    struct Ref {
        std::uint32_t block;
        std::uint32_t offset;
        std::uint32_t size;
    };
    template <typename T>
    struct UninitialisedAllocator : std::allocator<T> {
        template <typename U>
        struct rebind {
            using other = UninitialisedAllocator<U>;
        };
        UninitialisedAllocator() = default;
        template <typename U>
        UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}
        template <typename U>
        void construct(U* p) noexcept {
            ::new (static_cast<void*>(p)) U;
        }
        template <typename U, typename... Args>
        void construct(U* p, Args&&... args) {
            ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
        }
    };
    using Pool = std::vector<Ref, UninitialisedAllocator<Ref>>;
    static constexpr BlockId kEditBlock = 0;

    // Where a row's cells stand in the pool.
    struct RowSpan {
        std::size_t start = 0;
        std::uint32_t size = 0;
        std::uint32_t capacity = 0;
    };

    // Recently written short texts, so that repeated labels share their bytes.
    struct Recent {
        std::string text;
        Ref ref;
    };
    // The rows in chunks, each shared by copies of the grid until one of
    // them changes a row of it: a copy kept for undoing costs no copy of a
    // million rows' references, and an edit then copies only its chunk.
    static constexpr std::size_t kChunkRows = std::size_t{1} << 16;
    struct Chunk {
        std::vector<RowSpan> rows;  // the chunk's rows from its first
        Pool pool;
        std::size_t deadPool = 0;  // pool entries left behind by rows that moved
    };
    // The cells and their texts, shared by copies of the grid until one of
    // them changes, and then copied without their chunks and texts: an
    // adopted block never changes.
    struct Store {
        std::vector<std::shared_ptr<Chunk>> chunks;  // none for a chunk never written
        std::size_t writtenRows = 0;
        // Adopted blocks; kEditBlock's place stays empty, edits go to editBlock.
        std::vector<std::shared_ptr<const std::string>> blocks;
        std::string editBlock;
        std::size_t liveEditBytes = 0;  // text of the edit block that cells still show
        std::vector<Recent> recent;
        const std::string& text(BlockId id) const {
            return id == kEditBlock ? editBlock : *blocks[id];
        }
    };
    // The store for a change: a copy of its own first when it is shared.
    // Never on several threads at once but when the store is already this
    // grid's own (reserveRows makes it so).
    Store& own();
    // Chunk `index` of an own store, made or copied so that it is the
    // store's own; on several threads only when it is already.
    static Chunk& ownChunk(Store& st, std::size_t index);
    // The span of row `row` in its own chunk, the chunk's rows made up to it.
    static RowSpan& ownRow(Store& st, std::size_t row, Chunk*& chunk);

    const Ref* refAt(int col, int row) const;
    Ref& slot(Store& st, int col, int row);
    static void moveRow(Chunk& chunk, RowSpan& span, std::uint32_t capacity);
    static void compactPoolIfWasteful(Chunk& chunk);
    void setRef(int col, int row, Ref ref);
    Ref editRef(std::string_view text);
    void compactIfWasteful();

    // A change of the grid: of row `row`'s cells, or of anything (-1).
    void noteChange(int row);

    int colCount_ = 1;
    int rowCount_ = 1;
    struct Change {
        std::uint64_t id;
        int row;
    };
    std::uint64_t changeId_ = 0;
    std::vector<Change> changes_;  // the latest, oldest first
    std::shared_ptr<Store> store_;
    std::uint64_t lineFeeds_ = 0;
    LabelRule columnLabels_;
    LabelRule rowLabels_;
};

}  // namespace kalupa
