#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cells/alignment.h"
#include "cells/cell_grid.h"
#include "cells/cell_rows.h"
#include "cells/spreadsheet_cells.h"

namespace kalupa {

// The four counts above the cell grid.
enum class CountField { Rows, Columns, HeaderRows, GroupSize };

// What the cell table tells its view. Every call happens inside the operation
// that caused it, before that operation goes on.
class CellTableListener {
public:
    virtual ~CellTableListener() = default;
    // An operation (not the view) set the text of a count.
    virtual void countTextSet(CountField /*field*/, const std::string& /*text*/) {}
    // The alignment shown for the selected column changed; none when no
    // alignment is shown.
    virtual void alignmentShown(std::optional<Align> /*align*/) {}
    // A message of the program's own, shown modally.
    virtual void showMessage(const std::string& /*text*/) {}
};

// The table of cells: the grid with its four counts (rows, columns, header
// rows, group size) and their change operations, the alignment of each data
// column, the selection, and the grid commands.
//
// Setting a count's text to a different text runs its change operation once,
// before the setter returns; setting the same text runs nothing. A number text
// that is no whole number throws EConvertError from the operation that reads
// it, which stops there with what it did before kept.
class CellTable {
public:
    CellTable();

    void setListener(CellTableListener* listener) { listener_ = listener; }

    // Data rows and columns count from 1; row 0 holds the columns' arrows and
    // column 0 the rows' labels.
    CellGrid grid{2, 2};
    // Threads the conversion of a large text may use; the window keeps to its
    // own thread, the converter uses the machine's cores.
    int threads = 1;
    // One code per data column (Align): "L" left, "S" centre, "P" right.
    std::string columnAlignment = "L";
    // The data column last selected; -1 while none is.
    int selectedColumn = -1;

    const std::string& countText(CountField field) const;
    void setCountText(CountField field, std::string text);

    // Lines of `text` (cut at CR LF, CR or LF) split at tabs into the data
    // cells, the counts set to fit; with spreadsheet cells, quoted cells are
    // read whole (CellReading).
    void convertText(std::string text, const CellReading& reading = {});
    // The same for a text others hold too (the window's input): the cells
    // point into it, and it is never copied.
    void convertText(std::shared_ptr<const std::string> text, const CellReading& reading = {});

    // The text the data cells were last cut from at its tabs and line breaks,
    // with the grid's content right after the cut (CellGrid::changeId) and
    // the lines and fields it gave; no text once the cells came otherwise
    // (spreadsheet cells, a table from elsewhere). While the grid's content
    // is that one, each data row is the fields of its line.
    struct CutText {
        std::shared_ptr<const std::string> text;
        std::uint64_t changeId = 0;
        std::size_t lines = 0;
        std::size_t fields = 0;
    };
    const CutText& cutText() const { return cut_; }

    // The rows of a table read from elsewhere (an HTML page, a CSV file) as the
    // data cells, the counts set to fit as convertText sets them; shorter rows
    // end in empty cells.
    void setCells(CellRows rows);

    // The current cell, the data cell that has the focus; (0, 0) while the grid
    // has no data cell.
    int currentColumn() const { return currentCol_; }
    int currentRow() const { return currentRow_; }
    // The user made this data cell current: its column becomes the selected
    // one and its alignment is shown.
    void selectCell(int col, int row);

    // The alignment shown for the selected column, if any.
    std::optional<Align> shownAlignment() const { return shown_; }
    // The user chose an alignment: shown from now on, and given to the
    // selected column when it was not shown already.
    void chooseAlignment(Align align);
    // Gives the selected column `align`; without a selected column the user
    // is told to select one first.
    void alignSelectedColumn(Align align);
    // Gives data column `column` (from 1) `align`, its arrow included.
    void setAlignment(int column, Align align);

    void reverseRows();
    void reverseColumns();
    void transpose();

private:
    std::string& field(CountField f);
    void rowCountChanged();
    void columnCountChanged();
    void relabelRows();
    void setGridColCount(int count);
    void setGridRowCount(int count);
    void message(const std::string& text);
    void showAlignment(std::optional<Align> align);
    void convertSpreadsheetCells(std::shared_ptr<const std::string> text,
                                 const CellReading& reading);

    // The labellings the row labels come from, oldest first: each labels the
    // rows below its count, a later one the rows below its smaller count.
    struct LabelRun {
        int rows;
        int headerRows;
        int groupSize;
    };
    std::vector<LabelRun> labelRuns_;
    std::string rows_ = "1";
    std::string columns_ = "1";
    std::string headerRows_ = "1";
    std::string groupSize_ = "1";
    int currentCol_ = 1;
    int currentRow_ = 1;
    std::optional<Align> shown_;
    CutText cut_;
    CellTableListener* listener_ = nullptr;
};

// Told when an alignment is chosen before any column was selected.
inline constexpr std::string_view kMsgSelectColumnFirst =
    "Nejd\xF8\xEDv vyberte sloupec.";  // "Nejdřív vyberte sloupec."

// The largest table the text-to-cells conversion takes, in cells.
inline constexpr std::size_t kMaxConvertedCells = std::size_t{1} << 27;

}  // namespace kalupa
