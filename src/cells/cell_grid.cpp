/*
 * Keeps a table's cells as small references into text blocks and copies data only when a grid that
 * shares it is changed. A change first takes its own store through own, then its own chunk through
 * ownChunk or ownRow, so pointers and references into them must be fetched after those calls. Bulk
 * filling runs in order: adoptBlock takes the text, reserveRows makes room, and setRowFromTabs or
 * setRowFromSpans points cells at parts of the text. Single edits append to the edit block
 * instead, and liveEditBytes tells when that block is worth rewriting. noteChange logs changes so
 * that readers can ask which rows differ.
 */
#include "cells/cell_grid.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <utility>

#include "platform/error.h"
#include "platform/huge_pages.h"

namespace kalupa {
namespace {

// Blocks address their text with 32-bit offsets.
constexpr std::size_t kMaxBlock = std::numeric_limits<std::uint32_t>::max();

[[noreturn]] void throwTooLarge() {
    throw TableTooLarge();
}

// Changes the grid's change log remembers.
constexpr std::size_t kKeptChanges = 256;

// One counter serves every grid, and its atomic increment keeps two threads from drawing the same
// id. The first id handed out is 1, so 0 never names a content.
std::uint64_t nextChangeId() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

// Calls fn on each cell reference a chunk holds.
template <typename Chunk, typename Fn>
void forEachRef(Chunk& chunk, Fn&& fn) {
    // Goes by the row spans rather than straight through the pool, because the pool also holds
    // entries left by moved rows and reserved ones that were never initialised.
    for (const auto& span : chunk.rows) {
        for (std::uint32_t c = 0; c < span.size; ++c) {
            fn(chunk.pool[span.start + c]);
        }
    }
}

}  // namespace

CellGrid::CellGrid(int colCount, int rowCount) : store_(std::make_shared<Store>()) {
    // Takes place 0 for kEditBlock, so that adopted blocks get ids from 1 up.
    store_->blocks.resize(1);
    noteChange(-1);
    setColumnCount(colCount);
    setRowCount(rowCount);
}

void CellGrid::setColumnCount(int count) {
    colCount_ = std::max(count, 1);
}
void CellGrid::setRowCount(int count) {
    rowCount_ = std::max(count, 1);
}

void CellGrid::noteChange(int row) {
    changeId_ = nextChangeId();
    // At 256 entries the oldest 128 are dropped at once, which leaves 129 after the push. Dropping
    // half at a time spares moving the whole log on each later change.
    if (changes_.size() >= kKeptChanges) {
        changes_.erase(changes_.begin(), changes_.begin() + kKeptChanges / 2);
    }
    changes_.push_back({changeId_, row});
}

// Searches the log backwards for `id`, then gathers the rows noted after it. The entry of `id`
// itself is not counted, as it led to the content the caller already knows; the current id
// therefore gives an empty list, not nullopt.
std::optional<std::vector<int>> CellGrid::rowsChangedSince(std::uint64_t id) const {
    std::size_t since = changes_.size();
    while (since > 0 && changes_[since - 1].id != id) {
        --since;
    }
    if (since == 0) {
        return std::nullopt;
    }
    std::vector<int> rows;
    for (std::size_t k = since; k < changes_.size(); ++k) {
        if (changes_[k].row < 0) {
            return std::nullopt;
        }
        if (std::find(rows.begin(), rows.end(), changes_[k].row) == rows.end()) {
            rows.push_back(changes_[k].row);
        }
    }
    return rows;
}

// Copying the store copies the pointers to chunks and adopted blocks, but the edit block's string
// is copied in full. The other grids keep the old store, so neither offsets nor block ids changed
// here reach them.
CellGrid::Store& CellGrid::own() {
    if (store_.use_count() > 1) {
        store_ = std::make_shared<Store>(*store_);
    }
    return *store_;
}

// The reference returned points at the chunk object, so it outlasts a later growth of st.chunks,
// but not a replacement of this chunk by a copy.
CellGrid::Chunk& CellGrid::ownChunk(Store& st, std::size_t index) {
    if (index >= st.chunks.size()) {
        st.chunks.resize(index + 1);
    }
    std::shared_ptr<Chunk>& chunk = st.chunks[index];
    if (!chunk) {
        chunk = std::make_shared<Chunk>();
    } else if (chunk.use_count() > 1) {
        chunk = std::make_shared<Chunk>(*chunk);
    }
    return *chunk;
}

// Row 70000, for example, is local row 4464 of chunk 1. Growing the chunk's rows invalidates spans
// fetched from it earlier.
CellGrid::RowSpan& CellGrid::ownRow(Store& st, std::size_t row, Chunk*& chunk) {
    chunk = &ownChunk(st, row / kChunkRows);
    const std::size_t local = row % kChunkRows;
    if (local >= chunk->rows.size()) {
        chunk->rows.resize(local + 1);
    }
    // Written only when it must grow: threads filling reserved rows then merely read this shared
    // field.
    if (row >= st.writtenRows) {
        st.writtenRows = row + 1;
    }
    return chunk->rows[local];
}

// Null means the cell was never written; a cell that was cleared still gives a reference, with
// size 0. The pointer reaches into the pool and is lost once a row moves or the pool is compacted.
const CellGrid::Ref* CellGrid::refAt(int col, int row) const {
    const Store& st = *store_;
    if (col < 0 || row < 0 || static_cast<std::size_t>(row) >= st.writtenRows) {
        return nullptr;
    }
    const auto r = static_cast<std::size_t>(row);
    const std::size_t index = r / kChunkRows;
    if (index >= st.chunks.size() || !st.chunks[index]) {
        return nullptr;
    }
    const Chunk& chunk = *st.chunks[index];
    const std::size_t local = r % kChunkRows;
    if (local >= chunk.rows.size()) {
        return nullptr;
    }
    const RowSpan& span = chunk.rows[local];
    if (static_cast<std::uint32_t>(col) >= span.size) {
        return nullptr;
    }
    return &chunk.pool[span.start + static_cast<std::size_t>(col)];
}

// Gives a row room for `capacity` cells, which must not be less than its size. With two rows of
// capacity 4 in a pool of 8, growing the first to 6 puts it at 8, makes the pool 14 long and
// leaves 4 dead entries. The added room stays uninitialised.
void CellGrid::moveRow(Chunk& chunk, RowSpan& span, std::uint32_t capacity) {
    Pool& pool = chunk.pool;
    if (span.start + span.capacity == pool.size() && span.capacity != 0) {
        // The last row in the pool grows in place.
        pool.resize(span.start + capacity);
    } else {
        const std::size_t start = pool.size();
        // Resized before the iterators are taken, since the resize may move the pool's memory.
        pool.resize(start + capacity);
        std::copy_n(pool.begin() + static_cast<std::ptrdiff_t>(span.start), span.size,
                    pool.begin() + static_cast<std::ptrdiff_t>(start));
        chunk.deadPool += span.capacity;
        span.start = start;
    }
    span.capacity = capacity;
}

// Acts from 65536 dead entries on, when they make up at least half the pool: 80000 dead of 150000
// leaves a pool of 70000. Rows keep their capacities but get new starts, so pointers into the pool
// end here while the RowSpan objects stay in place.
void CellGrid::compactPoolIfWasteful(Chunk& chunk) {
    if (chunk.deadPool < (std::size_t{1} << 16) || chunk.deadPool * 2 < chunk.pool.size()) {
        return;
    }
    // Only the cells in use are copied; the rest of each row's room stays
    // uninitialised in the new pool too.
    Pool fresh(chunk.pool.size() - chunk.deadPool);
    std::size_t next = 0;
    for (RowSpan& span : chunk.rows) {
        std::copy_n(chunk.pool.begin() + static_cast<std::ptrdiff_t>(span.start), span.size,
                    fresh.begin() + static_cast<std::ptrdiff_t>(next));
        span.start = next;
        next += span.capacity;
    }
    chunk.pool = std::move(fresh);
    chunk.deadPool = 0;
}

// The cell for writing, with its row grown to reach it. Negative indices must be turned away
// before, as setRef does, since they are cast to unsigned here.
CellGrid::Ref& CellGrid::slot(Store& st, int col, int row) {
    if (col > kMaxCount || row > kMaxCount) {
        throwTooLarge();
    }
    const auto c = static_cast<std::uint32_t>(col);
    Chunk* chunk = nullptr;
    RowSpan* span = &ownRow(st, static_cast<std::size_t>(row), chunk);
    // Writing column 4 of a row with capacity 4 asks for the largest of 5, 6 and 4, so the row
    // gets room for 6.
    if (c >= span->capacity) {
        // Grow geometrically so that filling a row cell by cell stays linear.
        moveRow(*chunk, *span,
                std::max<std::uint32_t>({c + 1, span->capacity + span->capacity / 2, 4}));
        compactPoolIfWasteful(*chunk);
        span = &chunk->rows[static_cast<std::size_t>(row) % kChunkRows];
    }
    // The entries between the old size and this column are uninitialised, so they are blanked
    // before the size takes them in. Writing column 5 of a row of size 2 blanks columns 2 to 5.
    if (c >= span->size) {
        std::fill(chunk->pool.begin() + static_cast<std::ptrdiff_t>(span->start + span->size),
                  chunk->pool.begin() + static_cast<std::ptrdiff_t>(span->start + c + 1), Ref{});
        span->size = c + 1;
    }
    return chunk->pool[span->start + c];
}

void CellGrid::reserveRows(int row0, int row1, int cols) {
    if (row1 <= row0 || cols <= 0) {
        return;
    }
    if (row1 - 1 > kMaxCount || cols - 1 > kMaxCount) {
        throwTooLarge();
    }
    Store& st = own();
    // Stands for the row fillings that follow as well, since those note no change themselves.
    noteChange(-1);
    const auto first = static_cast<std::size_t>(std::max(row0, 0));
    const auto last = static_cast<std::size_t>(row1);
    // Raised here in advance, so that filling the rows leaves the field alone.
    st.writtenRows = std::max(st.writtenRows, last);
    const auto capacity = static_cast<std::uint32_t>(cols);
    for (std::size_t index = first / kChunkRows; index * kChunkRows < last; ++index) {
        Chunk& chunk = ownChunk(st, index);
        const std::size_t base = index * kChunkRows;
        // Rows [1, 100000) become local rows 1 to 65535 of chunk 0 and 0 to 34463 of chunk 1.
        const std::size_t from = std::max(first, base) - base;
        const std::size_t to = std::min(last, base + kChunkRows) - base;
        if (chunk.rows.size() < to) {
            ReserveHuge(chunk.rows, to);
            chunk.rows.resize(to);
        }
        // A row short of room moves as a whole, so it needs the full new capacity and not just the
        // difference; its old room is counted as dead below.
        std::size_t needed = 0;
        for (std::size_t r = from; r < to; ++r) {
            if (chunk.rows[r].capacity < capacity) {
                needed += capacity;
            }
        }
        if (needed == 0) {
            continue;
        }
        // One allocation for the chunk's rows that need room; the rows are
        // then placed one after another in it.
        std::size_t next = chunk.pool.size();
        ReserveHuge(chunk.pool, next + needed);
        chunk.pool.resize(next + needed);
        for (std::size_t r = from; r < to; ++r) {
            RowSpan& span = chunk.rows[r];
            if (span.capacity >= capacity) {
                continue;
            }
            std::copy_n(chunk.pool.begin() + static_cast<std::ptrdiff_t>(span.start), span.size,
                        chunk.pool.begin() + static_cast<std::ptrdiff_t>(next));
            chunk.deadPool += span.capacity;
            span.start = next;
            span.capacity = capacity;
            next += capacity;
        }
        compactPoolIfWasteful(chunk);
    }
}

// A stored text goes before the label rule, and the corner cell has no rule. The view points into
// the block's own bytes, so a view of an edited cell may end with the next edit, which can move or
// rewrite the edit block.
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
    return std::string_view(store_->text(ref->block)).substr(ref->offset, ref->size);
}

// Puts a reference in a cell and keeps liveEditBytes in step, counting a text once for each cell
// that shows it. Noting the change is left to the callers.
void CellGrid::setRef(int col, int row, Ref ref) {
    if (col < 0 || row < 0) {
        return;
    }
    // Tested before own(), so that blanking an unwritten cell neither copies a shared store nor
    // makes a row.
    if (ref.size == 0 && refAt(col, row) == nullptr) {
        return;  // an unwritten cell already reads ""
    }
    Store& st = own();
    Ref& current = slot(st, col, row);
    if (current.block == kEditBlock) {
        st.liveEditBytes -= current.size;
    }
    if (ref.block == kEditBlock) {
        st.liveEditBytes += ref.size;
    }
    current = ref;
}

// Appends the text to the edit block and returns its place. The last 8 short texts are remembered,
// the oldest giving way first; their bytes stay in the block even when no cell shows them any
// more, so a remembered reference holds until compactIfWasteful rewrites the block.
CellGrid::Ref CellGrid::editRef(std::string_view text) {
    // Short texts written again and again (labels, arrows) share one copy.
    constexpr std::size_t kShort = 32;
    Store& st = own();
    if (text.size() <= kShort) {
        for (const Recent& recent : st.recent) {
            if (recent.text == text) {
                return recent.ref;
            }
        }
    }
    if (st.editBlock.size() + text.size() > kMaxBlock) {
        throwTooLarge();
    }
    // Made before the append, while the block's size is still the offset at which the text will
    // start.
    const Ref ref{kEditBlock, static_cast<std::uint32_t>(st.editBlock.size()),
                  static_cast<std::uint32_t>(text.size())};
    st.editBlock.append(text);
    if (text.size() <= kShort) {
        constexpr std::size_t kRecent = 8;
        if (st.recent.size() == kRecent) {
            st.recent.erase(st.recent.begin());
        }
        st.recent.push_back({std::string(text), ref});
    }
    return ref;
}

void CellGrid::setCell(int col, int row, std::string_view text) {
    // Compares with what the cell reads, labels included: setting a blank header cell to the text
    // its rule gives stores nothing and notes no change.
    if (cell(col, row) == text) {
        return;
    }
    setRef(col, row, text.empty() ? Ref{} : editRef(text));
    noteChange(row);
    // Only ever added to; the line feeds of the replaced text are not taken off, which makes the
    // sum an upper bound.
    lineFeeds_ += static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n'));
    compactIfWasteful();
}

void CellGrid::swapCells(int colA, int rowA, int colB, int rowB) {
    const Ref* a = refAt(colA, rowA);
    const Ref* b = refAt(colB, rowB);
    // Copied out first, because the first setRef may move a row or copy a chunk and leave `a` and
    // `b` dangling. A header cell that shows its rule's label counts as empty, so labels stay
    // where they are.
    const Ref refA = a != nullptr ? *a : Ref{};
    const Ref refB = b != nullptr ? *b : Ref{};
    // An entry can name just one row and a swap may touch two, so it is logged as a general
    // change.
    noteChange(-1);
    setRef(colA, rowA, refB);
    setRef(colB, rowB, refA);
}

void CellGrid::transposeDataCells(int cols, int rows) {
    if (cols <= 1 || rows <= 1) {
        return;
    }
    noteChange(-1);
    const auto width = static_cast<std::size_t>(rows - 1);  // cells of a transposed row
    const auto height = static_cast<std::size_t>(cols - 1);
    // The old and new rectangles overlap, so the references are gathered before any is written.
    // With cols 3 and rows 4, cell (2, 3) goes to entry 1 * 3 + 2 = 5 and from there to (3, 2).
    // Row 3 lies outside the new rectangle and keeps its texts.
    const Pool moved = [&] {
        Pool refs(width * height);
        for (int r = 1; r < rows; ++r) {
            for (int c = 1; c < cols; ++c) {
                const Ref* ref = refAt(c, r);
                refs[static_cast<std::size_t>(c - 1) * width + static_cast<std::size_t>(r - 1)] =
                    ref != nullptr ? *ref : Ref{};
            }
        }
        return refs;
    }();
    reserveRows(1, cols, rows);
    for (int c = 1; c < cols; ++c) {
        const Ref* from = moved.data() + static_cast<std::size_t>(c - 1) * width;
        for (int r = 1; r < rows; ++r) {
            // Empty references are written too, so that a blank source cell clears the text that
            // stood at its target.
            setRef(r, c, from[r - 1]);
        }
    }
}

CellGrid::BlockId CellGrid::adoptBlock(std::string text) {
    return adoptBlock(std::make_shared<const std::string>(std::move(text)));
}

// Finds a free id by visiting the references in every chunk, so it suits whole texts rather than
// single cells. A block counts as used only once a non-empty cell points at it: cells must be set
// from one block before the next is adopted, or the second takes the first one's id.
CellGrid::BlockId CellGrid::adoptBlock(std::shared_ptr<const std::string> text) {
    if (text->size() > kMaxBlock) {
        throwTooLarge();
    }
    Store& st = own();
    noteChange(-1);
    // Reuse a block that no cell points at any more.
    std::vector<bool> used(st.blocks.size(), false);
    used[kEditBlock] = true;
    for (const std::shared_ptr<Chunk>& chunk : st.chunks) {
        if (chunk) {
            forEachRef(std::as_const(*chunk), [&used](const Ref& ref) {
                if (ref.size != 0) {
                    used[ref.block] = true;
                }
            });
        }
    }
    for (std::size_t i = 0; i < st.blocks.size(); ++i) {
        if (!used[i]) {
            // Lets go of the old text here; copies of the grid have their own list of blocks and
            // go on reading it.
            st.blocks[i] = std::move(text);
            return static_cast<BlockId>(i);
        }
    }
    st.blocks.push_back(std::move(text));
    return static_cast<BlockId>(st.blocks.size() - 1);
}

void CellGrid::setRowFromTabs(int row, BlockId block, std::size_t begin, std::size_t end,
                              int fieldCount) {
    Store& st = own();
    const char* data = st.text(block).data();
    const auto fields = static_cast<std::uint32_t>(fieldCount);
    // A negative count becomes a huge unsigned number and is refused as well.
    if (fields > static_cast<std::uint32_t>(kMaxCount) || row > kMaxCount) {
        throwTooLarge();
    }
    // The rows reserved before (reserveRows) are filled on several threads
    // at once: their chunk is already this grid's own and holds them.
    Chunk* chunk = nullptr;
    RowSpan& span = ownRow(st, static_cast<std::size_t>(row), chunk);
    // Moving a row changes the chunk's shared pool, which threads must not do. Reserved rows avoid
    // it when reserveRows was given at least fields + 1 cells, the header cell included.
    if (span.capacity < fields + 1) {
        moveRow(*chunk, span, fields + 1);
    }
    // Cells the row had before are released; the ones past its old size are
    // fresh pool entries and written without being read.
    const std::uint32_t oldSize = span.size;
    if (oldSize == 0) {
        chunk->pool[span.start] = Ref{};  // the header cell
    }
    // A row that was longer keeps its cells past the new fields. The size already covers entries
    // not yet written, so the count given must equal the tabs plus one.
    span.size = std::max(oldSize, fields + 1);
    Ref* const first = &chunk->pool[span.start];
    std::uint32_t col = 1;
    auto put = [&](std::size_t from, std::size_t to) {
        Ref& cell = first[col];
        // Entries from oldSize on hold no valid reference to look at. The subtraction changes a
        // counter shared by the whole store, which is why only rows with blank cells may be filled
        // on several threads.
        if (col < oldSize && cell.block == kEditBlock && cell.size != 0) {
            st.liveEditBytes -= cell.size;
        }
        cell = Ref{to == from ? kEditBlock : block, static_cast<std::uint32_t>(from),
                   static_cast<std::uint32_t>(to - from)};
        ++col;
    };
    // Fields are short: a plain scan beats a call per tab.
    std::size_t from = begin;
    // The bytes "a", tab, tab, "bc" give the fields [0, 1), [2, 2) and [3, 5); the middle one
    // becomes an empty cell.
    for (std::size_t i = begin; i < end; ++i) {
        if (data[i] == '\t') {
            put(from, i);
            from = i + 1;
        }
    }
    // The last field has no tab after it. An empty range still makes one empty field, so the count
    // is at least 1.
    put(from, end);
}

// The parts may stand in any order and may overlap, but are stored unchecked, so they must lie
// inside the block. An empty list leaves the cells from column 1 on as they were.
void CellGrid::setRowFromSpans(int row, BlockId block, std::span<const TextSpan> cells) {
    if (cells.size() >= static_cast<std::size_t>(kMaxCount) || row > kMaxCount) {
        throwTooLarge();
    }
    const auto fields = static_cast<std::uint32_t>(cells.size());
    Store& st = own();
    // The rows reserved before (reserveRows) are filled on several threads
    // at once: their chunk is already this grid's own and holds them.
    Chunk* chunk = nullptr;
    RowSpan& span = ownRow(st, static_cast<std::size_t>(row), chunk);
    if (span.capacity < fields + 1) {
        moveRow(*chunk, span, fields + 1);
    }
    const std::uint32_t oldSize = span.size;
    if (oldSize == 0) {
        chunk->pool[span.start] = Ref{};  // the header cell
    }
    span.size = std::max(oldSize, fields + 1);
    Ref* const first = &chunk->pool[span.start];
    for (std::uint32_t c = 0; c < fields; ++c) {
        Ref& cell = first[c + 1];
        // c + 1 is the cell's column; as in setRowFromTabs, only columns the row had before are
        // looked at.
        if (c + 1 < oldSize && cell.block == kEditBlock && cell.size != 0) {
            st.liveEditBytes -= cell.size;
        }
        cell = cells[c].size == 0 ? Ref{} : Ref{block, cells[c].offset, cells[c].size};
    }
}

// Blanks references but keeps the rows' sizes and room, so writtenRowCount does not fall. The dead
// text in the edit block waits for the next setCell that changes a cell to reclaim it.
void CellGrid::clearRange(int col0, int col1, int row0, int row1) {
    Store& st = own();
    noteChange(-1);
    const auto first = static_cast<std::size_t>(std::max(row0, 0));
    const std::size_t last = std::min(static_cast<std::size_t>(std::max(row1, 0)), st.writtenRows);
    const auto colFrom = static_cast<std::uint32_t>(std::max(col0, 0));
    for (std::size_t index = first / kChunkRows; index * kChunkRows < last; ++index) {
        if (index >= st.chunks.size() || !st.chunks[index]) {
            continue;
        }
        const std::size_t base = index * kChunkRows;
        const std::size_t from = std::max(first, base) - base;
        // A chunk may hold fewer rows than the range asks for; `to` can then be at or below
        // `from`, and the loops do nothing.
        const std::size_t to = std::min({last - base, kChunkRows, st.chunks[index]->rows.size()});
        // A chunk shared with a copy is copied only when it has a cell to clear.
        const Chunk& seen = *st.chunks[index];
        bool any = false;
        for (std::size_t r = from; r < to && !any; ++r) {
            const RowSpan& span = seen.rows[r];
            // Cut to the row's size, as the entries beyond it are uninitialised.
            const auto colTo = std::min(static_cast<std::uint32_t>(std::max(col1, 0)), span.size);
            for (std::uint32_t c = colFrom; c < colTo && !any; ++c) {
                any = seen.pool[span.start + c].size != 0;
            }
        }
        if (!any) {
            continue;
        }
        Chunk& chunk = ownChunk(st, index);
        for (std::size_t r = from; r < to; ++r) {
            const RowSpan& span = chunk.rows[r];
            const auto colTo = std::min(static_cast<std::uint32_t>(std::max(col1, 0)), span.size);
            for (std::uint32_t c = colFrom; c < colTo; ++c) {
                Ref& ref = chunk.pool[span.start + c];
                if (ref.block == kEditBlock) {
                    st.liveEditBytes -= ref.size;
                }
                ref = Ref{};
            }
        }
    }
}

// Adds up the sizes of stored references: a text shared by three cells counts three times, and
// labels given by a rule count nothing.
std::uint64_t CellGrid::textBytes(int col0, int col1, int row0, int row1) const {
    std::uint64_t bytes = 0;
    for (int r = std::max(row0, 0); r < std::min(row1, writtenRowCount()); ++r) {
        const auto index = static_cast<std::size_t>(r) / kChunkRows;
        if (index >= store_->chunks.size() || !store_->chunks[index]) {
            // Skips to the chunk's last row, and the loop's increment enters the next: with chunk
            // 0 absent, r becomes 65535 and then 65536.
            r = static_cast<int>((index + 1) * kChunkRows) - 1;
            continue;
        }
        const Chunk& chunk = *store_->chunks[index];
        const std::size_t local = static_cast<std::size_t>(r) % kChunkRows;
        if (local >= chunk.rows.size()) {
            r = static_cast<int>((index + 1) * kChunkRows) - 1;
            continue;
        }
        const RowSpan& span = chunk.rows[local];
        const int lastCol = std::min(col1, static_cast<int>(span.size));
        for (int c = std::max(col0, 0); c < lastCol; ++c) {
            bytes += chunk.pool[span.start + static_cast<std::size_t>(c)].size;
        }
    }
    return bytes;
}

void CellGrid::compactIfWasteful() {
    // Edits append; once the edit block is mostly dead text, copy the live
    // edited cells into a fresh one. Amortised over the edits that made it dead.
    const std::size_t editBytes = store_->editBlock.size();
    // Below 1 MiB nothing is done. A block of 3 MiB with 1 MiB live is rewritten, one with 2 MiB
    // live is not, so the new block is at most half as long.
    if (editBytes < (std::size_t{1} << 20) || store_->liveEditBytes * 2 > editBytes) {
        return;
    }
    Store& st = own();
    std::string fresh;
    fresh.reserve(st.liveEditBytes);
    const std::string& old = st.editBlock;
    for (std::size_t index = 0; index < st.chunks.size(); ++index) {
        if (!st.chunks[index]) {
            continue;
        }
        // Looked up first on the chunk as it is, so that a chunk shared with another grid is
        // copied only when it has offsets to change.
        bool edited = false;
        forEachRef(std::as_const(*st.chunks[index]), [&edited](const Ref& ref) {
            edited = edited || (ref.block == kEditBlock && ref.size != 0);
        });
        if (!edited) {
            continue;
        }
        forEachRef(ownChunk(st, index), [&](Ref& ref) {
            if (ref.block == kEditBlock && ref.size != 0) {
                const auto offset = static_cast<std::uint32_t>(fresh.size());
                // Appends once per cell, so cells that shared a text get bytes of their own. This
                // matches how liveEditBytes counts them and so the room reserved above.
                fresh.append(old, ref.offset, ref.size);
                ref.offset = offset;
            }
        });
    }
    // Replaced only after the last chunk, since `old` refers to this very string. The remembered
    // short texts go with it, as their offsets belong to the replaced block.
    st.editBlock = std::move(fresh);
    st.recent.clear();
}

}  // namespace kalupa
