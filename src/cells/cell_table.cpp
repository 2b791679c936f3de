#include "cells/cell_table.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "cells/line_index.h"
#include "cells/row_labels.h"
#include "platform/error.h"
#include "platform/huge_pages.h"
#include "platform/nul_bytes.h"
#include "platform/parallel_for.h"
#include "platform/str_to_int.h"
#include "platform/text_lines.h"

namespace kalupa {
namespace {

// The value of a count text, `empty` for an empty text.
int countValue(const std::string& text, int empty) {
    return text.empty() ? empty : StrToInt(text);
}

// A count the grid can hold; a larger one stops the change before it changes
// anything, as a count that is no number does.
int checkedCount(int value) {
    if (value > CellGrid::kMaxCount - 1) {
        throw TableTooLarge();
    }
    return value;
}

// Data rows or columns for a count value: below 0 counts as 0, and the header
// must still fit in an int.
int gridCount(int dataCount) {
    return std::clamp(dataCount, 0, INT_MAX - 1) + 1;
}

std::string_view arrowOf(Align align) {
    switch (align) {
        case Align::Centre:
            return kArrowCentre;
        case Align::Right:
            return kArrowRight;
        case Align::Number:
            return kArrowNumber;
        case Align::Left:
            break;
    }
    return kArrowLeft;
}

}  // namespace

CellTable::CellTable() = default;

std::string& CellTable::field(CountField f) {
    switch (f) {
        case CountField::Rows:
            return rows_;
        case CountField::Columns:
            return columns_;
        case CountField::HeaderRows:
            return headerRows_;
        case CountField::GroupSize:
            break;
    }
    return groupSize_;
}

const std::string& CellTable::countText(CountField f) const {
    return const_cast<CellTable*>(this)->field(f);
}

void CellTable::setCountText(CountField f, std::string text) {
    std::string& current = field(f);
    if (current == text) {
        return;
    }
    current = std::move(text);
    if (listener_ != nullptr) {
        listener_->countTextSet(f, current);
    }
    switch (f) {
        case CountField::Rows:
            rowCountChanged();
            break;
        case CountField::Columns:
            columnCountChanged();
            break;
        case CountField::HeaderRows:
        case CountField::GroupSize:
            relabelRows();
            break;
    }
}

void CellTable::message(const std::string& text) {
    if (listener_ != nullptr) {
        listener_->showMessage(text);
    }
}

void CellTable::setGridColCount(int count) {
    grid.setColumnCount(count);
    const int lastCol = grid.columnCount() - 1;
    if (lastCol < 1) {
        // No data cell is left to be current, so no column stays selected.
        currentCol_ = 0;
        selectedColumn = -1;
    } else if (currentCol_ == 0) {
        currentCol_ = 1;
        currentRow_ = grid.rowCount() > 1 ? std::max(currentRow_, 1) : 0;
    } else if (currentCol_ > lastCol) {
        currentCol_ = lastCol;
        if (currentRow_ > 0) {
            selectCell(currentCol_, currentRow_);
        }
    }
}

void CellTable::setGridRowCount(int count) {
    grid.setRowCount(count);
    const int lastRow = grid.rowCount() - 1;
    if (lastRow < 1) {
        currentRow_ = 0;
    } else if (currentRow_ == 0) {
        currentRow_ = 1;
    } else if (currentRow_ > lastRow) {
        currentRow_ = lastRow;
        if (currentCol_ > 0) {
            selectCell(currentCol_, currentRow_);
        }
    }
}

void CellTable::columnCountChanged() {
    const int n = checkedCount(countValue(columns_, 1));
    setGridColCount(gridCount(n));
    const auto dataCols = static_cast<std::size_t>(grid.columnCount() - 1);
    columnAlignment.resize(dataCols, 'L');
    // Each arrow shows the code the generator will use for its column, so a
    // kept "P" reads "-->" after the count changed, never "<--". The header
    // row reads the left arrow by rule; only the other arrows are written, so
    // a large count of left-aligned columns costs nothing.
    grid.clearRange(1, CellGrid::kMaxCount + 1, 0, 1);
    grid.setColumnLabels([](int) { return kArrowLeft; });
    for (std::size_t c = 0; c < dataCols; ++c) {
        const std::string_view arrow = arrowOf(AlignOf(columnAlignment[c]));
        if (arrow != kArrowLeft) {
            grid.setCell(static_cast<int>(c) + 1, 0, arrow);
        }
    }
}

void CellTable::rowCountChanged() {
    const int n = checkedCount(countValue(rows_, 1));
    setGridRowCount(gridCount(n));
    relabelRows();
}

void CellTable::relabelRows() {
    const int headerRows = countValue(headerRows_, 0);
    const int groupSize = countValue(groupSize_, 1);
    // The labels follow from the two counts, so the grid computes them when
    // asked instead of holding one per row. Rows past the count keep the
    // labels an earlier labelling gave them, as written labels would.
    const int rows = grid.rowCount();
    while (!labelRuns_.empty() && labelRuns_.back().rows <= rows) {
        labelRuns_.pop_back();
    }
    labelRuns_.push_back({rows, headerRows, groupSize});
    grid.clearRange(0, 1, 1, grid.writtenRowCount());
    grid.setRowLabels([runs = std::make_shared<const std::vector<LabelRun>>(labelRuns_)](
                          int r) -> std::string_view {
        for (auto run = runs->rbegin(); run != runs->rend(); ++run) {
            if (r >= run->rows) {
                continue;
            }
            if (r <= run->headerRows) {
                return kLabelHeader;
            }
            const long long bodyBefore = r - 1LL - std::max(run->headerRows, 0);
            return RowStyleCounter::After(run->groupSize, bodyBefore).next() == 1 ? kLabelStyle1
                                                                                  : kLabelStyle2;
        }
        return {};
    });
}

void CellTable::convertText(std::string text, const CellReading& reading) {
    convertText(std::make_shared<const std::string>(std::move(text)), reading);
}

void CellTable::convertText(std::shared_ptr<const std::string> shared, const CellReading& reading) {
    const std::string& text = *shared;
    // No cell holds a NUL: the text is refused before anything changes.
    RefuseNulBytes(text);
    cut_ = CutText{};
    // Only a cell that starts with a quote reads differently as a spreadsheet
    // cell; a text without one is cut at its line breaks and tabs, threads
    // included.
    if (reading.spreadsheetCells && HasQuotedCell(text)) {
        convertSpreadsheetCells(std::move(shared), reading);
        return;
    }
    const LineIndex index(text, threads, kMaxConvertedCells);
    const std::size_t lines = index.lineCount();
    if ((index.maxTabs() + 1) * std::max<std::size_t>(lines, 1) > kMaxConvertedCells) {
        throw TableTooLarge();
    }
    // Room for every row's label and cells in one allocation, then the counts
    // with their change operations, and blank data cells to fill.
    grid.reserveRows(1, static_cast<int>(lines) + 1, static_cast<int>(index.maxTabs()) + 2);
    setCountText(CountField::Columns, IntToStr(static_cast<long long>(index.maxTabs()) + 1));
    setCountText(CountField::Rows, IntToStr(static_cast<long long>(lines)));
    grid.clearRange(1, grid.columnCount(), 1, grid.rowCount());
    grid.forgetLineFeeds();
    if (lines == 0) {
        return;
    }
    // The cells point into the adopted text. The rows are reserved and blank,
    // so the parts fill their own rows side by side.
    const std::shared_ptr<const std::string> cut = shared;
    const CellGrid::BlockId block = grid.adoptBlock(std::move(shared));
    RunInParts(index.parts(), [&](int p) {
        int row = static_cast<int>(index.firstLine(p)) + 1;
        for (const LineIndex::Line& line : index.lines(p)) {
            grid.setRowFromTabs(row++, block, line.begin, line.end,
                                static_cast<int>(line.tabs) + 1);
        }
    });
    cut_ = CutText{cut, grid.changeId(), lines, index.maxTabs() + 1};
}

void CellTable::convertSpreadsheetCells(std::shared_ptr<const std::string> shared,
                                        const CellReading& reading) {
    const std::string& text = *shared;
    // A quoted cell may span line breaks, so the rows are found in one pass
    // from the start.
    const std::vector<SpreadsheetRow> rows = ScanSpreadsheetRows(text);
    std::size_t maxCells = 1;
    std::uint64_t breaks = 0;
    for (const SpreadsheetRow& row : rows) {
        maxCells = std::max(maxCells, row.cells);
        breaks += row.breaks;
    }
    // The cells' text, its line breaks written as the cell break, counted
    // before any cell is made.
    if (maxCells * std::max<std::size_t>(rows.size(), 1) > kMaxConvertedCells ||
        text.size() + breaks * reading.cellBreak.size() > kMaxCellTextBytes) {
        throw TableTooLarge();
    }
    grid.reserveRows(1, static_cast<int>(rows.size()) + 1, static_cast<int>(maxCells) + 1);
    setCountText(CountField::Columns, IntToStr(static_cast<long long>(maxCells)));
    setCountText(CountField::Rows, IntToStr(static_cast<long long>(rows.size())));
    grid.clearRange(1, grid.columnCount(), 1, grid.rowCount());
    grid.forgetLineFeeds();
    if (rows.empty()) {
        return;
    }
    // Rows without a quoted cell point into the adopted text, as in a plain cut, on
    // the threads, each its own rows; the cells of the others differ from
    // their bytes and are written one by one afterwards, on this thread.
    const CellGrid::BlockId block = grid.adoptBlock(std::move(shared));
    const std::string_view adopted = grid.block(block);
    constexpr std::size_t kPartRows = std::size_t{1} << 16;
    const int parts = static_cast<int>(std::clamp<std::size_t>(
        rows.size() / kPartRows, 1, static_cast<std::size_t>(std::max(threads, 1))));
    RunInParts(parts, [&](int p) {
        const std::size_t first = rows.size() * static_cast<std::size_t>(p) / parts;
        const std::size_t last = rows.size() * (static_cast<std::size_t>(p) + 1) / parts;
        for (std::size_t i = first; i < last; ++i) {
            const SpreadsheetRow& row = rows[i];
            if (!row.quoted) {
                grid.setRowFromTabs(static_cast<int>(i) + 1, block, row.begin, row.end,
                                    static_cast<int>(row.cells));
            }
        }
    });
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].quoted) {
            const int r = static_cast<int>(i) + 1;
            int c = 1;
            ForEachSpreadsheetCell(adopted, rows[i].begin, reading.cellBreak,
                                   [&](std::string_view cell) { grid.setCell(c++, r, cell); });
        }
    }
}

void CellTable::setCells(CellRows rows) {
    cut_ = CutText{};
    const std::size_t count = rows.rowCount();
    const std::size_t cols = std::max<std::size_t>(rows.columnCount(), 1);
    if (cols * std::max<std::size_t>(count, 1) > kMaxConvertedCells) {
        throw TableTooLarge();
    }
    grid.reserveRows(1, static_cast<int>(count) + 1, static_cast<int>(cols) + 1);
    setCountText(CountField::Columns, IntToStr(static_cast<long long>(cols)));
    setCountText(CountField::Rows, IntToStr(static_cast<long long>(count)));
    grid.clearRange(1, grid.columnCount(), 1, grid.rowCount());
    grid.forgetLineFeeds();
    if (count == 0) {
        return;
    }
    std::string text = rows.takeText();
    // A read table's cells seldom hold a line feed: found by memchr, not
    // counted byte by byte.
    std::uint64_t lineFeeds = 0;
    for (const char* at = text.data();
         const void* lf =
             std::memchr(at, '\n', static_cast<std::size_t>(text.data() + text.size() - at));
         at = static_cast<const char*>(lf) + 1) {
        ++lineFeeds;
    }
    grid.noteLineFeeds(lineFeeds);
    const CellGrid::BlockId block = grid.adoptBlock(std::move(text));
    // The rows' cells are let go as the grid takes them: a large table is
    // not held twice.
    constexpr std::size_t kRowsReleased = 8192;
    for (std::size_t r = 0; r < count; ++r) {
        grid.setRowFromSpans(static_cast<int>(r) + 1, block, rows.row(r));
        if ((r + 1) % kRowsReleased == 0) {
            rows.releaseRowsBefore(r + 1);
        }
    }
}

void CellTable::selectCell(int col, int row) {
    currentCol_ = col;
    currentRow_ = row;
    selectedColumn = col;
    if (col < 1 || static_cast<std::size_t>(col) > columnAlignment.size()) {
        return;
    }
    chooseAlignment(AlignOf(columnAlignment[static_cast<std::size_t>(col - 1)]));
}

void CellTable::showAlignment(std::optional<Align> align) {
    shown_ = align;
    if (listener_ != nullptr) {
        listener_->alignmentShown(align);
    }
}

void CellTable::chooseAlignment(Align align) {
    if (shown_ == align) {
        return;
    }
    // Without a column the choice is refused: the view shows the alignment
    // it showed before, not the button the user pressed.
    if (selectedColumn < 1 || static_cast<std::size_t>(selectedColumn) > columnAlignment.size()) {
        message(std::string(kMsgSelectColumnFirst));
        showAlignment(shown_);
        return;
    }
    showAlignment(align);
    setAlignment(selectedColumn, align);
}

void CellTable::alignSelectedColumn(Align align) {
    // A selected column always has a code; the range check guards against a
    // column that disappeared with a lowered count.
    if (selectedColumn < 1 || static_cast<std::size_t>(selectedColumn) > columnAlignment.size()) {
        message(std::string(kMsgSelectColumnFirst));
        return;
    }
    setAlignment(selectedColumn, align);
}

void CellTable::setAlignment(int column, Align align) {
    if (column < 1 || static_cast<std::size_t>(column) > columnAlignment.size()) {
        return;
    }
    columnAlignment[static_cast<std::size_t>(column - 1)] = CodeOf(align);
    grid.setCell(column, 0, arrowOf(align));
}

void CellTable::reverseRows() {
    const int rows = grid.rowCount();
    const int cols = grid.columnCount();
    for (int i = 0; i < rows / 2; ++i) {
        for (int c = 1; c < cols; ++c) {
            grid.swapCells(c, i + 1, c, rows - 1 - i);
        }
    }
}

void CellTable::reverseColumns() {
    const int rows = grid.rowCount();
    const int cols = grid.columnCount();
    for (int i = 0; i < cols / 2; ++i) {
        const int a = i + 1;
        const int b = cols - 1 - i;
        auto codeIndex = [](int col) { return static_cast<std::size_t>(col - 1); };
        if (codeIndex(b) < columnAlignment.size()) {
            std::swap(columnAlignment[codeIndex(a)], columnAlignment[codeIndex(b)]);
        }
        for (int r = 0; r < rows; ++r) {
            grid.swapCells(a, r, b, r);
        }
    }
}

void CellTable::transpose() {
    // The counts change first, as the cells outlive them; the data cells
    // then move by reference, so no text is copied. An error of a count
    // leaves the data cells as they were.
    const int rows = grid.rowCount();
    const int cols = grid.columnCount();
    setCountText(CountField::Rows, IntToStr(cols - 1));
    setCountText(CountField::Columns, IntToStr(rows - 1));
    grid.transposeDataCells(cols, rows);
}

}  // namespace kalupa
