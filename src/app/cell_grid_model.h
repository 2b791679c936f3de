#pragma once

#include <QAbstractTableModel>
#include <functional>

#include "cells/cell_grid.h"

namespace kalupa {

// A table model over a CellGrid: the grid's fixed header row and header column
// are the view's header sections (arrows and row labels, or titles and row
// numbers), and its data cells are the model's cells, editable in place. The
// grid belongs to the core; operations change it directly and then call sync().
class CellGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CellGridModel(CellGrid& grid, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Brings the model in line with the grid after an operation changed it:
    // rows and columns added or removed to match the counts, then every cell
    // and header reported changed (the view repaints only what it shows).
    void sync();

    // The tooltip of a column's header section, from its section number and
    // text; without one the header has no tooltip. Data cells show their whole
    // text as a tooltip.
    void setColumnToolTip(std::function<QString(int section, const QString& text)> toolTip) {
        columnToolTip_ = std::move(toolTip);
    }

    // An edit of a cell runs inside `wrapper`, which may record it; without
    // one it runs straight.
    using EditWrapper = std::function<void(const std::function<void()>& edit)>;
    void setEditWrapper(EditWrapper wrapper) { editWrapper_ = std::move(wrapper); }

    // Grid column and row of a model index, and back.
    static int gridColumn(const QModelIndex& index) { return index.column() + 1; }
    static int gridRow(const QModelIndex& index) { return index.row() + 1; }

private:
    CellGrid& grid_;
    int rows_;
    int cols_;
    std::function<QString(int, const QString&)> columnToolTip_;
    EditWrapper editWrapper_;
};

}  // namespace kalupa
