// The live preview beside "Výstup - table": the markup of the document as it
// stands, in the preview page's texts and the user's own style sheet,
// rendered by a browser engine that starts when the preview is first shown.
#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "app/lines_view.h"
#include "app/live_preview.h"
#include "app/main_window.h"
#include "files/preview_page.h"
#include "html/generator.h"
#include "html/generator_input.h"
#include "platform/ascii.h"
#include "qt_text/qt_text.h"

using namespace kalupa;

namespace {

// A moment after the last change: a burst of typing renders once, and the
// page is seen within 0.2 s of the change.
constexpr int kPreviewDelayMs = 60;

// The smallest the tabs' area may be before it scrolls: at twice the scale,
// a window this size with its menu fits a 1280 x 720 screen.
constexpr QSize kScrolledMinimum(240, 160);

// The narrowest preview that shows a table's columns.
constexpr int kPreviewMinWidth = 320;

// Rows the preview renders of a larger table.
constexpr int kPreviewRows = 10000;

// The page with a link to the user's style sheet last in its head, so that
// it wins over the page's own style as on the user's site; at the start when
// the page has no head.
std::string withStyleSheet(std::string page, const std::string& styleSheetUrl) {
    if (styleSheetUrl.empty()) {
        return page;
    }
    const std::string link = "<link rel=\"stylesheet\" href=\"" + styleSheetUrl + "\">\r\n";
    std::string lower = page;
    for (char& c : lower) {
        c = AsciiLower(c);
    }
    const std::size_t head = lower.find("</head");
    page.insert(head == std::string::npos ? 0 : head, link);
    return page;
}

// Lowers the grid's rows to a count for the life of the guard and gives the
// count back after: hidden rows keep their texts.
class RowLimit {
public:
    RowLimit(CellGrid& grid, int rows) : grid_(grid), rows_(grid.rowCount()) {
        grid_.setRowCount(std::min(rows_, rows));
    }
    ~RowLimit() { grid_.setRowCount(rows_); }
    RowLimit(const RowLimit&) = delete;
    RowLimit& operator=(const RowLimit&) = delete;

private:
    CellGrid& grid_;
    int rows_;
};

}  // namespace

void MainWindow::setUpLivePreview() {
    // The tabs and the preview side by side, the preview hidden until the
    // user shows it: the table is seen whichever tab its options are on.
    QLayout* layout = form_.tabs->parentWidget()->layout();
    auto* splitter = new QSplitter(Qt::Horizontal, form_.tabs->parentWidget());
    splitter->setObjectName(QStringLiteral("splNahled"));
    splitter->setChildrenCollapsible(false);
    delete layout->replaceWidget(form_.tabs, splitter);
    // The tabs scroll when the window is smaller than they need, so that a
    // window at twice the scale still fits a small screen; larger, they
    // fill it.
    auto* scroll = new QScrollArea(splitter);
    scroll->setObjectName(QStringLiteral("saKarty"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(form_.tabs);
    scroll->setMinimumSize(kScrolledMinimum);
    splitter->addWidget(scroll);
    livePreview_ = new LivePreview(splitter);
    livePreview_->setObjectName(QStringLiteral("pnNahled"));
    livePreview_->hide();
    splitter->addWidget(livePreview_);
    previewToggle_ = findChild<QAction*>(QStringLiteral("mmSouNahled"));
    previewToggle_->setCheckable(true);
    previewToggle_->setToolTip(QString::fromUtf8(
        "Vedle karet ukáže tabulku, jak ji vykreslí prohlížeč, se stylem stránky pro Test a s "
        "vlastním stylem z „Možnosti tabulky“; mění se s každou změnou buněk a nastavení. Nic "
        "nenačítá ze sítě a nespouští žádný skript."));
    previewTimer_ = new QTimer(this);
    previewTimer_->setSingleShot(true);
    previewTimer_->setInterval(kPreviewDelayMs);
    connect(previewTimer_, &QTimer::timeout, this, &MainWindow::refreshPreview);
    styleWatcher_ = new QFileSystemWatcher(this);
    connect(styleWatcher_, &QFileSystemWatcher::fileChanged, this, [this] {
        // An editor that saves by replacing the file ends the watch.
        watchPreviewStyleSheet();
        schedulePreview();
    });
    connect(styleWatcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
        watchPreviewStyleSheet();
        schedulePreview();
    });
}

void MainWindow::toggleLivePreview() {
    showLivePreview(previewToggle_->isChecked());
}

void MainWindow::showLivePreview(bool shown) {
    previewToggle_->setChecked(shown);
    if (shown == !livePreview_->isHidden()) {
        return;
    }
    auto* splitter = static_cast<QSplitter*>(livePreview_->parentWidget());
    if (shown) {
        // The window grows by the preview's width where the screen has room
        // (the tabs keep theirs), else the preview takes what the tabs spare.
        const int tabs = splitter->widget(0)->width();
        const int wanted = std::max(kPreviewMinWidth, tabs * 2 / 3);
        livePreview_->show();
        if (!isMaximized() && !isFullScreen() && screen() != nullptr) {
            const QRect area = screen()->availableGeometry();
            const int room = area.right() - frameGeometry().right();
            const int grow = std::clamp(room, 0, wanted + splitter->handleWidth());
            resize(width() + grow, height());
        }
        splitter->setSizes({tabs, wanted});
        refreshPreview();
    } else {
        const int tabs = splitter->widget(0)->width();
        livePreview_->hide();
        // The window gives back the preview's width, the tabs as they were.
        if (!isMaximized() && !isFullScreen()) {
            resize(std::max(tabs, minimumSizeHint().width()), height());
        }
    }
}

void MainWindow::schedulePreview() {
    if (livePreview_ != nullptr && !livePreview_->isHidden()) {
        previewTimer_->start();
    }
}

void MainWindow::watchPreviewStyleSheet() {
    if (!styleWatcher_->files().isEmpty()) {
        styleWatcher_->removePaths(styleWatcher_->files());
    }
    if (!styleWatcher_->directories().isEmpty()) {
        styleWatcher_->removePaths(styleWatcher_->directories());
    }
    const std::string& path = document_.settings().previewStyleSheet;
    if (path.empty()) {
        return;
    }
    const QString file = toQString(path);
    if (QFile::exists(file)) {
        styleWatcher_->addPath(file);
    }
    // The folder too: a file saved anew, or made only now, is seen there.
    const QString dir = QFileInfo(file).absolutePath();
    if (QFileInfo(dir).isDir()) {
        styleWatcher_->addPath(dir);
    }
}

void MainWindow::refreshPreview() {
    previewTimer_->stop();
    if (livePreview_->isHidden()) {
        return;
    }
    const Settings& settings = document_.settings();
    std::string markup;
    QString note;
    const int rows = document_.rowCount();
    try {
        // The generator's write-backs are the conversion's to make, not the
        // preview's: the document stays as it is.
        const RowLimit limit(document_.cells().grid, kPreviewRows + 1);
        const GeneratorResult result = GenerateTable(MakeGeneratorInput(document_), markup);
        if (result.error) {
            note = toQString(*result.error);
        }
    } catch (const std::exception& error) {
        markup.clear();
        note = toDisplayQString(UserMessage(error));
    }
    if (note.isEmpty() && rows > kPreviewRows) {
        note = QString::fromUtf8("Náhled ukazuje prvních %L1 řádků z %L2.")
                   .arg(kPreviewRows)
                   .arg(rows);
    }
    std::string styleUrl;
    if (!settings.previewStyleSheet.empty()) {
        styleUrl =
            QUrl::fromLocalFile(QFileInfo(toQString(settings.previewStyleSheet)).absoluteFilePath())
                .toEncoded()
                .toStdString();
    }
    const std::string page =
        withStyleSheet(PreviewPageBytes(settings.previewBefore, markup, settings.previewAfter,
                                        settings.fileEncoding),
                       styleUrl);
    livePreview_->setPage(QByteArray::fromStdString(page), note);
}
