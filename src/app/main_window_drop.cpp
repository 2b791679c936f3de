// Files dropped from a file manager onto the main window.
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QPlainTextEdit>

#include "app/dropped_file.h"
#include "app/file_dialog.h"
#include "app/lines_view.h"
#include "app/main_window.h"

using namespace kalupa;

// Settles drags over the window in one filter: true means the event is dealt with, false lets the
// overrides pass it on to QMainWindow. A file is accepted on enter and move, but opened only on
// the drop, as one undo step.
bool MainWindow::dragFiltered(QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) {
        return false;
    }
    // Qt derives the enter and move events from QDropEvent, so the cast holds for each type let
    // through above.
    auto* drag = static_cast<QDropEvent*>(event);
    const Drop drop = ClassifyDrop(*drag->mimeData());
    if (drop.kind == DropKind::Text) {
        return false;
    }
    if (drop.kind == DropKind::OtherFile) {
        // Neither its address as text nor an attempt to read it as a table.
        drag->ignore();
        return true;
    }
    // Copy, even if the source proposes a move, after which it could delete the user's file.
    drag->setDropAction(Qt::CopyAction);
    drag->accept();
    if (type == QEvent::Drop) {
        openGivenFile(drop.path);
    }
    return true;
}

void MainWindow::openGivenFile(const QString& path) {
    guarded([&] {
        // The last false keeps the cached cell and column snapshots, so no table is copied again
        // after the command.
        runStep(
            "Otevřít", [&] { openInput(QFile::encodeName(path).toStdString(), false); }, false);
    });
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (!dragFiltered(event)) {
        QMainWindow::dragEnterEvent(event);
    }
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
    if (!dragFiltered(event)) {
        QMainWindow::dragMoveEvent(event);
    }
}

void MainWindow::dropEvent(QDropEvent* event) {
    if (!dragFiltered(event)) {
        QMainWindow::dropEvent(event);
    }
}
