#include "html/block_markup.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <thread>

#include "html/column_cells.h"
#include "html/stream_render.h"
#include "platform/byte_buffer.h"
#include "platform/huge_pages.h"
#include "platform/ordered_blocks.h"
#include "platform/parallel_for.h"
#include "platform/str_to_int.h"
#include "platform/text_lines.h"

namespace kalupa {
namespace {

// About this much text a block: small enough that the threads share the
// work evenly and a block rendered again costs nothing to notice.
constexpr std::size_t kBlockBytes = std::size_t{128} << 10;
// Never handed over in pieces: a block is written whole, once.
constexpr std::size_t kWholeBlock = std::numeric_limits<std::size_t>::max();

// A changed row with a cell that no line can give.
struct NotALine {};

// The header rows as the generator counts them.
long long headerRowsOf(const GeneratorInput& table) {
    const long long rows = table.grid.rowCount() - 1;
    const long long read = table.headerRows.empty() ? 1 : StrToInt(table.headerRows);
    return std::clamp(read, -1LL, rows);
}

// One thread's renderer and the lines of a block made from the grid.
struct Worker {
    std::unique_ptr<TextTableRenderer> renderer;
    std::string lines;
};

// The renderers of a run, with the data labels their cells take.
class Renderers {
public:
    Renderers(const GeneratorInput& table, int count)
        : columnCells_(ColumnCellsOf(table.grid, table.columnAlignment, table.settings,
                                     static_cast<int>(headerRowsOf(table)))) {
        TableShape shape;
        shape.rows = static_cast<std::uint64_t>(table.grid.rowCount() - 1);
        shape.columns = static_cast<std::size_t>(table.grid.columnCount() - 1);
        workers_.resize(static_cast<std::size_t>(std::max(count, 1)));
        for (Worker& worker : workers_) {
            worker.renderer = std::make_unique<TextTableRenderer>(
                table.settings, table.columnAlignment, table.columnTable, table.headerRows,
                table.groupSize, shape, TextEncoding::Windows1250, &columnCells_);
        }
    }
    std::vector<Worker>& workers() { return workers_; }

private:
    ColumnCells columnCells_;
    std::vector<Worker> workers_;
};

// Rows [first, first + rows) of the grid as lines of tab-separated fields.
void gridLines(const CellGrid& grid, std::uint64_t first, std::uint64_t rows, std::string& out) {
    out.clear();
    const int columns = grid.columnCount() - 1;
    for (std::uint64_t r = first; r < first + rows; ++r) {
        for (int c = 1; c <= columns; ++c) {
            const std::string_view cell = grid.cell(c, static_cast<int>(r));
            if (cell.find_first_of("\t\r\n") != std::string_view::npos) {
                throw NotALine{};
            }
            out += cell;
            out += c < columns ? '\t' : '\n';
        }
        if (columns == 0) {
            out += '\n';
        }
    }
}

bool changes(std::span<const int> rows, std::uint64_t first, std::uint64_t count) {
    return std::any_of(rows.begin(), rows.end(), [&](int row) {
        return row >= 1 && static_cast<std::uint64_t>(row) >= first &&
               static_cast<std::uint64_t>(row) < first + count;
    });
}

// Renders the rows of `block`, from its text or, when a row of it changed,
// from the grid.
template <typename Block>
void renderBlock(const BlockMarkupInput& in, const Block& block, Worker& worker, ByteBuffer& out) {
    std::string_view lines = in.text.substr(block.textBegin, block.textEnd - block.textBegin);
    if (changes(in.changedRows, block.firstRow, block.rows)) {
        gridLines(in.table.grid, block.firstRow, block.rows, worker.lines);
        lines = worker.lines;
    }
    out.clear();
    worker.renderer->renderRows(lines, block.firstRow, out, kWholeBlock, [](ByteBuffer&) {});
}

}  // namespace

bool BlockMarkup::BlocksStandAlone(const Settings& s) {
    auto none = [](std::string_view count) { return count.empty() || count == "0"; };
    return !s.mergeCells && !s.rowSpans && !s.accessibleHeaders && !s.headerIds && !s.groupBodies &&
           none(s.headerColumns) && none(s.footerRows);
}

bool BlockMarkup::render(const BlockMarkupInput& in, int threads, std::string& markup) {
    // The text in blocks of whole lines, each block's lines counted on the
    // threads: the first row of each follows.
    const std::vector<std::string_view> parts =
        LineAlignedParts(in.text, kBlockBytes, static_cast<int>(in.text.size() / kBlockBytes + 1));
    std::vector<Block> blocks(parts.size());
    const int counters = std::clamp(static_cast<int>(parts.size()), 1, std::max(threads, 1));
    RunInParts(counters, [&](int t) {
        for (std::size_t k = static_cast<std::size_t>(t); k < parts.size();
             k += static_cast<std::size_t>(counters)) {
            Block& block = blocks[k];
            block.textBegin = static_cast<std::size_t>(parts[k].data() - in.text.data());
            block.textEnd = block.textBegin + parts[k].size();
            ForEachLine(parts[k], [&block](std::size_t, std::size_t) { ++block.rows; });
        }
    });
    std::uint64_t row = 1;
    for (Block& block : blocks) {
        block.firstRow = row;
        row += block.rows;
    }
    if (row - 1 != static_cast<std::uint64_t>(in.table.grid.rowCount() - 1)) {
        return false;  // the grid's rows are not the text's lines
    }

    Renderers renderers(in.table, std::clamp(static_cast<int>(blocks.size()), 1, threads));
    std::vector<Worker>& workers = renderers.workers();
    std::string& made = markup;
    made.clear();
    ByteBuffer frame;
    workers.front().renderer->renderHead(frame);
    made.append(frame);
    std::size_t written = 0;
    // Once the first block shows how the markup grows with the text, the
    // pages of the rest are faulted in on other threads while the blocks
    // are rendered, so that joining them waits on no page being cleared.
    std::thread populating;
    std::size_t populated = 0;
    struct Join {
        std::thread& thread;
        ~Join() {
            if (thread.joinable()) {
                thread.join();
            }
        }
    } join{populating};
    auto populate = [&] {
        const Block& first = blocks.front();
        const std::size_t text = std::max<std::size_t>(first.textEnd - first.textBegin, 1);
        const double growth = static_cast<double>(first.markupSize) / static_cast<double>(text);
        populated =
            std::min(made.capacity(),
                     static_cast<std::size_t>(1.05 * growth * static_cast<double>(in.text.size())) +
                         made.size());
        if (populated > made.size() + (std::size_t{16} << 20)) {
            char* data = made.data();
            const std::size_t from = made.size();
            populating = std::thread([data, from, populated, threads] {
                PopulatePages(data + from, populated - from, std::max(threads / 2, 1));
            });
        }
    };
    try {
        RenderBlocksInOrderHandingOver<ByteBuffer>(
            static_cast<int>(blocks.size()), workers,
            [&](Worker& worker, int k, ByteBuffer& out, auto&) {
                renderBlock(in, blocks[static_cast<std::size_t>(k)], worker, out);
            },
            [&](std::string_view bytes) {
                Block& block = blocks[written++];
                block.markupBegin = made.size();
                block.markupSize = bytes.size();
                made.append(bytes);
                if (written == 1 && threads > 1) {
                    populate();
                }
            });
    } catch (const NotALine&) {
        return false;
    }
    if (populating.joinable()) {
        populating.join();
        // What was faulted in beyond the markup goes back.
        ReleasePagesAfter(made.data(), made.size() + (std::size_t{64} << 10), populated);
    }
    frame.clear();
    workers.front().renderer->renderTail(frame);
    made.append(frame);
    blocks_ = std::move(blocks);
    headerRows_ = headerRowsOf(in.table);
    rows_ = in.table.grid.rowCount();
    columns_ = in.table.grid.columnCount();
    return true;
}

std::optional<BlockMarkup::Change> BlockMarkup::renderAgain(const BlockMarkupInput& in,
                                                            std::span<const int> rows,
                                                            std::string& markup) {
    if (blocks_.empty() || headerRows_ != headerRowsOf(in.table) ||
        rows_ != in.table.grid.rowCount() || columns_ != in.table.grid.columnCount()) {
        return std::nullopt;
    }
    std::vector<std::size_t> changed;
    for (const int row : rows) {
        if (row < 1) {
            continue;  // the arrows and the labels are no part of the markup
        }
        if (row <= headerRows_) {
            return std::nullopt;
        }
        const auto at = std::upper_bound(
            blocks_.begin(), blocks_.end(), static_cast<std::uint64_t>(row),
            [](std::uint64_t r, const Block& block) { return r < block.firstRow; });
        if (at == blocks_.begin()) {
            return std::nullopt;
        }
        const auto k = static_cast<std::size_t>(at - blocks_.begin() - 1);
        if (static_cast<std::uint64_t>(row) >= blocks_[k].firstRow + blocks_[k].rows) {
            return std::nullopt;  // past the last row rendered
        }
        changed.push_back(k);
    }
    std::sort(changed.begin(), changed.end());
    changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    if (changed.empty()) {
        return Change{};
    }
    // Every block first, so that a row no line can give changes nothing.
    Renderers renderers(in.table, 1);
    Worker& worker = renderers.workers().front();
    std::vector<ByteBuffer> made(changed.size());
    try {
        for (std::size_t i = 0; i < changed.size(); ++i) {
            renderBlock(in, blocks_[changed[i]], worker, made[i]);
        }
    } catch (const NotALine&) {
        return std::nullopt;
    }
    Change change;
    change.begin = blocks_[changed.front()].markupBegin;
    const Block& last = blocks_[changed.back()];
    change.removed = last.markupBegin + last.markupSize - change.begin;
    long long shift = 0;
    std::size_t next = 0;
    for (std::size_t k = changed.front(); k < blocks_.size(); ++k) {
        Block& block = blocks_[k];
        block.markupBegin =
            static_cast<std::size_t>(static_cast<long long>(block.markupBegin) + shift);
        if (next < changed.size() && changed[next] == k) {
            const std::string_view bytes = made[next++];
            markup.replace(block.markupBegin, block.markupSize, bytes);
            shift +=
                static_cast<long long>(bytes.size()) - static_cast<long long>(block.markupSize);
            block.markupSize = bytes.size();
        }
    }
    change.inserted = last.markupBegin + last.markupSize - change.begin;
    return change;
}

}  // namespace kalupa
