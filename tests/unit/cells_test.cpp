/*
 * Pins down how texts become table cells: the grid that stores them, the line splitter, the reader
 * of quoted spreadsheet cells, and the table that joins them with counts, labels, arrows and
 * alignment codes. Column 0 holds row labels and row 0 holds alignment arrows, so data starts at 1
 * and the grid's counts are one more than the count texts of a filled table. The table tests share
 * a fixture whose recorder is the table's listener and keeps what the table reports. Several tests
 * rest on the order of the steps inside one operation, which shows when an invalid count text
 * stops it halfway. Others lower a count and raise it again, because hidden cells keep their
 * texts.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cells/cell_grid.h"
#include "cells/cell_table.h"
#include "cells/row_labels.h"
#include "cells/spreadsheet_cells.h"
#include "platform/error.h"
#include "platform/text_lines.h"
#include "test_support.h"

namespace kalupa {
namespace {

using test::W;
using Strings = std::vector<std::string>;

// ---------------------------------------------------------------- CellGrid

TEST(CellGrid, CountsNeverDropBelowOne) {
    CellGrid grid(3, 4);
    EXPECT_EQ(grid.columnCount(), 3);
    EXPECT_EQ(grid.rowCount(), 4);
    // Zero and negative counts both end as 1, in the setters as in the constructor, so the header
    // row and column stay in place when there is no data.
    grid.setColumnCount(0);
    grid.setRowCount(-7);
    EXPECT_EQ(grid.columnCount(), 1);
    EXPECT_EQ(grid.rowCount(), 1);
    EXPECT_EQ(CellGrid(0, 0).columnCount(), 1);
}

// The counts say what is shown, not what is stored. Lowering them hides cells without dropping
// their texts, a cell outside them can be written, and a cell never written reads as empty however
// far out it lies.
TEST(CellGrid, TextsOutliveTheCounts) {
    CellGrid grid(3, 3);
    grid.setCell(2, 2, "kept");
    grid.setCell(5, 7, "outside");
    grid.setColumnCount(1);
    grid.setRowCount(1);
    EXPECT_EQ(grid.cell(2, 2), "kept");
    grid.setColumnCount(3);
    grid.setRowCount(3);
    EXPECT_EQ(grid.cell(2, 2), "kept");
    EXPECT_EQ(grid.cell(5, 7), "outside");
    EXPECT_EQ(grid.cell(1, 1), "");
    EXPECT_EQ(grid.cell(100, 100), "");
}

TEST(CellGrid, OverwriteSwapAndClear) {
    CellGrid grid(4, 4);
    grid.setCell(1, 1, "a");
    grid.setCell(1, 1, "longer text");
    grid.setCell(2, 1, "b");
    EXPECT_EQ(grid.cell(1, 1), "longer text");
    // The empty side of the swap has to travel too: (1,1) must read as empty afterwards, not keep
    // a second copy of the text.
    grid.swapCells(1, 1, 3, 3);  // with a never written cell
    EXPECT_EQ(grid.cell(1, 1), "");
    EXPECT_EQ(grid.cell(3, 3), "longer text");
    grid.swapCells(2, 1, 3, 3);
    EXPECT_EQ(grid.cell(2, 1), "longer text");
    EXPECT_EQ(grid.cell(3, 3), "b");
    // The ranges are half open, first column to past-the-last, then the same for rows: 1, 4, 1, 4
    // clears columns 1 to 3 and rows 1 to 3.
    grid.clearRange(1, 4, 1, 4);
    EXPECT_EQ(grid.cell(2, 1), "");
    EXPECT_EQ(grid.cell(3, 3), "");
    grid.setCell(1, 1, "");
    EXPECT_EQ(grid.cell(1, 1), "");
}

TEST(CellGrid, CellsFromAnAdoptedBlock) {
    CellGrid grid(3, 2);
    const CellGrid::BlockId block = grid.adoptBlock("abc\tdef");
    // Bytes 0 to 7 of the block are cut at the tab into two fields, bytes 0 to 3 for column 1 and
    // bytes 4 to 7 for column 2. The end is exclusive and the last argument is the number of
    // fields.
    grid.setRowFromTabs(1, block, 0, 7, 2);
    EXPECT_EQ(grid.cell(1, 1), "abc");
    EXPECT_EQ(grid.cell(2, 1), "def");
    // A second block must not disturb the cells that still point into the first.
    const CellGrid::BlockId second = grid.adoptBlock("xyz");
    grid.setRowFromTabs(2, second, 0, 3, 1);
    EXPECT_EQ(grid.cell(1, 1), "abc");
    EXPECT_EQ(grid.cell(1, 2), "xyz");
    // Editing a block cell and swapping keep every text.
    grid.setCell(1, 1, "edited");
    // The two cells swapped here point into different blocks, so a swap has to carry the block
    // along with the position inside it.
    grid.swapCells(2, 1, 1, 2);
    EXPECT_EQ(grid.cell(1, 1), "edited");
    EXPECT_EQ(grid.cell(2, 1), "xyz");
    EXPECT_EQ(grid.cell(1, 2), "def");
}

// Transposing moves each data cell of the rectangle to its mirrored place,
// block cells and edited cells alike; cells outside keep their texts, and
// transposing back restores the rectangle.
TEST(CellGrid, TransposeDataCells) {
    // Both counts include the header column or row, so {4, 3} means three data columns and two
    // data rows.
    struct Shape {
        int cols;
        int rows;
    };
    // The shapes cover wide, tall and square rectangles. {5, 1} has no data row at all, so there
    // the checks come down to the label and the outside cell staying put.
    for (const Shape shape : {Shape{4, 3}, Shape{3, 4}, Shape{2, 2}, Shape{5, 1}, Shape{40, 7}}) {
        CellGrid grid(shape.cols, shape.rows);
        auto text = [](int c, int r) { return std::to_string(c) + "/" + std::to_string(r); };
        std::string table;
        for (int r = 1; r < shape.rows; ++r) {
            for (int c = 1; c < shape.cols; ++c) {
                table += text(c, r) + (c + 1 < shape.cols ? "\t" : "\n");
            }
        }
        const CellGrid::BlockId block = grid.adoptBlock(table);
        std::size_t begin = 0;
        for (int r = 1; r < shape.rows; ++r) {
            const std::size_t end = table.find('\n', begin);
            // The end leaves out the line break, and the next row begins one byte past it. Offsets
            // found in the local string hold for the block because both have the same bytes.
            grid.setRowFromTabs(r, block, begin, end, shape.cols - 1);
            begin = end + 1;
        }
        // One cell is edited so that the rectangle mixes edited and block texts. {2, 2} has no
        // data column 2 and {5, 1} no data row 1, so they go without it.
        if (shape.cols > 2 && shape.rows > 1) {
            grid.setCell(2, 1, "edited");
        }
        grid.setCell(0, 1, "label");
        grid.setCell(shape.cols + 3, shape.rows + 3, "outside");
        // Takes a position from before the transposing. It need not ask for the number of rows,
        // since the loops below never reach a data cell of a shape with one row.
        auto expected = [&](int c, int r) {
            return c == 2 && r == 1 && shape.cols > 2 ? std::string("edited") : text(c, r);
        };

        grid.transposeDataCells(shape.cols, shape.rows);
        // The bounds change places here: the text that stood at column r, row c is now at column
        // c, row r. The edited cell of column 2, row 1 is therefore looked for at column 1, row 2.
        for (int c = 1; c < shape.rows; ++c) {
            for (int r = 1; r < shape.cols; ++r) {
                ASSERT_EQ(grid.cell(c, r), expected(r, c)) << c << "," << r;
            }
        }
        EXPECT_EQ(grid.cell(0, 1), "label");
        EXPECT_EQ(grid.cell(shape.cols + 3, shape.rows + 3), "outside");

        // The rectangle is now as wide as it was tall, so the way back takes the two counts in the
        // other order.
        grid.transposeDataCells(shape.rows, shape.cols);
        for (int r = 1; r < shape.rows; ++r) {
            for (int c = 1; c < shape.cols; ++c) {
                ASSERT_EQ(grid.cell(c, r), expected(c, r)) << c << "," << r;
            }
        }
    }
}

// Copies share their cells until one of them changes: every change of
// either leaves the other as it was, each kind of change on its own copy,
// and an adopted text is shared, not copied.
TEST(CellGrid, CopiesStayApartWhateverChanges) {
    // Builds the same contents anew at every call, sharing nothing with an earlier result. A line
    // of the text is five bytes and its break one, so the rows begin at 0, 6 and 12.
    auto filled = [] {
        CellGrid grid(4, 4);
        const std::string text = "a\tb\tc\nd\te\tf\ng\th\ti";
        const CellGrid::BlockId block = grid.adoptBlock(text);
        for (int r = 1, begin = 0; r < 4; ++r, begin += 6) {
            grid.setRowFromTabs(r, block, static_cast<std::size_t>(begin),
                                static_cast<std::size_t>(begin) + 5, 3);
        }
        grid.setCell(1, 1, "edited");
        return grid;
    };
    // Reads six columns and six rows, more than the counts of four, so that the change at (5,5) is
    // seen and a stray write just outside the counts would be too.
    auto cells = [](const CellGrid& grid) {
        std::vector<std::string> out;
        for (int r = 0; r < 6; ++r) {
            for (int c = 0; c < 6; ++c) {
                out.emplace_back(grid.cell(c, r));
            }
        }
        return out;
    };
    const std::vector<std::function<void(CellGrid&)>> changes = {
        [](CellGrid& g) { g.setCell(2, 2, "new"); },
        [](CellGrid& g) { g.setCell(5, 5, "far"); },
        [](CellGrid& g) { g.swapCells(1, 1, 3, 3); },
        [](CellGrid& g) { g.transposeDataCells(4, 4); },
        [](CellGrid& g) { g.clearRange(1, 4, 1, 4); },
        [](CellGrid& g) { g.reserveRows(1, 5, 8); },
        [](CellGrid& g) { g.setRowFromTabs(2, g.adoptBlock("x\ty"), 0, 3, 2); },
    };
    // Each change is tried in both directions: on a copy, with the original watched, and on the
    // original, with a copy watched. Doing just one of them would miss sharing that is broken up
    // for one side alone.
    for (std::size_t k = 0; k < changes.size(); ++k) {
        CellGrid original = filled();
        const std::vector<std::string> before = cells(original);
        CellGrid copy = original;
        changes[k](copy);
        EXPECT_EQ(cells(original), before) << "change " << k << " of the copy";
        // This grid has not been copied, so it shows what the change does to cells that are not
        // shared. The changed copy must come to the same cells.
        CellGrid reference = filled();
        changes[k](reference);
        EXPECT_EQ(cells(copy), cells(reference)) << "change " << k;
        // Taken before the original changes. The contents saved in before still describe the
        // original here, as the check above has just shown.
        CellGrid second = original;
        changes[k](original);
        EXPECT_EQ(cells(second), before) << "change " << k << " of the original";
    }
    // Rows far apart: each change copies only what it touches, the other
    // copy's rows on either side stay, and the text's bytes are counted
    // across them all.
    {
        // Counts with the header included: data columns 1 and 2, data rows 1 to 200000. Column 1
        // holds the row's own number, so a cell taken from a wrong row would show.
        CellGrid tall(3, 200001);
        std::string text;
        for (int r = 1; r <= 200000; ++r) {
            text += std::to_string(r) + "\tx\n";
        }
        const CellGrid::BlockId block = tall.adoptBlock(text);
        tall.reserveRows(1, 200001, 3);
        std::size_t begin = 0;
        for (int r = 1; r <= 200000; ++r) {
            const std::size_t end = text.find('\n', begin);
            tall.setRowFromTabs(r, block, begin, end, 2);
            begin = end + 1;
        }
        const std::uint64_t bytes = tall.textBytes(1, 3, 1, 200001);
        CellGrid copy = tall;
        // Two neighbouring rows are edited in different columns and two rows far below are
        // cleared. The end of the cleared rows is exclusive, so 150000 and 150001 go and 150002
        // stays.
        copy.setCell(1, 65536, "a");
        copy.setCell(2, 65537, "b");
        copy.clearRange(1, 3, 150000, 150002);
        EXPECT_EQ(tall.cell(1, 65536), "65536");
        EXPECT_EQ(tall.cell(2, 65537), "x");
        EXPECT_EQ(tall.cell(1, 150001), "150001");
        EXPECT_EQ(copy.cell(1, 65536), "a");
        EXPECT_EQ(copy.cell(2, 65537), "b");
        EXPECT_EQ(copy.cell(1, 65535), "65535");
        EXPECT_EQ(copy.cell(1, 150001), "");
        EXPECT_EQ(copy.cell(1, 150002), "150002");
        EXPECT_EQ(tall.textBytes(1, 3, 1, 200001), bytes);
        // "65536" gives way to "a", 5 bytes to 1, and "x" to "b", 1 to 1. The two cleared rows
        // lose a number of 6 digits and an "x" each, 7 bytes a row. In all the copy holds 18 bytes
        // fewer.
        EXPECT_EQ(copy.textBytes(1, 3, 1, 200001), bytes - 5 + 1 - 1 + 1 - 6 - 1 - 6 - 1);
        // Clearing rows in the middle does not lower this number: it is the 200000 rows of text
        // and row 0.
        EXPECT_EQ(copy.writtenRowCount(), 200001);
    }

    CellGrid grid(2, 2);
    const auto shared = std::make_shared<const std::string>("one\ttwo");
    const CellGrid::BlockId block = grid.adoptBlock(shared);
    grid.setRowFromTabs(1, block, 0, 7, 2);
    EXPECT_EQ(grid.cell(2, 1), "two");
    // Equal addresses show that the grid reads the caller's string itself; comparing the texts
    // could not tell it from a copy.
    EXPECT_EQ(grid.block(block).data(), shared->data());
}

// Many edits of the same cells must keep every live text, also across the
// compaction of the edit storage.
TEST(CellGrid, ManyEditsKeepLiveTexts) {
    // 600 rounds of nine edits write about 22 MB, while at most 81 cells of some 4 KB, about 330
    // KB, are live at a time. Nearly all that is written is soon replaced, which is what gives
    // compaction something to do.
    CellGrid grid(10, 10);
    const std::string big(4096, 'x');
    for (int round = 0; round < 600; ++round) {
        for (int c = 1; c < 10; ++c) {
            // The rows 1 to 9 are taken in turn. The number at the end differs for every write,
            // because c stays below 10, so an older text left in a cell could not pass for the
            // newest.
            grid.setCell(c, 1 + round % 9, big + std::to_string(round * 10 + c));
        }
    }
    for (int c = 1; c < 10; ++c) {
        // Round 599 wrote row 6, as 599 % 9 is 5, with the numbers 5991 to 5999. Round 598 wrote
        // row 5 with 5981 to 5989.
        EXPECT_EQ(grid.cell(c, 1 + 599 % 9), big + std::to_string(5990 + c));
        EXPECT_EQ(grid.cell(c, 1 + 598 % 9), big + std::to_string(5980 + c));
    }
}

// A break ends a line and does not open another, so a final break adds no empty line and an empty
// text has no lines. CR followed by LF is one break, but LF followed by CR is two, which puts an
// empty line between "a" and "b" in the last case.
TEST(TextLines, LineBreaksAndFinalBreak) {
    struct Case {
        const char* text;
        Strings lines;
    };
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"\r\n\r\nx", {"", "", "x"}},
        {"a\n\rb", {"a", "", "b"}},
    };
    for (const Case& c : cases) {
        const std::string text = c.text;
        Strings got;
        // The callback gets offsets into the text, not a string; the end stands before the break,
        // so no CR or LF gets into a line.
        ForEachLine(text,
                    [&](std::size_t b, std::size_t e) { got.push_back(text.substr(b, e - b)); });
        EXPECT_EQ(got, c.lines) << '"' << c.text << '"';
    }
    // Lone LF and lone CR become CR LF, and a pair that is already there is not doubled.
    EXPECT_EQ(NormalizeLineBreaks("a\nb\rc\r\nd"), "a\r\nb\r\nc\r\nd");
}

// ---------------------------------------------------------------- CellTable

class Recorder : public CellTableListener {
public:
    void countTextSet(CountField field, const std::string& text) override {
        counts.emplace_back(field, text);
    }
    // An empty value means that no alignment is shown, and it is recorded like the others, so a
    // test can see the view being told to show none.
    void alignmentShown(std::optional<Align> align) override { shown.push_back(align); }
    void showMessage(const std::string& text) override { messages.push_back(text); }

    std::vector<std::pair<CountField, std::string>> counts;
    std::vector<std::optional<Align>> shown;
    Strings messages;
};

class CellTableTest : public ::testing::Test {
protected:
    // Both members are constructed before this body runs, so the table is given the address of a
    // complete recorder.
    CellTableTest() { table.setListener(&recorder); }

    // Data cells of one row, columns 1 to ColCount - 1.
    Strings row(int r) const {
        // The length follows the grid's column count, not the texts written. Cells that a row
        // leaves empty come out as "", and hidden columns do not appear.
        Strings out;
        for (int c = 1; c < table.grid.columnCount(); ++c) {
            out.emplace_back(table.grid.cell(c, r));
        }
        return out;
    }
    Strings column(int c) const {
        Strings out;
        for (int r = 1; r < table.grid.rowCount(); ++r) {
            out.emplace_back(table.grid.cell(c, r));
        }
        return out;
    }
    // Starts at row 1, so the corner cell is in neither the labels nor the arrows.
    Strings labels() const { return column(0); }
    Strings arrows() const { return row(0); }
    // Read from the grid and not from the count text. The two can differ: a text of "-3" leaves 0
    // data rows, and an invalid text leaves the number as it was.
    int dataRows() const { return table.grid.rowCount() - 1; }
    int dataCols() const { return table.grid.columnCount() - 1; }

    CellTable table;
    Recorder recorder;
};

// Labels and arrows are written when a count change runs, and none has run yet. The alignment code
// of the one column is there from the start all the same.
TEST_F(CellTableTest, StartsWithOneEmptyDataCellAndNoLabels) {
    EXPECT_EQ(dataRows(), 1);
    EXPECT_EQ(dataCols(), 1);
    EXPECT_EQ(table.columnAlignment, "L");
    EXPECT_EQ(table.selectedColumn, -1);
    EXPECT_EQ(table.shownAlignment(), std::nullopt);
    for (CountField f :
         {CountField::Rows, CountField::Columns, CountField::HeaderRows, CountField::GroupSize}) {
        EXPECT_EQ(table.countText(f), "1");
    }
    EXPECT_EQ(labels(), Strings{""});
    EXPECT_EQ(arrows(), Strings{""});
}

// The counts are those of data rows and columns. Short rows are written out here with empty cells
// up to the full width, because they are compared with whole rows of the table.
struct ConversionCase {
    const char* name;
    const char* input;
    int rows;
    int cols;
    std::vector<Strings> cells;  // data rows
};

class ConversionCases : public CellTableTest,
                        public ::testing::WithParamInterface<ConversionCase> {};

TEST_P(ConversionCases, CutsLinesAtTabs) {
    const ConversionCase& c = GetParam();
    table.convertText(c.input);
    EXPECT_EQ(dataRows(), c.rows);
    EXPECT_EQ(dataCols(), c.cols);
    EXPECT_EQ(table.countText(CountField::Rows), std::to_string(c.rows));
    EXPECT_EQ(table.countText(CountField::Columns), std::to_string(c.cols));
    for (int r = 0; r < c.rows; ++r) {
        EXPECT_EQ(row(r + 1), c.cells[static_cast<std::size_t>(r)]) << "row " << r + 1;
    }
}

// The same cells handed over as rows of texts, the empty cells at the end of
// a row but the first widest one left out, as a reader of ragged rows leaves
// them: the same counts and cells, over a larger table as well.
TEST_P(ConversionCases, RowsOfTextsGiveTheSameTable) {
    const ConversionCase& c = GetParam();
    CellRows rows;
    bool widestSeen = false;
    for (const Strings& cells : c.cells) {
        std::size_t used = cells.size();
        // The first row of full width keeps its empty cells, otherwise the column count would be
        // lost: "a" and an empty cell must still give two columns. A later row may shrink to no
        // cells, and endRow still counts it.
        const bool widest = !widestSeen && static_cast<int>(used) == c.cols;
        widestSeen = widestSeen || widest;
        while (!widest && used > 0 && cells[used - 1].empty()) {
            --used;
        }
        for (std::size_t i = 0; i < used; ++i) {
            rows.addCell(cells[i]);
        }
        rows.endRow();
    }
    // Four columns and six rows, larger than every case, so old cells that are not blanked would
    // show up.
    table.convertText("old\tcells\tto\treplace\r\n1\r\n2\r\n3\r\n4\r\n5");
    table.setCells(std::move(rows));
    EXPECT_EQ(dataRows(), c.rows);
    EXPECT_EQ(dataCols(), c.cols);
    EXPECT_EQ(table.countText(CountField::Rows), std::to_string(c.rows));
    EXPECT_EQ(table.countText(CountField::Columns), std::to_string(c.cols));
    for (int r = 0; r < c.rows; ++r) {
        EXPECT_EQ(row(r + 1), c.cells[static_cast<std::size_t>(r)]) << "row " << r + 1;
    }
}

// Blanks beside a tab belong to the cells, a tab at the end of a line opens one more empty cell,
// and an empty text has no data rows but still one column. The name of a case becomes part of the
// test's name, so it must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Inputs, ConversionCases,
    ::testing::Values(
        ConversionCase{"ShortSecondLine", "a\tb\tc\r\nd", 2, 3, {{"a", "b", "c"}, {"d", "", ""}}},
        ConversionCase{"TwoTabs", "a\t\tb", 1, 3, {{"a", "", "b"}}},
        ConversionCase{"TrailingTab", "a\t", 1, 2, {{"a", ""}}},
        ConversionCase{"Blanks", " a \t b", 1, 2, {{" a ", " b"}}},
        ConversionCase{"FinalBreak", "x\r\n", 1, 1, {{"x"}}},
        ConversionCase{"EmptyLine", "a\r\n\r\nb", 3, 1, {{"a"}, {""}, {"b"}}},
        ConversionCase{"LfAndCr", "a\nb\rc", 3, 1, {{"a"}, {"b"}, {"c"}}},
        ConversionCase{"Empty", "", 0, 1, {}}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// Cells as spreadsheets put them on the clipboard: quoted where they hold a
// line break, a tab or a leading quote, with inner quotes doubled.
class SpreadsheetCases : public CellTableTest,
                         public ::testing::WithParamInterface<ConversionCase> {};

TEST_P(SpreadsheetCases, ReadQuotedCellsWhole) {
    const ConversionCase& c = GetParam();
    // The flag turns on the reading of quoted cells, and the text beside it replaces each line
    // break inside one. With it off, a break ends the row even between quotes.
    table.convertText(W(c.input), CellReading{true, "<br>"});
    EXPECT_EQ(dataRows(), c.rows);
    EXPECT_EQ(dataCols(), c.cols);
    EXPECT_EQ(table.countText(CountField::Rows), std::to_string(c.rows));
    EXPECT_EQ(table.countText(CountField::Columns), std::to_string(c.cols));
    for (int r = 0; r < c.rows; ++r) {
        Strings expected;
        for (const std::string& cell : c.cells[static_cast<std::size_t>(r)]) {
            expected.push_back(W(cell));
        }
        EXPECT_EQ(row(r + 1), expected) << "row " << r + 1;
    }
}

// Whether a quote opens a quoted cell depends on what follows its closing quote. In NeverClosed
// nothing closes it, so the breaks cut as usual and give four rows. In QuotedWordFromCalc the
// quote after b is followed by " c", so the tab cuts and the line has three cells. A CR LF pair
// inside quotes gives one <br>, not two.
INSTANTIATE_TEST_SUITE_P(
    Inputs, SpreadsheetCases,
    ::testing::Values(
        ConversionCase{"PlainTable", "a\tb\r\nc", 2, 2, {{"a", "b"}, {"c", ""}}},
        ConversionCase{"MultiLineCellFromCalc",
                       "Čaj\t\"řádek 1\nřádek 2 \"\"x\"\"\"\r\nKáva\t2",
                       2,
                       2,
                       {{"Čaj", "řádek 1<br>řádek 2 \"x\""}, {"Káva", "2"}}},
        ConversionCase{"DoubledQuotes", "\"\"\"a\"\" b\"\tc", 1, 2, {{"\"a\" b", "c"}}},
        ConversionCase{"QuotedTab", "\"a\tb\"\tc", 1, 2, {{"a\tb", "c"}}},
        ConversionCase{
            "QuoteInsideAnUnquotedCell", "5\" disk\tx\"y\"", 1, 2, {{"5\" disk", "x\"y\""}}},
        ConversionCase{"CrLfInside", "\"a\r\nb\"\r\nc", 2, 1, {{"a<br>b"}, {"c"}}},
        ConversionCase{"LfAndLoneCrInside", "\"a\nb\rc\"", 1, 1, {{"a<br>b<br>c"}}},
        ConversionCase{"EmptyQuotedCells", "\"\"\tb\t\"\"", 1, 3, {{"", "b", ""}}},
        // A quote is ordinary text unless its closing quote ends the cell, as
        // Calc writes such cells without quoting them.
        ConversionCase{"TextAfterTheClosingQuote", "\"ab\"cd\te", 1, 2, {{"\"ab\"cd", "e"}}},
        ConversionCase{"QuotedWordFromCalc",
                       "\"Bílá\" barva\tx\n\"a\tb\" c\ty",
                       2,
                       3,
                       {{"\"Bílá\" barva", "x", ""}, {"\"a", "b\" c", "y"}}},
        ConversionCase{"QuoteClosedAtTheEnd", "x\t\"a\nb\"", 1, 2, {{"x", "a<br>b"}}},
        ConversionCase{"NeverClosed",
                       "a\r\nb\t\"c\nd\r\ne",
                       4,
                       2,
                       {{"a", ""}, {"b", "\"c"}, {"d", ""}, {"e", ""}}},
        ConversionCase{"OnlyDoubledQuotesAfterIt", "\"x\"\"\ty", 1, 2, {{"\"x\"\"", "y"}}},
        ConversionCase{"LoneQuote", "\"\r\nx", 2, 1, {{"\""}, {"x"}}},
        ConversionCase{"EmptyLinesAndFinalBreak",
                       "\"a\nb\"\n\n\"c\"\t\r\n",
                       3,
                       2,
                       {{"a<br>b", ""}, {"", ""}, {"c", ""}}},
        ConversionCase{"WidestRowHasAQuotedBreak",
                       "x\n\"1\n2\"\t\"3\"\t4",
                       2,
                       3,
                       {{"x", "", ""}, {"1<br>2", "3", "4"}}}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(CellTableTest, SpreadsheetCellsOffKeepThePlainCutting) {
    const std::string text = W("Čaj\t\"řádek 1\nřádek 2 \"\"x\"\"\"");
    table.convertText(text, CellReading{false, "<br>"});
    ASSERT_EQ(dataRows(), 2);
    EXPECT_EQ(row(1), (Strings{W("Čaj"), W("\"řádek 1")}));
    EXPECT_EQ(row(2), (Strings{W("řádek 2 \"\"x\"\"\""), ""}));
}

TEST_F(CellTableTest, SpreadsheetCellBreakIsTheUsersText) {
    table.convertText("\"a\r\nb\nc\"\t\"d\"", CellReading{true, " / "});
    EXPECT_EQ(row(1), (Strings{"a / b / c", "d"}));
    // An empty replacement is valid and joins the lines with nothing between them.
    table.convertText("\"a\r\nb\"", CellReading{true, ""});
    EXPECT_EQ(row(1), (Strings{"ab"}));
}

// A cell starts at the beginning of the text or after a tab, a CR or an LF; quotes elsewhere do
// not count. The answer does not promise that the cell will be read as quoted: "a with no closing
// quote gives true as well.
TEST(SpreadsheetCells, OnlyACellThatStartsWithAQuoteIsQuoted) {
    EXPECT_FALSE(HasQuotedCell(""));
    EXPECT_FALSE(HasQuotedCell("a\"b\tc\"\r\nd"));
    for (const char* text : {"\"a", "x\t\"a", "x\r\"a", "x\n\"a"}) {
        EXPECT_TRUE(HasQuotedCell(text)) << text;
    }
}

TEST(CellRows, MarkersShareOneByteAndTheWidestRowCounts) {
    CellRows rows;
    rows.addCell("Title");
    rows.addMarker('~');
    rows.addMarker('~');
    rows.endRow();
    rows.addMarker('^');
    rows.endRow();
    EXPECT_EQ(rows.rowCount(), 2u);
    EXPECT_EQ(rows.columnCount(), 3u);
    // Two equal markers in a row point at the same byte. Four cells therefore take the seven bytes
    // of "Title~^", and code that walks the text must go by the cells' offsets, not expect one
    // stretch of text per cell.
    EXPECT_EQ(rows.row(0)[1].offset, rows.row(0)[2].offset);
    EXPECT_EQ(rows.cellText(rows.row(0)[2]), "~");
    EXPECT_EQ(rows.cellText(rows.row(1)[0]), "^");
    EXPECT_EQ(rows.text(), "Title~^");
}

TEST(CellRows, TooManyCellsAreRefusedWhileTheyGrow) {
    CellRows wide;
    EXPECT_THROW(
        {
            for (;;) {
                // The loop ends through the exception alone. The row is never ended, so the limit
                // has to be checked as cells are added and not first in endRow.
                wide.addMarker('~');
            }
        },
        Error);
    EXPECT_LT(wide.columnCount(), static_cast<std::size_t>(CellGrid::kMaxCount));
    // Rows times the widest row.
    CellRows tall;
    // The first row gets 16384 cells and every row after it is empty. Empty rows still count at
    // the widest row's width, so each endRow adds 16384 cells to the product until the limit
    // refuses one.
    for (int i = 0; i < 1 << 14; ++i) {
        tall.addCell("x");
    }
    EXPECT_THROW(
        {
            for (;;) {
                tall.endRow();
            }
        },
        Error);
    // The row that was refused is not counted, so what remains after the exception is still within
    // the limit.
    EXPECT_LE(tall.rowCount() * tall.columnCount(), kMaxConvertedCells);
}

TEST_F(CellTableTest, EmptyInputLeavesOnlyTheHeaderRow) {
    table.convertText("a\tb\r\nc\td");
    table.convertText("");
    EXPECT_EQ(table.countText(CountField::Columns), "1");
    EXPECT_EQ(table.countText(CountField::Rows), "0");
    // Zero data rows leave row 0 alone, while the single column the text stands for gives columns
    // 0 and 1.
    EXPECT_EQ(table.grid.rowCount(), 1);
    EXPECT_EQ(table.grid.columnCount(), 2);
}

TEST_F(CellTableTest, SameCountsKeepHeaderCellsAndRefillData) {
    table.convertText("p\tq\r\nr\ts");
    table.grid.setCell(0, 1, "custom");
    table.grid.setCell(2, 0, "-->");
    recorder.counts.clear();
    // Two rows and two columns again, so neither count text changes and no labelling or arrow
    // writing runs. That is why the texts put into the header cells by hand survive.
    table.convertText("1\t2\r\n3\t");
    EXPECT_TRUE(recorder.counts.empty()) << "no count text changed";
    EXPECT_EQ(table.grid.cell(0, 1), "custom");
    EXPECT_EQ(arrows(), (Strings{"<--", "-->"}));
    EXPECT_EQ(row(1), (Strings{"1", "2"}));
    EXPECT_EQ(row(2), (Strings{"3", ""}));
    // A shorter line blanks what the previous conversion put in its row.
    table.convertText("x\r\ny\tz");
    EXPECT_EQ(row(1), (Strings{"x", ""}));
}

TEST_F(CellTableTest, LoweredRowsComeBackWithTheirTexts) {
    table.convertText("r1\r\nr2\r\nr3\r\nr4\r\nr5");
    table.setCountText(CountField::Rows, "2");
    EXPECT_EQ(dataRows(), 2);
    table.setCountText(CountField::Rows, "5");
    EXPECT_EQ(column(1), (Strings{"r1", "r2", "r3", "r4", "r5"}));
}

// Cells hidden by a lowered count still point into the text of an earlier
// conversion; a later conversion must not reuse that text's storage.
TEST_F(CellTableTest, HiddenCellsSurviveLaterConversions) {
    // The later conversions fit the lowered counts, one column and two rows, and so fill just
    // (1,1) and (1,2). When the counts rise, column 2 and rows 3 to 5 come back from the first
    // text, beside "n2" and "m" from the last.
    table.convertText("a1\tb1\r\na2\tb2\r\na3\tb3\r\na4\tb4\r\na5\tb5");
    table.setCountText(CountField::Rows, "2");
    table.setCountText(CountField::Columns, "1");
    for (int round = 0; round < 3; ++round) {
        table.convertText("n" + std::to_string(round) + "\r\nm");
    }
    table.setCountText(CountField::Rows, "5");
    table.setCountText(CountField::Columns, "2");
    EXPECT_EQ(column(1), (Strings{"n2", "m", "a3", "a4", "a5"}));
    EXPECT_EQ(column(2), (Strings{"b1", "b2", "b3", "b4", "b5"}));
}

TEST_F(CellTableTest, EditingOneOfManyEqualCellsChangesOnlyThatCell) {
    table.convertText("x\tx\tx\r\nx\tx\tx");
    for (int c = 1; c <= 3; ++c) {
        table.grid.setCell(c, 1, "same");
    }
    // Equal texts may not be tied together: this edit must show in column 2 and in neither
    // neighbour that holds the same word.
    table.grid.setCell(2, 1, "other");
    EXPECT_EQ(row(1), (Strings{"same", "other", "same"}));
    EXPECT_EQ(row(2), (Strings{"x", "x", "x"}));
}

TEST_F(CellTableTest, WiderConversionAddsLeftCodesAndArrows) {
    std::string line = "c1";
    for (int c = 2; c <= 200; ++c) {
        line += "\tc" + std::to_string(c);
    }
    table.convertText(line);
    // The codes form one string with a letter per column, and columns that are added get "L" at
    // its end.
    EXPECT_EQ(table.columnAlignment, std::string(200, 'L'));
    EXPECT_EQ(arrows(), Strings(200, "<--"));
    EXPECT_EQ(table.grid.cell(200, 1), "c200");
}

TEST_F(CellTableTest, CodesStayWithTheirColumnsAndArrowsShowThem) {
    table.convertText("a\tb");
    table.selectCell(2, 1);
    table.chooseAlignment(Align::Right);
    ASSERT_EQ(table.columnAlignment, "LP");
    table.convertText("a\tb\tc");
    // The codes already chosen stay in place and the new column is added after them. Lowering the
    // count cuts the string at its end, which leaves "L" of "LPL".
    EXPECT_EQ(table.columnAlignment, "LPL");
    EXPECT_EQ(arrows(), (Strings{"<--", "-->", "<--"}));
    table.setCountText(CountField::Columns, "1");
    EXPECT_EQ(table.columnAlignment, "L");
}

TEST_F(CellTableTest, ChangeOperationsRunOnlyWhenTheTextChanges) {
    table.setCountText(CountField::Columns, "1");  // the same text: nothing runs
    EXPECT_EQ(arrows(), Strings{""});
    EXPECT_TRUE(recorder.counts.empty());

    // An empty text leaves one data column, but it differs from "1", so the change runs and writes
    // the arrow that a new table lacks.
    table.setCountText(CountField::Columns, "");
    EXPECT_EQ(dataCols(), 1);
    EXPECT_EQ(arrows(), Strings{"<--"});
    // A mark that the next change must overwrite. It shows that the change is decided by the text,
    // "" against "1", and not by the column count, which is 1 both times.
    table.grid.setCell(1, 0, "x");
    table.setCountText(CountField::Columns, "1");  // "" to "1": the change runs, the count stays
    EXPECT_EQ(dataCols(), 1);
    EXPECT_EQ(arrows(), Strings{"<--"});
    ASSERT_EQ(recorder.counts.size(), 2u);
    EXPECT_EQ(recorder.counts[1].first, CountField::Columns);
    EXPECT_EQ(recorder.counts[1].second, "1");
}

TEST_F(CellTableTest, CountsBeyondTheGridAreRefusedBeforeAnyChange) {
    table.convertText("a\tb");
    // One less, 16777214, is accepted, as HugeCountsHoldNoCells shows. The refusal comes before
    // the grid is touched, so the row count stays 1.
    EXPECT_THROW(table.setCountText(CountField::Rows, "16777215"), Error);
    EXPECT_EQ(dataRows(), 1);
    // The largest 32-bit number: adding the header column to it would overflow, so it has to be
    // refused before such a sum is made.
    EXPECT_THROW(table.setCountText(CountField::Columns, "2147483647"), Error);
    EXPECT_EQ(dataCols(), 2);
    EXPECT_EQ(table.columnAlignment, "LL");
    try {
        table.setCountText(CountField::Columns, "99999999");
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), W("Tabulka je příliš velká."));
    }
}

TEST_F(CellTableTest, NegativeCountsMeanNoDataRowsOrColumns) {
    table.setCountText(CountField::Rows, "-3");
    table.setCountText(CountField::Columns, "-1");
    EXPECT_EQ(table.grid.rowCount(), 1);
    EXPECT_EQ(table.grid.columnCount(), 1);
    // With no data column there is no code either; the string is as long as the number of data
    // columns, not that of the grid's columns.
    EXPECT_EQ(table.columnAlignment, "");
}

struct LabelCase {
    const char* name;
    const char* eZahlavi;
    const char* eSkupina;
    int rows;
    Strings labels;  // "Z" header, "1" style 1, "2" style 2
};

class RowLabelCases : public CellTableTest, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(RowLabelCases, LabelTheHeaderColumn) {
    const LabelCase& c = GetParam();
    table.setCountText(CountField::HeaderRows, c.eZahlavi);
    table.setCountText(CountField::GroupSize, c.eSkupina);
    // The row count goes last, so the new rows are labelled with the header count and group size
    // already set. A text equal to the starting "1" runs nothing, and the labelling is then left
    // to this step.
    table.setCountText(CountField::Rows, std::to_string(c.rows));
    Strings expected;
    for (const std::string& l : c.labels) {
        expected.push_back(l == "Z" ? W("Záhlaví") : W("Řádek ") + l);
    }
    EXPECT_EQ(labels(), expected);
    EXPECT_EQ(table.grid.cell(0, 0), "") << "the corner is never written";
}

// Header rows come first, and the groups are counted from the first row after them. H1G2 has one
// header row, then two rows of style 1, two of style 2 and one of style 1 again. An empty or
// negative header count means none, one above the row count makes every row a header, and an
// empty, zero or negative group size counts as 1.
INSTANTIATE_TEST_SUITE_P(
    Counts, RowLabelCases,
    ::testing::Values(LabelCase{"H1G2", "1", "2", 6, {"Z", "1", "1", "2", "2", "1"}},
                      LabelCase{"G0", "1", "0", 4, {"Z", "1", "2", "1"}},
                      LabelCase{"GNegative", "0", "-4", 3, {"1", "2", "1"}},
                      LabelCase{"GEmpty", "0", "", 3, {"1", "2", "1"}},
                      LabelCase{"HAtRows", "3", "1", 3, {"Z", "Z", "Z"}},
                      LabelCase{"HAboveRows", "9", "1", 2, {"Z", "Z"}},
                      LabelCase{"HEmpty", "", "1", 3, {"1", "2", "1"}},
                      LabelCase{"HNegative", "-2", "3", 4, {"1", "1", "1", "2"}}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// Counts of millions hold no cell: labels and arrows follow from the counts
// and the alignment, and rows lowered and raised again show what they showed.
TEST_F(CellTableTest, HugeCountsHoldNoCells) {
    table.setCountText(CountField::GroupSize, "2");
    table.setCountText(CountField::Rows, "16777214");
    table.setCountText(CountField::Columns, "16777214");
    EXPECT_LE(table.grid.writtenRowCount(), 2);
    EXPECT_EQ(table.grid.cell(0, 1), W("Záhlaví"));
    // One header row stands before the body, so this is body row 16777212. The pairs before it
    // number 8388605, an odd number, which gives style 2. The next row opens a new pair and is
    // back at style 1.
    EXPECT_EQ(table.grid.cell(0, 16777213), W("Řádek 2"));  // body rows in pairs
    EXPECT_EQ(table.grid.cell(0, 16777214), W("Řádek 1"));
    EXPECT_EQ(table.grid.cell(16777214, 0), "<--");
    // The range begins at column 1 and row 1, so it leaves the labels and arrows out and shows
    // that no data text is stored.
    EXPECT_EQ(table.grid.textBytes(1, 16777215, 1, 16777215), 0u);
    table.selectCell(16777214, 1);
    table.alignSelectedColumn(Align::Right);
    EXPECT_EQ(table.grid.cell(16777214, 0), "-->");
    EXPECT_EQ(table.grid.cell(16777213, 0), "<--");
    // Lowered, relabelled and raised: the rows past the lower count kept the
    // labels of the earlier labelling.
    table.setCountText(CountField::Rows, "3");
    table.setCountText(CountField::HeaderRows, "0");
    // Without a header row the pairs start at row 1: rows 1 and 2 take style 1 and row 3 takes
    // style 2.
    EXPECT_EQ(labels(), (Strings{W("Řádek 1"), W("Řádek 1"), W("Řádek 2")}));
    EXPECT_EQ(table.grid.cell(0, 4), W("Řádek 2")) << "labelled with one header row";
    table.setCountText(CountField::Columns, "2");
    EXPECT_EQ(arrows(), (Strings{"<--", "<--"}));
}

TEST_F(CellTableTest, InvalidCountTextStopsBeforeChangingAnything) {
    table.convertText("a\r\nb\r\nc");
    const Strings before = labels();
    EXPECT_THROW(table.setCountText(CountField::Columns, "x"), EConvertError);
    // The text is stored before it is read as a number, so the field and the grid disagree until a
    // valid text comes. Later steps that read this field meet the invalid text again.
    EXPECT_EQ(table.countText(CountField::Columns), "x") << "the field keeps its text";
    EXPECT_EQ(dataCols(), 1);
    EXPECT_THROW(table.setCountText(CountField::HeaderRows, "1a"), EConvertError);
    EXPECT_EQ(labels(), before) << "no label was written";
    // The row count's change sets the row count first, then fails in the labelling:
    // the new rows keep their old labels.
    EXPECT_THROW(table.setCountText(CountField::Rows, "5"), EConvertError);
    EXPECT_EQ(dataRows(), 5);
    // Row 4 appeared with the new count, but the labelling failed before it wrote anything, so the
    // row has no label yet.
    EXPECT_EQ(table.grid.cell(0, 4), "");
    EXPECT_EQ(table.grid.cell(0, 1), before[0]);
    // Fixing the text runs the change again.
    table.setCountText(CountField::HeaderRows, "0");
    // The count of five rows was kept, so all five are labelled now. With no header row and groups
    // of one the styles run 1, 2, 1, 2, 1.
    EXPECT_EQ(labels().back(), W("Řádek 1"));
}

TEST_F(CellTableTest, ConversionStopsAtTheLabellingOfAnInvalidHeaderCount) {
    try {
        // The exception is expected and dropped here; what the test needs is the "?" that stays in
        // the field for the conversion to meet.
        table.setCountText(CountField::HeaderRows, "?");
    } catch (const EConvertError&) {
    }
    EXPECT_THROW(table.convertText("a\tb\r\nc\td"), EConvertError);
    // These checks fix the order of a conversion: column count, row count, labels, cells. A
    // failure in the labelling leaves a table of the new size with empty data cells.
    EXPECT_EQ(dataCols(), 2) << "the column count step ran";
    EXPECT_EQ(dataRows(), 2) << "the row count was set before the labelling failed";
    EXPECT_EQ(row(1), (Strings{"", ""})) << "the cells were not filled";
}

// ------------------------------------------------- selection and alignment

TEST_F(CellTableTest, AlignmentBeforeAnySelectionIsRefused) {
    table.convertText("a\tb");
    recorder.shown.clear();
    table.chooseAlignment(Align::Right);
    EXPECT_EQ(recorder.messages, Strings{W("Nejdřív vyberte sloupec.")});
    // The view is told to show what it showed before: no button stays down.
    EXPECT_EQ(table.shownAlignment(), std::nullopt);
    EXPECT_EQ(recorder.shown, (std::vector<std::optional<Align>>{std::nullopt}));
    EXPECT_EQ(table.columnAlignment, "LL");
    EXPECT_EQ(arrows(), (Strings{"<--", "<--"}));
    // Once a column is selected the same choice is taken.
    table.selectCell(2, 1);
    // The refused choice left nothing behind that would make this one look already shown, so it
    // runs and sets the code of column 2.
    table.chooseAlignment(Align::Right);
    EXPECT_EQ(table.columnAlignment, "LP");
}

TEST_F(CellTableTest, ChoosingAnAlignmentSetsCodeAndArrow) {
    table.convertText("a\tb\tc");
    table.selectCell(2, 1);
    EXPECT_EQ(table.selectedColumn, 2);
    // Selecting a column shows the alignment its code stands for. This also decides whether a
    // later choice does anything, since one that is already shown is ignored.
    EXPECT_EQ(table.shownAlignment(), Align::Left);  // the column's code "L"
    table.chooseAlignment(Align::Right);
    EXPECT_EQ(table.columnAlignment, "LPL");
    EXPECT_EQ(arrows(), (Strings{"<--", "-->", "<--"}));
    table.chooseAlignment(Align::Right);  // already shown: nothing runs
    table.chooseAlignment(Align::Centre);
    EXPECT_EQ(table.columnAlignment, "LSL");
    EXPECT_EQ(table.grid.cell(2, 0), "--><--");
    EXPECT_TRUE(recorder.messages.empty());
}

TEST_F(CellTableTest, SelectingWritesTheArrowOnlyWhenTheButtonChanges) {
    table.convertText("a\tb\tc");
    table.selectCell(1, 1);  // left shown
    table.selectCell(2, 1);
    table.chooseAlignment(Align::Centre);
    table.selectCell(3, 1);
    table.chooseAlignment(Align::Centre);
    ASSERT_EQ(table.columnAlignment, "LSS");
    table.selectCell(1, 1);
    // Left is shown before the columns are marked, so that selecting column 2 changes what is
    // shown and selecting column 3 after it does not.
    ASSERT_EQ(table.shownAlignment(), Align::Left);
    // A column count change writes every arrow from its column's code.
    table.setCountText(CountField::Columns, "4");
    table.setCountText(CountField::Columns, "3");
    ASSERT_EQ(arrows(), (Strings{"<--", "--><--", "--><--"}));
    // Marked header cells show which arrows a selection writes again.
    table.grid.setCell(2, 0, "x");
    table.grid.setCell(3, 0, "x");
    table.selectCell(2, 1);  // left -> centre: the arrow is written again
    EXPECT_EQ(arrows(), (Strings{"<--", "--><--", "x"}));
    table.selectCell(3, 1);  // centre stays shown: no header cell changes
    EXPECT_EQ(arrows(), (Strings{"<--", "--><--", "x"}));
    EXPECT_EQ(table.selectedColumn, 3);
}

TEST_F(CellTableTest, LoweringColumnsBelowTheSelectionReportsTheLastColumn) {
    table.convertText("a\tb\tc\td");
    table.selectCell(4, 1);
    table.setCountText(CountField::Columns, "2");
    // The selection moves to the last column that is left, so the choice below has a code to
    // change: the second letter, giving "LP".
    EXPECT_EQ(table.selectedColumn, 2);
    EXPECT_EQ(table.currentColumn(), 2);
    table.chooseAlignment(Align::Right);
    EXPECT_EQ(table.columnAlignment, "LP");
    // With no data column left, no alignment can be written out of range.
    table.setCountText(CountField::Columns, "0");
    // With no data column left there is nothing to select, and the choice is refused with the
    // message used when no column was ever selected.
    table.chooseAlignment(Align::Centre);
    EXPECT_EQ(table.columnAlignment, "");
    EXPECT_EQ(recorder.messages, Strings{W("Nejdřív vyberte sloupec.")});
}

// ---------------------------------------------------------------- reversals

TEST_F(CellTableTest, ReversingRowsTwiceRestoresThem) {
    table.convertText("a\tx\r\nb\ty\r\nc\tz");
    const Strings labelsBefore = labels();
    table.reverseRows();
    EXPECT_EQ(column(1), (Strings{"c", "b", "a"}));
    EXPECT_EQ(column(2), (Strings{"z", "y", "x"}));
    // Labels belong to the position of a row, not to its contents, so they stay while the cells
    // move.
    EXPECT_EQ(labels(), labelsBefore);
    table.reverseRows();
    EXPECT_EQ(column(1), (Strings{"a", "b", "c"}));
}

TEST_F(CellTableTest, ReversingColumnsMovesCodesAndArrows) {
    table.convertText("1\t2\t3\r\n4\t5\t6");
    const Align aligns[] = {Align::Left, Align::Centre, Align::Right};
    for (int c = 1; c <= 3; ++c) {
        table.selectCell(c, 1);
        table.chooseAlignment(aligns[c - 1]);
    }
    ASSERT_EQ(table.columnAlignment, "LSP");
    const Strings labelsBefore = labels();
    table.reverseColumns();
    // Codes and arrows move with their columns, unlike the row labels: "LSP" becomes "PSL", and
    // the left-aligned column that was first is now last.
    EXPECT_EQ(table.columnAlignment, "PSL");
    EXPECT_EQ(arrows(), (Strings{"-->", "--><--", "<--"}));
    EXPECT_EQ(row(1), (Strings{"3", "2", "1"}));
    EXPECT_EQ(row(2), (Strings{"6", "5", "4"}));
    EXPECT_EQ(labels(), labelsBefore);
    // The selection stays at position 3 and does not follow the column that stood there before.
    EXPECT_EQ(table.selectedColumn, 3);
}

// The reversals are tried on the direction with a single line: one row of two cells, then one
// column of two. Cells and codes must come out unmoved.
TEST_F(CellTableTest, ReversingASingleRowOrColumnChangesNothing) {
    table.convertText("a\tb");
    table.reverseRows();
    EXPECT_EQ(row(1), (Strings{"a", "b"}));
    table.convertText("a\r\nb");
    table.reverseColumns();
    EXPECT_EQ(column(1), (Strings{"a", "b"}));
    EXPECT_EQ(table.columnAlignment, "L");
}

TEST_F(CellTableTest, TransposingAndBack) {
    table.convertText("a\tb\tc\r\nd\te\tf");
    const Align aligns[] = {Align::Left, Align::Centre, Align::Right};
    for (int c = 1; c <= 3; ++c) {
        table.selectCell(c, 1);
        table.chooseAlignment(aligns[c - 1]);
    }
    table.transpose();
    EXPECT_EQ(dataRows(), 3);
    EXPECT_EQ(dataCols(), 2);
    EXPECT_EQ(table.countText(CountField::Rows), "3");
    EXPECT_EQ(table.countText(CountField::Columns), "2");
    EXPECT_EQ(table.grid.cell(1, 3), "c");
    EXPECT_EQ(row(1), (Strings{"a", "d"}));
    EXPECT_EQ(row(3), (Strings{"c", "f"}));
    // Codes stay with positions when the cells are transposed: two columns remain, so "LSP" is cut
    // to "LS".
    EXPECT_EQ(table.columnAlignment, "LS");
    EXPECT_EQ(arrows(), (Strings{"<--", "--><--"}));
    EXPECT_EQ(labels().size(), 3u);
    // The count grew to three rows and they were labelled anew: a header, then styles 1 and 2.
    EXPECT_EQ(labels()[2], W("Řádek 2"));

    table.transpose();
    EXPECT_EQ(row(1), (Strings{"a", "b", "c"}));
    EXPECT_EQ(row(2), (Strings{"d", "e", "f"}));
    // The cells come back but the third code does not: it was cut off with the third column, and
    // the column added again starts with "L".
    EXPECT_EQ(table.columnAlignment, "LSL");
    EXPECT_EQ(arrows(), (Strings{"<--", "--><--", "<--"}));
}

TEST_F(CellTableTest, TransposingASquareTableKeepsHeaderCells) {
    table.convertText("a\tb\r\nc\td");
    table.selectCell(2, 1);
    table.chooseAlignment(Align::Right);
    table.grid.setCell(0, 2, "mine");
    recorder.counts.clear();
    table.transpose();
    // The counts of a square table do not change, so the steps that write labels and arrows do not
    // run. Hence the label put in by hand is still there at the end, and the arrow of column 2
    // stays right.
    EXPECT_TRUE(recorder.counts.empty());
    EXPECT_EQ(row(1), (Strings{"a", "c"}));
    EXPECT_EQ(row(2), (Strings{"b", "d"}));
    EXPECT_EQ(table.columnAlignment, "LP");
    EXPECT_EQ(arrows(), (Strings{"<--", "-->"}));
    EXPECT_EQ(table.grid.cell(0, 2), "mine");
}

TEST_F(CellTableTest, TransposingStopsOnAnInvalidGroupCount) {
    table.convertText("a\tb\tc");
    try {
        table.setCountText(CountField::GroupSize, "x");
    } catch (const EConvertError&) {
    }
    // The row count is raised from 1 to 3 first, and the labelling that belongs to it fails on the
    // group size. The column count and the cells come later and are never reached; finished, the
    // transposing would have put "b" at (1,2).
    EXPECT_THROW(table.transpose(), EConvertError);
    EXPECT_EQ(dataRows(), 3) << "the row count change was kept";
    EXPECT_EQ(dataCols(), 3) << "eSl was not reached";
    EXPECT_EQ(table.grid.cell(1, 2), "") << "the transposed cells were not copied back";
}

TEST_F(CellTableTest, LargeConversionKeepsEveryCell) {
    std::string text;
    const int lines = 30000;
    for (int r = 1; r <= lines; ++r) {
        const int fields = 1 + r % 4;
        for (int c = 1; c <= fields; ++c) {
            if (c > 1) {
                text += '\t';
            }
            if ((r + c) % 9 != 0) {
                text += std::to_string(r) + ":" + std::to_string(c);
            }
        }
        // Both kinds of break are mixed in one text. The last line ends with a break too, and it
        // must not add row 30001.
        text += r % 3 == 0 ? "\n" : "\r\n";
    }
    table.convertText(text);
    ASSERT_EQ(dataRows(), lines);
    ASSERT_EQ(dataCols(), 4);
    for (int r = 1; r <= lines; ++r) {
        const int fields = 1 + r % 4;
        for (int c = 1; c <= 4; ++c) {
            const std::string expected = c <= fields && (r + c) % 9 != 0
                                             ? std::to_string(r) + ":" + std::to_string(c)
                                             : std::string();
            ASSERT_EQ(table.grid.cell(c, r), expected) << "column " << c << " row " << r;
        }
    }
    // A smaller conversion afterwards blanks the visible cells it does not fill.
    table.convertText("a\r\nb\tc\td\te");
    EXPECT_EQ(row(1), (Strings{"a", "", "", ""}));
    EXPECT_EQ(row(2), (Strings{"b", "c", "d", "e"}));
    // Transposing raises the row count from 2 to 4, and rows 3 and 4 still hold hidden texts of
    // the large conversion. Those must be overwritten, with empty cells as well, or they would
    // show up here.
    table.transpose();
    EXPECT_EQ(column(1), (Strings{"a", "", "", ""}));
    EXPECT_EQ(column(2), (Strings{"b", "c", "d", "e"}));
}

// Every call of next gives the style of one more row and moves the counter on, so it is called
// once per row in order. With a group of 2 the rows 1 and 2 get style 1, rows 3 and 4 style 2, and
// row 5 style 1 again; sizes of zero and below act as 1.
TEST(RowStyleCounter, AlternatesByGroup) {
    struct Case {
        int group;
        std::vector<int> styles;
    };
    for (const Case& c : {Case{2, {1, 1, 2, 2, 1, 1}}, Case{1, {1, 2, 1, 2}}, Case{0, {1, 2, 1}},
                          Case{-3, {1, 2, 1}}, Case{3, {1, 1, 1, 2}}}) {
        RowStyleCounter counter(c.group);
        std::vector<int> got;
        for (std::size_t i = 0; i < c.styles.size(); ++i) {
            got.push_back(counter.next());
        }
        EXPECT_EQ(got, c.styles) << "group " << c.group;
    }
}

}  // namespace
}  // namespace kalupa
