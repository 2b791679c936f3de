#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cells/jcell_grid.h"
#include "cells/spreadsheet_cells.h"

namespace kalupa {

// The four count fields above the cell grid.
enum class CountField { eRa, eSl, eZahlavi, eSkupina };

// The count field of a control name ("eRa", ...), if it is one.
std::optional<CountField> CountFieldNamed(std::string_view name);

// What the Cells tab tells its view. Every call happens inside the operation
// that caused it, before that operation goes on.
class CellTableListener {
public:
    virtual ~CellTableListener() = default;
    // An operation (not the view) set the text of a count field.
    virtual void countTextSet(CountField /*field*/, const std::string& /*text*/) {}
    // An operation checked an alignment button (tag 1-3) or cleared all (0).
    virtual void alignmentButtonSet(int /*tag*/) {}
    // A message of the program's own, shown modally.
    virtual void showMessage(const std::string& /*text*/) {}
};

// The Cells tab without its widgets: the cell grid sgBunky, the scratch grid
// sgPomocny, the count fields with their change operations, the alignment
// codes, the selection and the alignment buttons, and the grid commands.
//
// Setting a count field's text to a different text runs its change operation
// once, before the setter returns; setting the same text runs nothing. A number
// text that is no whole number throws EConvertError from the operation that
// reads it, which stops there with what it did before kept.
class CellTable {
public:
    CellTable();

    void setListener(CellTableListener* listener) { listener_ = listener; }

    JCellGrid sgBunky{2, 2};
    JCellGrid sgPomocny;
    // Threads the conversion of a large text may use; the window keeps to its
    // own thread, the converter uses the machine's cores.
    int threads = 1;
    // One code per data column: "L" left, "S" centre, "P" right.
    std::string columnAlignment = "L";
    // The data column last selected; -1 while none is.
    int selectedColumn = -1;

    const std::string& text(CountField field) const;
    void setText(CountField field, std::string text);

    // Change operations, run by setText.
    void eRaChange();
    void eSlChange();
    void eZahlaviChange();
    void UpdateRowLabels();

    // "Konverze do buněk": lines of `text` (cut at CR LF, CR or LF) split at
    // tabs into the data cells; with spreadsheet cells, quoted cells are read
    // whole (CellReading).
    void meKonDoBunekClick(std::string text, const CellReading& reading = {});

    // The current cell, the data cell that has the focus; (0, 0) while the grid
    // has no data cell.
    int currentColumn() const { return currentCol_; }
    int currentRow() const { return currentRow_; }
    // The grid reports that the user made this data cell current.
    void sgBunkySelectCell(int col, int row);

    // The checked alignment button: 0 none, 1 rbL, 2 rbS, 3 rbP.
    int checkedAlignmentButton() const { return checkedButton_; }
    // Checks a button; its click operation runs when it was not checked.
    void checkAlignmentButton(int tag);
    void rbLClick(int tag);

    void mmBunRadkyClick();
    void mmBunSloupceClick();
    void mmBunSikmoClick();

private:
    std::string& field(CountField f);
    void setGridColCount(int count);
    void setGridRowCount(int count);
    void message(const std::string& text);
    void convertSpreadsheetCells(std::string text, const CellReading& reading);

    // The labellings the row labels come from, oldest first: each labels the
    // rows below its count, a later one the rows below its smaller count.
    struct LabelRun {
        int rows;
        int headerRows;
        int groupSize;
    };
    std::vector<LabelRun> labelRuns_;
    std::string eRa_ = "1";
    std::string eSl_ = "1";
    std::string eZahlavi_ = "1";
    std::string eSkupina_ = "1";
    int currentCol_ = 1;
    int currentRow_ = 1;
    int checkedButton_ = 0;
    CellTableListener* listener_ = nullptr;
};

// Message of rbLClick before any column was selected.
inline constexpr std::string_view kMsgSelectColumnFirst =
    "Nejd\xF8\xEDv mus\xED\x9A vybrat sloupec.";  // "Nejdřív musíš vybrat sloupec."

// The largest table the text-to-cells conversion takes, in cells.
inline constexpr std::size_t kMaxConvertedCells = std::size_t{1} << 27;

}  // namespace kalupa
