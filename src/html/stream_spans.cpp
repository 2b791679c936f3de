#include "html/stream_spans.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>
#include <utility>

#include "cells/line_scan.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kalupa {

SpanSections SpanSections::Of(long long rows, long long headerRows, long long footerRows,
                              long long groupRows) {
    SpanSections s;
    s.rows = rows;
    s.headerRows = headerRows;
    const long long bodyRows = rows - std::clamp(headerRows, 0LL, rows);
    s.footerStart = rows + 1 - std::clamp(footerRows, 0LL, bodyRows);
    s.groupRows = headerRows >= 0 ? std::max(groupRows, 0LL) : 0;
    return s;
}

const char* LineFields::cutLine(const char* p, const char* end) {
    fields_.clear();
    const char* start = p;  // of the field being cut
    auto tabsAt = [&](const char* at, unsigned tabs) {
        while (tabs != 0) {
            const char* tab = at + __builtin_ctz(tabs);
            fields_.emplace_back(start, static_cast<std::size_t>(tab - start));
            start = tab + 1;
            tabs &= tabs - 1;
        }
    };
#if defined(__SSE2__)
    // Sixteen bytes at a time: most fields are shorter.
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        auto tabs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, tab)));
        const auto breaks = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr))));
        if (breaks != 0) {
            const auto stop = static_cast<unsigned>(__builtin_ctz(breaks));
            tabsAt(p, tabs & ((1u << stop) - 1));
            p += stop;
            fields_.emplace_back(start, static_cast<std::size_t>(p - start));
            return PastLineBreak(p, end);
        }
        tabsAt(p, tabs);
    }
#endif
    for (; p < end && *p != '\n' && *p != '\r'; ++p) {
        if (*p == '\t') {
            fields_.emplace_back(start, static_cast<std::size_t>(p - start));
            start = p + 1;
        }
    }
    fields_.emplace_back(start, static_cast<std::size_t>(p - start));
    return PastLineBreak(p, end);
}

int LineMergeSpanOfMarked(const LineFields& line, int col, int columns) {
    if (col >= columns) {
        return 0;
    }
    const std::string_view text = line.field(col);
    if (text.empty()) {
        return 0;
    }
    const bool trailingMarker = text.back() == kMergeMarker;
    auto isMarkerCell = [](std::string_view cell) {
        return cell.size() == 1 && cell[0] == kMergeMarker;
    };
    if (!trailingMarker && !isMarkerCell(line.field(col + 1))) {
        return 0;
    }
    int span = 1;
    for (int k = col + 1; k <= columns; ++k) {
        if (trailingMarker && k > line.count()) {
            return span + columns - k + 1;  // the empty cells that pad the row
        }
        const std::string_view next = line.field(k);
        if (trailingMarker ? !next.empty() : !isMarkerCell(next)) {
            break;
        }
        ++span;
    }
    return span;
}

const std::vector<CrossingCell>* TableSpans::enteringAt(long long row) const {
    const auto at = std::lower_bound(enteredRows.begin(), enteredRows.end(), row);
    if (at == enteredRows.end() || *at != row) {
        return nullptr;
    }
    return &entering[static_cast<std::size_t>(at - enteredRows.begin())];
}

void BlockSpans::finish(const Joined& joined, long long lastRow, std::uint32_t withoutCells,
                        long long beyond) {
    // The rows left out below the cell are no rows of its span.
    const long long height =
        lastRow - joined.row + 1 - (withoutCells - joined.withoutCells) - beyond;
    cells_[joined.cell].rowSpan = static_cast<int>(std::min<long long>(height, INT_MAX));
    cells_[joined.cell].down = lastRow - joined.row + 1;
}

namespace {

constexpr std::uint8_t kJoinMarkOfLine = 1;
constexpr std::uint8_t kMergeMarkOfLine = 2;

// Looks at the line that starts at `p`, in a text ending at `end`: which
// markers it holds (kJoinMarkOfLine, kMergeMarkOfLine) and, with
// `joinColumns`, the columns of its "^" cells, appended to `joins`. Returns
// where the line ends, before its line break.
const char* markLine(const char* p, const char* end, bool joinColumns, std::uint8_t& lineMark,
                     std::vector<std::uint32_t>& joins) {
    const char* const lineStart = p;
    std::uint8_t mark = 0;
    std::uint32_t tabs = 0;  // before `p` in the line, once counted
    // A "^" at `at` that is a cell's whole text.
    auto join = [&](const char* at, std::uint32_t tabsBefore) {
        mark |= kJoinMarkOfLine;
        if (joinColumns && (at == lineStart || at[-1] == '\t') &&
            (at + 1 == end || at[1] == '\t' || at[1] == '\n' || at[1] == '\r')) {
            joins.push_back(1 + tabsBefore);
        }
    };
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i joinMarker = _mm_set1_epi8(kRowSpanMarker);
    const __m128i mergeMarker = _mm_set1_epi8(kMergeMarker);
    const __m128i tab = _mm_set1_epi8('\t');
    // The tabs between the line's start and `at`, for a "^" there: most
    // stand in the first columns.
    auto tabsBefore = [&](const char* at) {
        std::uint32_t count = 0;
        const char* q = lineStart;
        for (; at - q >= 16; q += 16) {
            count += static_cast<std::uint32_t>(BitCount16(static_cast<unsigned>(_mm_movemask_epi8(
                _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q)), tab)))));
        }
        for (; q < at; ++q) {
            count += *q == '\t' ? 1 : 0;
        }
        return count;
    };
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const auto breaks = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr))));
        const unsigned before = breaks != 0 ? (1u << __builtin_ctz(breaks)) - 1 : 0xFFFFu;
        auto joinBits =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, joinMarker))) & before;
        while (joinBits != 0) {
            const char* at = p + __builtin_ctz(joinBits);
            join(at, joinColumns ? tabsBefore(at) : 0);
            joinBits &= joinBits - 1;
        }
        if ((static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, mergeMarker))) & before) !=
            0) {
            mark |= kMergeMarkOfLine;
        }
        if (breaks != 0) {
            p += __builtin_ctz(breaks);
            break;
        }
    }
    if (p < end && *p != '\n' && *p != '\r') {
        tabs = tabsBefore(p);  // for the line's last bytes, looked at one by one
    }
#endif
    for (; p < end && *p != '\n' && *p != '\r'; ++p) {
        if (*p == '\t') {
            ++tabs;
        } else if (*p == kRowSpanMarker) {
            join(p, tabs);
        } else if (*p == kMergeMarker) {
            mark |= kMergeMarkOfLine;
        }
    }
    lineMark = mark;
    return p;
}

}  // namespace

void BlockSpans::markRows(std::string_view lines, bool joinColumns) {
    static_assert(kJoinMark == kJoinMarkOfLine && kMergeMark == kMergeMarkOfLine);
    rowEnds_.clear();
    marks_.clear();
    joins_.clear();
    rowJoins_.assign(1, 0);
    const char* p = lines.data();
    const char* const end = p + lines.size();
    while (p < end) {
        std::uint8_t mark = 0;
        p = markLine(p, end, joinColumns, mark, joins_);
        p = PastLineBreak(p, end);
        rowEnds_.push_back(static_cast<std::uint32_t>(p - lines.data()));
        marks_.push_back(mark);
        if (joinColumns) {
            rowJoins_.push_back(static_cast<std::uint32_t>(joins_.size()));
        }
    }
    kinds_.assign(marks_.size(), kCells);
}

void BlockSpans::lay(std::string_view lines, long long firstRow) {
    lines_ = lines.data();
    cells_.clear();
    joined_.clear();
    rowCells_.clear();
    enterFromAbove(firstRow);
    markRows(lines, spans_.rowSpans);
    const std::vector<CrossingCell>* leaving =
        spans_.enteringAt(firstRow + static_cast<long long>(marks_.size()));
    bool byJoins = chainsFromAbove();
    std::uint32_t withoutCells = 0;  // rows so far in which no cell starts
    const char* p = lines.data();
    const char* const end = p + lines.size();
    std::uint32_t row = 0;
    for (; p < end; ++row) {
        rowCells_.push_back(static_cast<std::uint32_t>(cells_.size()));
        if (spans_.rowSpans) {
            const bool section = spans_.sections.startsSection(firstRow + row);
            if ((spans_.mergeCells ? marks_[row] & kMergeMark : 0) == 0 &&
                (byJoins || laysByJoins(row, section))) {
                if (!byJoins) {
                    chainsFromLayout(row, section, withoutCells);
                    byJoins = true;
                }
                layByJoins(row, firstRow, leaving, withoutCells);
                p = lines_ + rowEnds_[row];
                continue;
            }
            if (byJoins) {
                layoutFromChains();
                byJoins = false;
            }
        } else if ((marks_[row] & kMergeMark) == 0) {
            // Merging alone: a row without "~" is written as it stands.
            layPlainRow(row, withoutCells);
            p = lines_ + rowEnds_[row];
            continue;
        }
        withoutCells += layRowCells(p, end, row, firstRow, withoutCells) ? 0 : 1;
    }
    rowCells_.push_back(static_cast<std::uint32_t>(cells_.size()));
    // The cells that reach the block's last row go on as far as the rows
    // after the block take them.
    if (byJoins) {
        finishChains(firstRow, leaving, withoutCells);
        return;
    }
    finishLastRow(row, firstRow, leaving, withoutCells);
}

void BlockSpans::enterFromAbove(long long firstRow) {
    // A cell's origin: its index among the block's cells; -2 - j for the
    // j-th joined one; -1 for one that reaches into the block from above.
    std::vector<LaidCell>& above = layout_.above();
    above.clear();
    if (const std::vector<CrossingCell>* entering = spans_.enteringAt(firstRow)) {
        for (const CrossingCell& cell : *entering) {
            above.push_back({cell.col, cell.width, -1});
        }
    }
}

bool BlockSpans::chainsFromAbove() {
    // Rows of cells one column wide are laid out by their "^" cells, from
    // chains_; the others by the layout, from the cells of the row before.
    std::vector<LaidCell>& above = layout_.above();
    const bool byJoins =
        spans_.rowSpans &&
        std::all_of(above.begin(), above.end(), [](const LaidCell& c) { return c.width == 1; });
    if (byJoins) {
        chains_.clear();
        for (const LaidCell& cell : above) {
            chains_.push_back({static_cast<std::uint32_t>(cell.col), {}, false});
        }
        above.clear();
    }
    return byJoins;
}

void BlockSpans::layPlainRow(std::uint32_t row, std::uint32_t withoutCells) {
    kinds_[row] = kPlain;
    layout_.endRow([&](const LaidCell& cell) {
        if (cell.origin <= -2) {
            finish(joined_[static_cast<std::size_t>(-2 - cell.origin)], row - 1, withoutCells, 0);
        }
    });
}

bool BlockSpans::layRowCells(const char*& p, const char* end, std::uint32_t row, long long firstRow,
                             std::uint32_t withoutCells) {
    const bool folded = spans_.folded.any();
    p = line_.cutLine(p, end);
    return layout_.layRow(
        line_, spans_.sections.startsSection(firstRow + row),
        [&](const LaidCell& cell) {
            if (cell.origin <= -2) {
                finish(joined_[static_cast<std::size_t>(-2 - cell.origin)], row - 1, withoutCells,
                       0);
            }
        },
        [&](LaidCell& cell) {
            if (cell.origin >= 0) {
                joined_.push_back({static_cast<std::uint32_t>(cell.origin), row - 1, withoutCells});
                cell.origin = -1 - static_cast<long long>(joined_.size());
            }
        },
        [&](int col, int span) {
            const std::string_view text = line_.field(col);
            cells_.push_back({col, folded ? spans_.folded.colSpan(col, span) : span, 1,
                              static_cast<std::uint32_t>(text.empty() ? 0 : text.data() - lines_),
                              static_cast<std::uint32_t>(text.size()), span >= 1 ? span : 1, 1});
            return static_cast<long long>(cells_.size()) - 1;
        });
}

void BlockSpans::finishLastRow(std::uint32_t rows, long long firstRow,
                               const std::vector<CrossingCell>* leaving,
                               std::uint32_t withoutCells) {
    for (const LaidCell& cell : layout_.above()) {
        if (cell.origin == -1) {
            continue;
        }
        const CrossingCell* on = crossingAt(leaving, cell.col);
        if (cell.origin >= 0 && on == nullptr) {
            continue;  // a cell of the last row alone
        }
        const Joined joined =
            cell.origin >= 0
                ? Joined{static_cast<std::uint32_t>(cell.origin), rows - 1, withoutCells}
                : joined_[static_cast<std::size_t>(-2 - cell.origin)];
        if (on != nullptr) {
            finish(joined, on->lastRow - firstRow, withoutCells, on->rowsWithoutCells);
        } else {
            finish(joined, rows - 1, withoutCells, 0);
        }
    }
}

namespace {

// Where the last line of `text` (whole lines) without a "^" starts, and how
// many lines follow it; none when every line holds one. Nothing above
// reaches into such a line.
std::optional<std::pair<const char*, long long>> lastLineWithoutJoin(std::string_view text) {
    const char* const begin = text.data();
    const char* e = begin + text.size();
    for (long long after = 0; e > begin; ++after) {
        const char* q = e;  // the line's end, before its line break
        if (q[-1] == '\n') {
            --q;
            if (q > begin && q[-1] == '\r') {
                --q;
            }
        } else if (q[-1] == '\r') {
            --q;
        }
        const char* start = q;
        while (start > begin && start[-1] != '\n' && start[-1] != '\r') {
            --start;
        }
        if (std::memchr(start, kRowSpanMarker, static_cast<std::size_t>(q - start)) == nullptr) {
            return std::pair{start, after};
        }
        e = start;
    }
    return std::nullopt;
}

// Finds what crosses the blocks' ends by walking their rows: the cells that
// reach into each block from above, followed to their last rows, and with
// merging on the columns some cell starts in.
class SpanResolver {
public:
    SpanResolver(std::size_t blockCount, const std::vector<std::uint64_t>& firstRows,
                 const BlockLines& lines, int columns, const SpanSections& sections,
                 bool mergeCells, bool rowSpans)
        : blockCount_(blockCount),
          firstRows_(firstRows),
          lines_(lines),
          columns_(columns),
          sections_(sections),
          rowSpans_(rowSpans),
          // As FoldedColumns::Of: with merging on, the columns some cell starts in.
          folding_(mergeCells && columns >= 2 && sections.rows >= 1),
          joinsOnly_(rowSpans && !mergeCells),
          layout_(columns, mergeCells, rowSpans) {
        spans_.mergeCells = mergeCells;
        spans_.rowSpans = rowSpans;
        spans_.columns = columns;
        spans_.sections = sections;
    }

    TableSpans resolve() {
        walk(false);
        if (unseen_ > 0 && rowSpans_) {
            walk(true);  // the starts of every row, for the columns no cell starts in
        }
        endEnteringCells();
        if (unseen_ > 0) {
            spans_.folded = FoldedColumns::FromStarts(starts_);
        }
        return std::move(spans_);
    }

private:
    // A cell that reaches into a block's first row is followed to its end:
    // its last row and the rows without cells counted up to there.
    struct ChainEnd {
        long long lastRow = 0;
        long long withoutCells = 0;
    };

    // With `everyRow` off, only the rows that what crosses a block's ends
    // depends on: those from its start for as long as cells from above reach
    // into them, and those from its last line without "^" on (the cells
    // reaching into the next block start there or after it). Every row when
    // columns no cell starts in are looked for.
    void walk(bool everyRow) {
        spans_.enteredRows.clear();
        spans_.entering.clear();
        chains_.clear();
        withoutBefore_.clear();
        withoutCells_ = 0;
        layout_.above().clear();
        followed_.clear();
        starts_.assign(folding_ ? static_cast<std::size_t>(columns_) + 1 : 0, 0);
        unseen_ = folding_ ? columns_ : 0;
        for (std::size_t block = 0; block < blockCount_; ++block) {
            if (!rowSpans_ && unseen_ == 0) {
                break;  // rows lay out on their own: only the folded columns were looked for
            }
            walkBlock(block, everyRow);
        }
        // The cells still open after the last row end with the table.
        for (const LaidCell& cell : layout_.above()) {
            if (cell.origin >= 0) {
                chains_[static_cast<std::size_t>(cell.origin)] = {sections_.rows, withoutCells_};
            }
        }
        for (const auto& [col, chain] : followed_) {
            chains_[static_cast<std::size_t>(chain)] = {sections_.rows, withoutCells_};
        }
    }

    void walkBlock(std::size_t block, bool everyRow) {
        const std::string_view text = lines_(block);
        const char* p = text.data();
        const char* const end = p + text.size();
        const auto firstRow = static_cast<long long>(firstRows_[block]);
        long long row = firstRow;
        if (!everyRow && rowSpans_) {
            while (p < end && layRowAt(p, end, row, row == firstRow && block > 0)) {
                ++row;
            }
            if (p == end) {
                return;
            }
            ++row;
            const long long blockEnd = block + 1 < blockCount_
                                           ? static_cast<long long>(firstRows_[block + 1])
                                           : sections_.rows + 1;
            const auto last =
                lastLineWithoutJoin(std::string_view(p, static_cast<std::size_t>(end - p)));
            if (last && blockEnd - 1 - last->second > row) {
                // Nothing reaches into that line: what lies between
                // stays in the block.
                layout_.above().clear();
                p = last->first;
                row = blockEnd - 1 - last->second;
            }
        }
        for (; p < end; ++row) {
            layRowAt(p, end, row, row == firstRow && block > 0);
        }
    }

    bool layRowAt(const char*& p, const char* end, long long row, bool entered) {
        return joinsOnly_ ? layJoinLine(p, end, row, entered) : layLine(p, end, row, entered);
    }

    // Lays out the line at `p` as data row `row`; `entered`: the first row
    // of a block. Returns whether a cell from above reaches into it.
    bool layLine(const char*& p, const char* end, long long row, bool entered) {
        p = line_.cutLine(p, end);
        std::vector<CrossingCell>* entry = nullptr;
        bool reached = false;
        const bool any = layout_.layRow(
            line_, sections_.startsSection(row),
            [&](const LaidCell& cell) {
                if (cell.origin >= 0) {
                    chains_[static_cast<std::size_t>(cell.origin)] = {row - 1, withoutCells_};
                }
            },
            [&](LaidCell& cell) {
                reached = true;
                if (!entered) {
                    return;
                }
                if (entry == nullptr) {
                    entry = &enterAt(row);
                }
                if (cell.origin < 0) {
                    cell.origin = static_cast<long long>(chains_.size());
                    chains_.emplace_back();
                }
                entry->push_back({cell.col, cell.width, cell.origin, 0});
            },
            [&](int col, int) {
                if (unseen_ > 0) {
                    char& seen = starts_[static_cast<std::size_t>(col)];
                    unseen_ -= seen == 0 ? 1 : 0;
                    seen = 1;
                }
                return -1LL;
            });
        if (!any) {
            ++withoutCells_;
        }
        return reached;
    }

    // With row spans alone every cell is one column wide, and every column of
    // a row is a cell: a "^" is covered from above unless its row starts a
    // section. Only the cells that reach into a block from above are
    // followed, in followed_ (column, chain).
    bool layJoinLine(const char*& p, const char* end, long long row, bool entered) {
        std::uint8_t mark = 0;
        joins_.clear();
        p = PastLineBreak(markLine(p, end, true, mark, joins_), end);
        if (sections_.startsSection(row)) {
            joins_.clear();
        }
        endUnjoinedChains(row);
        if (entered && !joins_.empty()) {
            followEnteringJoins(enterAt(row));
        }
        if (joins_.size() == static_cast<std::size_t>(columns_)) {
            ++withoutCells_;
        }
        return !joins_.empty();
    }

    // The followed cells whose column row `row` does not join end the row before.
    void endUnjoinedChains(long long row) {
        stillFollowed_.clear();
        std::size_t k = 0;
        for (const auto& [col, chain] : followed_) {
            while (k < joins_.size() && joins_[k] < col) {
                ++k;
            }
            if (k < joins_.size() && joins_[k] == col) {
                stillFollowed_.emplace_back(col, chain);
            } else {
                chains_[static_cast<std::size_t>(chain)] = {row - 1, withoutCells_};
            }
        }
        followed_.swap(stillFollowed_);
    }

    // Each "^" of a block's first row enters the block: the chain of its
    // column's followed cell, or a fresh one, in column order.
    void followEnteringJoins(std::vector<CrossingCell>& entry) {
        stillFollowed_.clear();
        std::size_t f = 0;
        for (const std::uint32_t col : joins_) {
            while (f < followed_.size() && followed_[f].first < col) {
                stillFollowed_.push_back(followed_[f++]);
            }
            long long chain = 0;
            if (f < followed_.size() && followed_[f].first == col) {
                chain = followed_[f++].second;
            } else {
                chain = static_cast<long long>(chains_.size());
                chains_.emplace_back();
            }
            stillFollowed_.emplace_back(col, chain);
            entry.push_back({static_cast<int>(col), 1, chain, 0});
        }
        stillFollowed_.insert(stillFollowed_.end(), followed_.begin() + static_cast<long>(f),
                              followed_.end());
        followed_.swap(stillFollowed_);
    }

    // A fresh list of the cells entering the block at row `row`.
    std::vector<CrossingCell>& enterAt(long long row) {
        spans_.enteredRows.push_back(row);
        spans_.entering.emplace_back();
        withoutBefore_.push_back(withoutCells_);
        return spans_.entering.back();
    }

    // The entering cells learn their chains' last rows and the rows without
    // cells counted from their block's start.
    void endEnteringCells() {
        for (std::size_t e = 0; e < spans_.entering.size(); ++e) {
            for (CrossingCell& cell : spans_.entering[e]) {
                const ChainEnd& chain = chains_[static_cast<std::size_t>(cell.lastRow)];
                cell.lastRow = chain.lastRow;
                cell.rowsWithoutCells = chain.withoutCells - withoutBefore_[e];
            }
        }
    }

    const std::size_t blockCount_;
    const std::vector<std::uint64_t>& firstRows_;
    const BlockLines& lines_;
    const int columns_;
    const SpanSections sections_;
    const bool rowSpans_;
    const bool folding_;
    const bool joinsOnly_;
    TableSpans spans_;
    std::vector<char> starts_;
    int unseen_ = 0;
    std::vector<ChainEnd> chains_;
    std::vector<long long> withoutBefore_;  // [entry]: rows without cells before its block
    long long withoutCells_ = 0;            // rows laid out in which no cell starts
    TextSpanLayout layout_;
    LineFields line_;
    std::vector<std::pair<std::uint32_t, long long>> followed_;
    std::vector<std::pair<std::uint32_t, long long>> stillFollowed_;
    std::vector<std::uint32_t> joins_;
};

}  // namespace

TableSpans ResolveTableSpans(std::size_t blockCount, const std::vector<std::uint64_t>& firstRows,
                             const BlockLines& lines, int columns, const SpanSections& sections,
                             bool mergeCells, bool rowSpans) {
    if (!mergeCells && !rowSpans) {
        TableSpans spans;
        spans.columns = columns;
        spans.sections = sections;
        return spans;
    }
    return SpanResolver(blockCount, firstRows, lines, columns, sections, mergeCells, rowSpans)
        .resolve();
}

}  // namespace kalupa
