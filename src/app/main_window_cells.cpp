// The Cells and Columns tabs of the main window: the grid views over the
// core's grids, the count fields, the selection and the alignment buttons, and
// the commands of the Cells menu.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTableView>

#include "app/busy_cursor.h"
#include "app/cell_grid_model.h"
#include "app/main_window.h"
#include "app/tool_tips.h"
#include "qt_text/qt_text.h"

using namespace kalupa;

namespace {

// The id of an alignment's button in its group: one for each alignment
// (IndexOf gives a number column the right alignment's texts).
int alignmentButtonId(Align align) {
    return align == Align::Number ? 3 : IndexOf(align);
}

// Widths of the column table's nine columns, in pixels: at the window's
// starting size all of them, "Kon. (VM)" included, show without scrolling.
constexpr std::array<int, ColumnTable::kColumns> kColumnTableWidths = {40, 80, 80, 80, 80,
                                                                       80, 80, 80, 55};

// Fixed section sizes keep a table of a million rows cheap: no section is
// measured against its contents.
void setUpGridView(QTableView* view, int headerColumnWidth) {
    QHeaderView* columns = view->horizontalHeader();
    columns->setDefaultSectionSize(60);
    columns->setMinimumSectionSize(8);
    columns->setSectionResizeMode(QHeaderView::Interactive);
    columns->setSectionsClickable(false);
    columns->setHighlightSections(false);
    QHeaderView* rows = view->verticalHeader();
    rows->setDefaultSectionSize(20);
    rows->setMinimumSectionSize(8);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setSectionsClickable(false);
    rows->setHighlightSections(false);
    rows->setFixedWidth(headerColumnWidth);
    view->setWordWrap(false);
    view->setCornerButtonEnabled(false);
    view->setTabKeyNavigation(true);
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
}

// Columns of the cell grid take the width of their widest text among the first
// rows, between the starting width and a cap; the user can still resize them.
constexpr int kCellColumnWidth = 60;
constexpr int kCellColumnCap = 300;
constexpr int kMeasuredRows = 200;
constexpr int kMeasuredColumns = 200;
// The bytes of a cell measured: more than the widest capped column shows.
constexpr std::size_t kMeasuredBytes = std::size_t{4} * kCellColumnCap;

QString arrowToolTip(int section, const QString& arrow) {
    const char* where = arrow == QStringLiteral("-->")      ? "vpravo"
                        : arrow == QStringLiteral("--><--") ? "na střed"
                        : arrow == QStringLiteral("<--")    ? "vlevo"
                                                            : nullptr;
    if (where == nullptr) {
        return {};
    }
    return QString::fromUtf8("Sloupec %1 se zarovná %2")
        .arg(section + 1)
        .arg(QString::fromUtf8(where));
}

}  // namespace

void MainWindow::fitCellColumns() {
    QTableView* view = form_.cellGrid;
    const QFontMetrics cellFont(view->font());
    const QFontMetrics headerFont(view->horizontalHeader()->font());
    const int padding = 2 * cellFont.horizontalAdvance(QLatin1Char(' ')) + 4;
    const int cols = std::min(document_.cells().grid.columnCount() - 1, kMeasuredColumns);
    const int rows = std::min(document_.cells().grid.rowCount() - 1, kMeasuredRows);
    for (int c = 1; c <= cols; ++c) {
        int width =
            headerFont.horizontalAdvance(toQString(document_.cells().grid.cell(c, 0))) + padding;
        for (int r = 1; r <= rows && width < kCellColumnCap; ++r) {
            const std::string_view text = document_.cells().grid.cell(c, r);
            if (!text.empty()) {
                width = std::max(
                    width, cellFont.horizontalAdvance(toQString(text.substr(0, kMeasuredBytes))) +
                               padding);
            }
        }
        view->horizontalHeader()->resizeSection(
            c - 1, std::clamp(width, kCellColumnWidth, kCellColumnCap));
    }
}

void MainWindow::setUpCellsTab() {
    cellsModel_ = new CellGridModel(document_.cells().grid, this);
    cellsModel_->setColumnToolTip(arrowToolTip);
    // An edit of a cell is a step of the undo history.
    cellsModel_->setEditWrapper([this](const std::function<void()>& edit) {
        guarded([this, &edit] { runStep("Úprava buňky", edit); });
    });
    form_.cellGrid->setModel(cellsModel_);
    setUpGridView(form_.cellGrid, 60);
    // A range of cells can be selected.
    form_.cellGrid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    form_.cellGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
    cellsViewport_ = form_.cellGrid->viewport();
    cellsViewport_->installEventFilter(this);
    syncCellsView();

    // A current cell chosen by the user is reported; one the window sets to
    // follow an operation is not (the core reported it already).
    connect(form_.cellGrid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (syncingCurrentCell_ || !current.isValid()) {
                    return;
                }
                pressReported_ = true;
                selectCell(CellGridModel::gridColumn(current), CellGridModel::gridRow(current));
            });
    // A click on the cell that is already current is reported too.
    connect(form_.cellGrid, &QAbstractItemView::pressed, this, [this](const QModelIndex& index) {
        if (!pressReported_ && index.isValid() && index == form_.cellGrid->currentIndex()) {
            selectCell(CellGridModel::gridColumn(index), CellGridModel::gridRow(index));
        }
        pressReported_ = false;
    });

    const std::array<std::pair<QAbstractButton*, Align>, 4> buttons = {
        {{form_.alignLeft, Align::Left},
         {form_.alignCentre, Align::Centre},
         {form_.alignRight, Align::Right},
         {form_.alignNumber, Align::Number}}};
    for (const auto& [button, align] : buttons) {
        form_.alignmentButtons->setId(button, alignmentButtonId(align));
        button->setToolTip(AlignmentButtonToolTip(align));
        const Align chosen = align;
        connect(button, &QAbstractButton::clicked, this,
                [this, chosen] { chooseAlignment(chosen); });
    }
}

void MainWindow::setUpColumnsTab() {
    columnsModel_ = new CellGridModel(document_.columns().grid, this);
    columnsModel_->setColumnToolTip(
        [](int section, const QString&) { return ColumnTableToolTip(section + 1); });
    columnsModel_->setEditWrapper([this](const std::function<void()>& edit) {
        guarded([this, &edit] { runStep("Úprava tabulky sloupců", edit); });
    });
    form_.columnTable->setModel(columnsModel_);
    setUpGridView(form_.columnTable, kColumnTableWidths[0]);
    // The titles are longer than their columns are wide: they wrap onto two lines.
    QHeaderView* titles = form_.columnTable->horizontalHeader();
    titles->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    titles->setFixedHeight(2 * QFontMetrics(titles->font()).lineSpacing() + 8);
    // The title of the row numbers stands in the corner.
    if (auto* corner = form_.columnTable->findChild<QAbstractButton*>()) {
        columnsCorner_ = corner;
        corner->installEventFilter(this);
    }
    syncColumnsView();
}

void MainWindow::writeColumnTitles() {
    document_.columns().writeTitles();
    syncColumnsView();
    // The row numbers' column is as wide as it starts, or as its title needs.
    const QFontMetrics titleFont(form_.columnTable->horizontalHeader()->font());
    form_.columnTable->verticalHeader()->setFixedWidth(
        std::max(kColumnTableWidths[0],
                 titleFont.horizontalAdvance(toQString(document_.columns().grid.cell(0, 0))) + 12));
    for (int c = 1; c < ColumnTable::kColumns; ++c) {
        form_.columnTable->horizontalHeader()->resizeSection(
            c - 1, kColumnTableWidths[static_cast<std::size_t>(c)]);
    }
}

void MainWindow::syncCellsView() {
    if (cellsModel_ == nullptr) {
        return;
    }
    syncingCurrentCell_ = true;
    cellsModel_->sync();
    const QModelIndex current = cellsModel_->index(document_.cells().currentRow() - 1,
                                                   document_.cells().currentColumn() - 1);
    if (current.isValid() && form_.cellGrid->currentIndex() != current) {
        form_.cellGrid->selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    }
    syncingCurrentCell_ = false;
}

void MainWindow::syncColumnsView() {
    if (columnsModel_ == nullptr) {
        return;
    }
    columnsModel_->sync();
    if (columnsCorner_ != nullptr) {
        columnsCorner_->update();
    }
}

void MainWindow::alignmentShown(std::optional<Align> align) {
    if (!align) {
        form_.alignmentButtons->setExclusive(false);
        for (QAbstractButton* button : form_.alignmentButtons->buttons()) {
            button->setChecked(false);
        }
        form_.alignmentButtons->setExclusive(true);
        return;
    }
    form_.alignmentButtons->button(alignmentButtonId(*align))->setChecked(true);
}

void MainWindow::selectCell(int col, int row) {
    guarded([this, col, row] { document_.selectCell(col, row); });
}

void MainWindow::chooseAlignment(Align align) {
    guarded([this, align] {
        const CellTable& cells = document_.cells();
        const bool changes =
            cells.shownAlignment() != align && cells.selectedColumn >= 1 &&
            static_cast<std::size_t>(cells.selectedColumn) <= cells.columnAlignment.size();
        if (!changes) {
            document_.chooseAlignment(align);
            return;
        }
        runStep("Zarovnání", [this, align] { document_.chooseAlignment(align); });
    });
}

void MainWindow::reverseRows() {
    const BusyCursor busy;
    guarded([this] { runStep("Převrátit řádky", [this] { document_.reverseRows(); }); });
}

void MainWindow::reverseColumns() {
    const BusyCursor busy;
    guarded([this] { runStep("Převrátit sloupce", [this] { document_.reverseColumns(); }); });
}

void MainWindow::transpose() {
    const BusyCursor busy;
    guarded([this] { runStep("Převrátit šikmo", [this] { document_.transpose(); }); });
    fitCellColumns();
}

void MainWindow::convertInputToCells() {
    document_.convertText(inputForConversion());
    syncCellsView();
    fitCellColumns();
    showPage(form_.cellsPage);
}

void MainWindow::convertToCells() {
    const BusyCursor busy;
    guarded([this] { runStep("Konverze do buněk", [this] { convertInputToCells(); }); });
}
