/*
 * Presents the cell grid to a Qt view as an editable table. The grid's row 0 and column 0 supply
 * the header texts and are left out of the counts. The size is kept in rows_ and cols_, so after
 * the grid changes size, sync must run to bring them and the views up to date.
 */
#include "app/cell_grid_model.h"

#include "qt_text/qt_text.h"

namespace kalupa {

CellGridModel::CellGridModel(CellGrid& grid, QObject* parent)
    : QAbstractTableModel(parent),
      grid_(grid),
      rows_(grid.rowCount() - 1),
      cols_(grid.columnCount() - 1) {}

int CellGridModel::rowCount(const QModelIndex& parent) const {
    // A cell has no children in a table, so a valid parent has no rows.
    return parent.isValid() ? 0 : rows_;
}

int CellGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : cols_;
}

QVariant CellGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    if (role == Qt::ToolTipRole) {
        // The whole text of a cell too wide for its column; a very long one
        // up to a screenful.
        constexpr std::size_t kLongest = 2000;
        const std::string_view text = grid_.cell(gridColumn(index), gridRow(index));
        if (text.empty()) {
            return {};
        }
        // Text of exactly 2000 bytes shows whole; from 2001 on, the first 2000 are followed by an
        // ellipsis.
        if (text.size() > kLongest) {
            return toEditableQString(text.substr(0, kLongest)) + QChar(0x2026);
        }
        return toEditableQString(text);
    }
    if (role != Qt::DisplayRole && role != Qt::EditRole) {
        return {};
    }
    // Characters beyond Windows-1250 show as themselves; an edit gives the
    // same bytes back (fromQString).
    QString text = toEditableQString(grid_.cell(gridColumn(index), gridRow(index)));
    if (role == Qt::DisplayRole) {
        // A line break inside a cell (read so while escaping) shows as a mark
        // on the cell's one line, not as a cut-off second line.
        text.replace(QLatin1Char('\n'), QChar(0x21B5));
    }
    return text;
}

bool CellGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole) {
        return false;
    }
    const std::string text = fromQString(value.toString());
    // An edit that leaves the text as it was counts as done, but neither calls editWrapper_ nor
    // tells the views.
    if (grid_.cell(gridColumn(index), gridRow(index)) == text) {
        return true;
    }
    // The lambda holds references to locals, so editWrapper_ has to run it before returning and
    // must not keep it for later.
    const auto edit = [&] { grid_.setCell(gridColumn(index), gridRow(index), text); };
    if (editWrapper_) {
        editWrapper_(edit);
    } else {
        edit();
    }
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

QVariant CellGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Without columnToolTip_ the request falls through to the role check below and gets an empty
    // value, so no tip shows.
    if (role == Qt::ToolTipRole && orientation == Qt::Horizontal && columnToolTip_) {
        const QString tip = columnToolTip_(section, toQString(grid_.cell(section + 1, 0)));
        return tip.isEmpty() ? QVariant() : QVariant(tip);
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    if (orientation == Qt::Horizontal) {
        return toQString(grid_.cell(section + 1, 0));
    }
    return toQString(grid_.cell(0, section + 1));
}

Qt::ItemFlags CellGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

// Compares the grid's present size with the one last announced and reports the difference at the
// end. From 10 rows to 7, rows 7 to 9 are removed; from 7 to 10, the same rows are inserted. The
// counts change only between the begin and end calls, as Qt requires.
void CellGridModel::sync() {
    const int rows = grid_.rowCount() - 1;
    const int cols = grid_.columnCount() - 1;
    if (rows < rows_) {
        beginRemoveRows({}, rows, rows_ - 1);
        rows_ = rows;
        endRemoveRows();
    } else if (rows > rows_) {
        beginInsertRows({}, rows_, rows - 1);
        rows_ = rows;
        endInsertRows();
    }
    if (cols < cols_) {
        beginRemoveColumns({}, cols, cols_ - 1);
        cols_ = cols;
        endRemoveColumns();
    } else if (cols > cols_) {
        beginInsertColumns({}, cols_, cols - 1);
        cols_ = cols;
        endInsertColumns();
    }
    // Where the cells really changed is not known here, so all of them are announced. An empty
    // table has no corner cells to name and is skipped.
    if (rows_ > 0 && cols_ > 0) {
        emit dataChanged(index(0, 0), index(rows_ - 1, cols_ - 1), {Qt::DisplayRole, Qt::EditRole});
    }
    if (cols_ > 0) {
        emit headerDataChanged(Qt::Horizontal, 0, cols_ - 1);
    }
    if (rows_ > 0) {
        emit headerDataChanged(Qt::Vertical, 0, rows_ - 1);
    }
}

}  // namespace kalupa
