// The main window's undo history: every command that changes the input or
// the document is one step, kept as the window's state before and after it.
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QUndoStack>

#include "app/lines_view.h"
#include "app/main_window.h"

using namespace kalupa;

namespace {

// Steps the history keeps; the oldest go first. Each keeps shared parts, so
// the memory they take is that of the distinct texts and tables among them.
constexpr int kUndoSteps = 100;

}  // namespace

void MainWindow::setUpUndoHistory() {
    history_ = new QUndoStack(this);
    history_->setUndoLimit(kUndoSteps);
    QAction* undoItem = findChild<QAction*>(QStringLiteral("mmUprZpet"));
    QAction* redoItem = findChild<QAction*>(QStringLiteral("mmUprZnovu"));
    undoItem->setEnabled(false);
    redoItem->setEnabled(false);
    connect(history_, &QUndoStack::canUndoChanged, undoItem, &QAction::setEnabled);
    connect(history_, &QUndoStack::canRedoChanged, redoItem, &QAction::setEnabled);
    // Typing changes the input: the next step takes it afresh.
    connect(form_.input->document(), &QTextDocument::contentsChanged, this, [this] {
        if (!restoring_) {
            current_.input.reset();
        }
    });
    // Ctrl+Z in the input undoes its typing while there is typing to undo;
    // after that, and after a command replaced the text, the window's history.
    form_.input->installEventFilter(this);
}

void MainWindow::runStep(const char* name, const std::function<void()>& command,
                         bool changesTables) {
    if (restoring_) {
        command();
        return;
    }
    WindowSnapshot before = snapshot();
    const auto push = [&] {
        if (changesTables) {
            current_.document.cells.reset();
            current_.document.columns.reset();
        }
        WindowSnapshot after = snapshot();
        if (after.input == before.input && after.document.settings == before.document.settings &&
            after.document.cells == before.document.cells &&
            after.document.columns == before.document.columns &&
            after.document.rememberedAlignment == before.document.rememberedAlignment &&
            after.document.importedAlignment == before.document.importedAlignment) {
            return;
        }
        history_->push(
            new UndoStep(QString::fromUtf8(name), std::move(before), std::move(after),
                         [this](const WindowSnapshot& state) { restoreSnapshot(state); }));
    };
    try {
        command();
    } catch (...) {
        push();
        throw;
    }
    push();
}

WindowSnapshot MainWindow::snapshot() {
    DocumentState& document = current_.document;
    if (!document.settings) {
        document.settings = std::make_shared<const Settings>(document_.settings());
    }
    if (!document.cells) {
        document.cells = std::make_shared<const CellTable>(document_.cells());
    }
    if (!document.columns) {
        document.columns = std::make_shared<const ColumnTable>(document_.columns());
    }
    document.rememberedAlignment = document_.rememberedAlignment();
    document.importedAlignment = document_.importedAlignment();
    if (!current_.input) {
        current_.input = inputForConversion();
    }
    return current_;
}

void MainWindow::restoreSnapshot(const WindowSnapshot& state) {
    restoring_ = true;
    // Only what differs is restored: undoing a paste over a large table
    // leaves the table as it stands.
    DocumentState changes = state.document;
    const bool tablesChange =
        changes.cells != current_.document.cells || changes.columns != current_.document.columns;
    if (changes.settings == current_.document.settings) {
        changes.settings.reset();
    }
    if (changes.cells == current_.document.cells) {
        changes.cells.reset();
    }
    if (changes.columns == current_.document.columns) {
        changes.columns.reset();
    }
    document_.restore(changes);
    const bool inputChanges = state.input != current_.input;
    if (inputChanges) {
        showInput(state.input);
    }
    current_ = state;
    restoring_ = false;
    syncCellsView();
    syncColumnsView();
    schedulePreview();
    // The page of what changed comes to the front.
    if (tablesChange && !inputChanges) {
        fitCellColumns();
        showPage(form_.cellsPage);
    } else if (inputChanges) {
        showPage(form_.inputPage);
    }
}

void MainWindow::undo() {
    history_->undo();
}

void MainWindow::redo() {
    history_->redo();
}
