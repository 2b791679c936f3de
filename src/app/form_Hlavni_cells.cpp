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
#include "app/form_Hlavni.h"
#include "app/tool_tips.h"
#include "app/widget_param_target.h"
#include "commands/qt_text.h"
#include "params/table_options.h"
#include "ui_form_Hlavni.h"

using namespace kalupa;

namespace {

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
    // The vertical header stands in for the grid's fixed column 0, so its width is set by the
    // caller instead of following the row labels.
    rows->setFixedWidth(headerColumnWidth);
    view->setWordWrap(false);
    view->setCornerButtonEnabled(false);
    view->setTabKeyNavigation(true);
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
}

// Columns of the cell grid take the width of their widest text among the first
// rows, between the designed width and a cap; the user can still resize them.
constexpr int kCellColumnWidth = 60;
// The cap also bounds the measuring: a text is cut to 4 * 300 = 1200 bytes before its width is
// taken.
constexpr int kCellColumnCap = 300;
// With the column limit below, one fit measures at most 200 * 200 = 40,000 cells, however large
// the table is.
constexpr int kMeasuredRows = 200;
constexpr int kMeasuredColumns = 200;

// Sections count from 0 and the tip from 1: section 0 with "-->" gives "Sloupec 1 se zarovná
// vpravo". The arrow must match exactly; a title with other text gets no tip.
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

// Starts each column from its title in row 0 and widens it for the texts below. A widest text of
// 20 pixels still gives 60, one of 500 gives 300. Widths the user dragged are replaced for the
// measured columns; columns past the limit keep theirs.
void TformHlavni::fitCellColumns() {
    QTableView* view = ui->sgBunky;
    const QFontMetrics cellFont(view->font());
    const QFontMetrics headerFont(view->horizontalHeader()->font());
    // One space on either side plus 4 pixels: a space 4 pixels wide makes 12.
    const int padding = 2 * cellFont.horizontalAdvance(QLatin1Char(' ')) + 4;
    // The grid's counts include the fixed column and row 0, so 5 columns mean that 1 to 4 are
    // measured, and a grid with only the fixed column skips the loop.
    const int cols = std::min(cells_.sgBunky.ColCount() - 1, kMeasuredColumns);
    const int rows = std::min(cells_.sgBunky.RowCount() - 1, kMeasuredRows);
    for (int c = 1; c <= cols; ++c) {
        int width = headerFont.horizontalAdvance(toQString(cells_.sgBunky.Cells(c, 0))) + padding;
        // Once the cap is reached, further rows cannot change the clamped result.
        for (int r = 1; r <= rows && width < kCellColumnCap; ++r) {
            const std::string_view text = cells_.sgBunky.Cells(c, r);
            if (!text.empty()) {
                width = std::max(width, cellFont.horizontalAdvance(
                                            toQString(text.substr(0, 4 * kCellColumnCap))) +
                                            padding);
            }
        }
        // The view has no section for the fixed column, so grid column c is section c - 1.
        view->horizontalHeader()->resizeSection(
            c - 1, std::clamp(width, kCellColumnWidth, kCellColumnCap));
    }
}

// The order matters: setModel gives the view a new selection model, so the connection to
// currentChanged has to come after it.
void TformHlavni::setUpCellsTab() {
    cellsModel_ = new CellGridModel(cells_.sgBunky, this);
    cellsModel_->setColumnToolTip(arrowToolTip);
    ui->sgBunky->setModel(cellsModel_);
    setUpGridView(ui->sgBunky, 60);
    // A range of cells can be selected.
    ui->sgBunky->setSelectionMode(QAbstractItemView::ContiguousSelection);
    ui->sgBunky->setSelectionBehavior(QAbstractItemView::SelectItems);
    cellsViewport_ = ui->sgBunky->viewport();
    // A scroll area's mouse and paint events arrive at its viewport, not at the view itself, so
    // the filter is installed there.
    cellsViewport_->installEventFilter(this);
    syncCellsView();

    // A current cell chosen by the user is reported; one the window sets to
    // follow an operation is not (the core reported it already).
    connect(ui->sgBunky->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (syncingCurrentCell_ || !current.isValid()) {
                    return;
                }
                // For a click that moves the current cell, Qt emits currentChanged before pressed;
                // the flag keeps the pressed handler from reporting the same click twice.
                pressReported_ = true;
                sgBunkySelectCell(CellGridModel::gridColumn(current),
                                  CellGridModel::gridRow(current));
            });
    // A click on the cell that is already current is reported too.
    connect(ui->sgBunky, &QAbstractItemView::pressed, this, [this](const QModelIndex& index) {
        if (!pressReported_ && index.isValid() && index == ui->sgBunky->currentIndex()) {
            sgBunkySelectCell(CellGridModel::gridColumn(index), CellGridModel::gridRow(index));
        }
        // Cleared after each press, so a second click on the same cell, which changes no current
        // index, is reported from here.
        pressReported_ = false;
    });

    const std::array<std::pair<QAbstractButton*, int>, 3> buttons = {
        {{ui->rbL, 1}, {ui->rbS, 2}, {ui->rbP, 3}}};
    for (const auto& [button, tag] : buttons) {
        // The tag doubles as the group's button id, by which alignmentButtonSet finds the button
        // again. Tag 0 is left free there to mean that no button is checked.
        ui->bgZarovnat->setId(button, tag);
        // Before C++20 a lambda cannot capture a structured binding, hence the copy; the count
        // edits below do the same.
        const int buttonTag = tag;
        // A click emits clicked but setChecked does not, so a button set by alignmentButtonSet
        // does not start the operation again.
        connect(button, &QAbstractButton::clicked, this, [this, buttonTag] {
            // The click operation runs only when the button was not checked.
            guarded([this, buttonTag] { cells_.checkAlignmentButton(buttonTag); });
        });
    }

    const std::array<std::pair<QLineEdit*, CountField>, 4> counts = {{
        {ui->eRa, CountField::eRa},
        {ui->eSl, CountField::eSl},
        {ui->eZahlavi, CountField::eZahlavi},
        {ui->eSkupina, CountField::eSkupina},
    }};
    for (const auto& [edit, field] : counts) {
        QLineEdit* countEdit = edit;
        const CountField countField = field;
        // textEdited fires only for the user's typing. With textChanged, the setText in
        // countTextSet would feed the core's own values back into it.
        connect(edit, &QLineEdit::textEdited, this,
                [this, countEdit, countField] { userEditedCount(countField, countEdit); });
    }
}

void TformHlavni::setUpColumnsTab() {
    columnsModel_ = new CellGridModel(columns_.sgSloupce, this);
    // Section 0 is grid column 1; column 0 is shown by the vertical header.
    columnsModel_->setColumnToolTip(
        [](int section, const QString&) { return ColumnTableToolTip(section + 1); });
    ui->sgSloupce->setModel(columnsModel_);
    setUpGridView(ui->sgSloupce, ColumnTable::Widths()[0]);
    // The titles are longer than their designed widths: they wrap onto two lines.
    QHeaderView* titles = ui->sgSloupce->horizontalHeader();
    // TextWordWrap is a text flag, not an alignment flag, so it needs the explicit conversion to
    // be passed along with the alignment.
    titles->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    // Room for two lines and 8 pixels: a line spacing of 16 makes 40.
    titles->setFixedHeight(2 * QFontMetrics(titles->font()).lineSpacing() + 8);
    // The title of the row numbers stands in the corner.
    if (auto* corner = ui->sgSloupce->findChild<QAbstractButton*>()) {
        // QTableView has no accessor for its corner button, so it is looked up by type. The
        // pointer stays null if none is found, which syncColumnsView allows for.
        columnsCorner_ = corner;
        corner->installEventFilter(this);
    }
    connect(ui->ePocetSloupcu, &QLineEdit::textEdited, this, [this] {
        guarded([this] { columns_.setEPocetSloupcu(EditBytes(*ui->ePocetSloupcu)); });
    });
    syncColumnsView();
}

void TformHlavni::SetUpColumnTable() {
    columns_.SetUpColumnTable();
    // The view is synced before the widths are set, because header sections exist only for columns
    // the model reports.
    syncColumnsView();
    const auto& widths = ColumnTable::Widths();
    // The row numbers' column is as wide as designed, or as its title needs.
    const QFontMetrics titleFont(ui->sgSloupce->horizontalHeader()->font());
    // With a designed width of 60, a title 70 pixels wide gives 82.
    ui->sgSloupce->verticalHeader()->setFixedWidth(std::max(
        widths[0], titleFont.horizontalAdvance(toQString(columns_.sgSloupce.Cells(0, 0))) + 12));
    for (int c = 1; c < ColumnTable::kColumns; ++c) {
        ui->sgSloupce->horizontalHeader()->resizeSection(c - 1,
                                                         widths[static_cast<std::size_t>(c)]);
    }
}

// Moves the view to the core's state, never the other way. Before setUpCellsTab has made the model
// there is nothing to bring up to date.
void TformHlavni::syncCellsView() {
    if (cellsModel_ == nullptr) {
        return;
    }
    // Covers both the sync and the new current index, so that a currentChanged from either is not
    // reported back to the core.
    syncingCurrentCell_ = true;
    cellsModel_->sync();
    // The core counts the fixed row and column, the model does not: column 3, row 2 becomes
    // index(1, 2). A current cell in row or column 0 gives an invalid index and is passed over.
    const QModelIndex current =
        cellsModel_->index(cells_.currentRow() - 1, cells_.currentColumn() - 1);
    if (current.isValid() && ui->sgBunky->currentIndex() != current) {
        // NoUpdate moves the current cell without touching the range the user has selected.
        ui->sgBunky->selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    }
    syncingCurrentCell_ = false;
}

void TformHlavni::syncColumnsView() {
    if (columnsModel_ == nullptr) {
        return;
    }
    columnsModel_->sync();
    if (columnsCorner_ != nullptr) {
        // The corner is no part of the model, so the sync does not repaint it.
        columnsCorner_->update();
    }
}

void TformHlavni::userEditedCount(CountField field, QLineEdit* edit) {
    guarded([this, field, edit] { cells_.setText(field, EditBytes(*edit)); });
}

void TformHlavni::countTextSet(CountField field, const std::string& text) {
    QLineEdit* edit = nullptr;
    // Each CountField needs a case here, as edit is used below without a null check.
    switch (field) {
        case CountField::eRa:
            edit = ui->eRa;
            break;
        case CountField::eSl:
            edit = ui->eSl;
            break;
        case CountField::eZahlavi:
            edit = ui->eZahlavi;
            break;
        case CountField::eSkupina:
            edit = ui->eSkupina;
            break;
    }
    const QString shown = toQString(text);
    // The user's own edit already shows it; setting it again would move the caret.
    if (edit->text() != shown) {
        edit->setText(shown);
    }
}

void TformHlavni::alignmentButtonSet(int tag) {
    if (tag == 0) {
        // An exclusive group does not let its checked button be unchecked, so exclusivity is
        // lifted while all are cleared.
        ui->bgZarovnat->setExclusive(false);
        for (QAbstractButton* button : ui->bgZarovnat->buttons()) {
            button->setChecked(false);
        }
        ui->bgZarovnat->setExclusive(true);
        return;
    }
    ui->bgZarovnat->button(tag)->setChecked(true);
}

void TformHlavni::sgBunkySelectCell(int col, int row) {
    guarded([this, col, row] { cells_.sgBunkySelectCell(col, row); });
}

void TformHlavni::rbLClick(int tag) {
    guarded([this, tag] { cells_.rbLClick(tag); });
}

void TformHlavni::eRaChange() {
    guarded([this] { cells_.eRaChange(); });
}

void TformHlavni::eSlChange() {
    guarded([this] { cells_.eSlChange(); });
}

void TformHlavni::eZahlaviChange() {
    guarded([this] { cells_.eZahlaviChange(); });
}

void TformHlavni::ePocetSloupcuChange() {
    guarded([this] { columns_.ePocetSloupcuChange(); });
}

void TformHlavni::mmBunRadkyClick() {
    const BusyCursor busy;
    guarded([this] { cells_.mmBunRadkyClick(); });
}

void TformHlavni::mmBunSloupceClick() {
    const BusyCursor busy;
    guarded([this] { cells_.mmBunSloupceClick(); });
}

void TformHlavni::mmBunSikmoClick() {
    const BusyCursor busy;
    guarded([this] { cells_.mmBunSikmoClick(); });
    // guarded has already synced the view, so the columns measured have their sections. Its result
    // is not looked at: the fit also runs after a failed command.
    fitCellColumns();
}

// Both callers, meKonDoBunekClick and doAll, wrap this in guarded: a conversion that throws leaves
// the widths and the front tab as they were.
void TformHlavni::convertToCells() {
    cells_.meKonDoBunekClick(inputForConversion(), TableOptionsFrom(ownSettings_).reading);
    // guarded syncs only after this method ends, but the fit needs the new columns' sections now.
    syncCellsView();
    fitCellColumns();
    showPage(ui->tsBunky);
}

void TformHlavni::meKonDoBunekClick() {
    const BusyCursor busy;
    guarded([this] { convertToCells(); });
}
