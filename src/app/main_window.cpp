#include "app/main_window.h"

#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyleOptionHeader>
#include <QTabBar>
#include <QTextDocument>
#include <QTimer>
#include <array>
#include <cstdio>
#include <map>
#include <vector>

#include "app/action_table.h"
#include "app/cell_grid_model.h"
#include "app/clipboard_keeping.h"
#include "app/lines_view.h"
#include "app/message_box.h"
#include "app/quit_signals.h"
#include "app/settings_binding.h"
#include "app/terminal_message.h"
#include "app/tool_tips.h"
#include "app/worker_threads.h"
#include "clipboard/system_clipboard.h"
#include "html/block_markup.h"
#include "platform/error.h"
#include "qt_text/qt_text.h"
#include "state/command_line.h"
#include "state/product.h"
#include "ui_main_window.h"

using namespace kalupa;

namespace {

// The corner of the column table shows the title of the row numbers.
void paintHeaderCorner(QWidget* corner, const QString& title) {
    QPainter painter(corner);
    QStyleOptionHeader option;
    option.initFrom(corner);
    // The corner button is disabled; its title reads like the other titles.
    option.palette.setCurrentColorGroup(QPalette::Active);
    option.rect = corner->rect();
    option.text = title;
    option.position = QStyleOptionHeader::OnlyOneSection;
    option.state |= QStyle::State_Enabled | QStyle::State_Raised;
    corner->style()->drawControl(QStyle::CE_Header, &option, &painter, corner);
}

}  // namespace

QString MainWindow::startCaption() {
    return QString::fromUtf8(kProductName) + QStringLiteral(" (") +
           QString::fromUtf8(kContactEmail) + QStringLiteral(")");
}

MainWindow::MainWindow(const QString& settingsDir, const QStringList& arguments, QWidget* parent)
    : QMainWindow(parent),
      ui(std::make_unique<Ui::MainWindow>()),
      settingsDir_(settingsDir),
      arguments_(arguments) {
    ui->setupUi(this);
    form_ = FormParts(*ui);
    // A large text is cut into cells on several threads.
    document_.cells().threads = kalupa::WindowWorkerThreads();
    setWindowTitle(startCaption());
    buildMenus();
    setUpInput();
    setUpCellsTab();
    setUpColumnsTab();
    binding_ = new SettingsBinding(
        *this, document_, {SettingPlace::MainForm, SettingPlace::FileMenu},
        [this](const std::function<void()>& edit) { guarded(edit); }, this);
    setUpCountFields();
    setUpUndoHistory();
    setUpLivePreview();
    document_.setListener(this);
    connect(form_.tabs, &QTabWidget::currentChanged, this, [this] {
        if (!commandChangesPage_) {
            tabChanged();
        }
    });
    form_.tabs->installEventFilter(this);
    // A file dropped anywhere on the window opens.
    setAcceptDrops(true);
    form_.input->viewport()->installEventFilter(this);
    inputView_->setAcceptDrops(true);
    inputView_->installEventFilter(this);
    start();
}

MainWindow::~MainWindow() {
    destroying_ = true;
    // The views and models go before the grids they show, which the document
    // holds.
    document_.setListener(nullptr);
    form_.cellGrid->setModel(nullptr);
    form_.columnTable->setModel(nullptr);
    delete cellsModel_;
    delete columnsModel_;
    delete centralWidget();
}

void MainWindow::buildMenus() {
    std::map<MenuPlace, QMenu*> menus;
    std::map<MenuPlace, QActionGroup*> groups;
    for (const MenuItem& item : MainMenuItems()) {
        const QString name = QString::fromLatin1(item.name);
        if (item.caption == nullptr) {
            QAction* separator = menus.at(item.place)->addSeparator();
            separator->setObjectName(name);
            continue;
        }
        const QString caption = QString::fromUtf8(item.caption);
        if (item.opens != MenuPlace::MenuBar) {
            auto* menu = new QMenu(caption, this);
            menu->setObjectName(name);
            menu->menuAction()->setObjectName(name + QStringLiteral("Action"));
            menuBar()->addMenu(menu);
            menus[item.opens] = menu;
            continue;
        }
        auto* action = new QAction(caption, this);
        action->setObjectName(name);
        if (item.key.key() != Qt::Key_unknown) {
            action->setShortcut(QKeySequence(item.key));
            // The shortcut acts wherever the focus is in the window.
            action->setShortcutContext(Qt::WindowShortcut);
        }
        if (item.checkable) {
            action->setCheckable(true);
            QActionGroup*& group = groups[item.place];
            if (group == nullptr) {
                group = new QActionGroup(this);
            }
            group->addAction(action);
        }
        if (item.slot != nullptr) {
            connect(action, &QAction::triggered, this, item.slot);
        }
        addAction(action);
        if (item.place == MenuPlace::MenuBar) {
            menuBar()->addAction(action);
        } else {
            menus.at(item.place)->addAction(action);
        }
    }
    // The recent files stand under the open commands.
    recentMenu_ = new QMenu(QString::fromUtf8("N&edávné soubory"), this);
    recentMenu_->setObjectName(QStringLiteral("mmSouNedavne"));
    menus.at(MenuPlace::Soubor)
        ->insertMenu(findChild<QAction*>(QStringLiteral("mmSouUlozitJako")), recentMenu_);
    recentMenu_->menuAction()->setEnabled(false);
    cellsMenu_ = menus.at(MenuPlace::Bunky);
    cellsMenu_->menuAction()->setEnabled(false);
    addKeyboardNavigation();
}

void MainWindow::addKeyboardNavigation() {
    // Keys that act wherever the focus is: F10 opens the first menu, as in
    // other desktop programs; Ctrl+Tab and Ctrl+Page Down go to the next tab,
    // Ctrl+Shift+Tab and Ctrl+Page Up to the one before, round the ends,
    // also from a view or a grid that would take the keys for itself.
    const auto add = [this](const char* name, std::initializer_list<QKeySequence> keys,
                            const std::function<void()>& act) {
        auto* action = new QAction(this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcuts(QList<QKeySequence>(keys));
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, act);
        addAction(action);
    };
    add("openMenuBar", {QKeySequence(Qt::Key_F10)},
        [this] { menuBar()->setActiveAction(menuBar()->actions().first()); });
    add("nextTab",
        {QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)},
        [this] { stepTab(1); });
    add("previousTab",
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
        [this] { stepTab(-1); });
}

void MainWindow::stepTab(int step) {
    const int count = form_.tabs->count();
    // As a click on the tab: the Cells menu follows.
    form_.tabs->setCurrentIndex((form_.tabs->currentIndex() + step + count) % count);
}

void MainWindow::setUpInput() {
    // The Tab key types a tab character into the input and the preview texts.
    for (QPlainTextEdit* memo : form_.previewTextsPage->findChildren<QPlainTextEdit*>()) {
        memo->setTabChangesFocus(false);
    }
    form_.input->setTabChangesFocus(false);
    // A large input is shown by a view that draws only the lines in sight and
    // keeps the bytes; it hands over to the input's text edit when the user
    // edits.
    inputView_ = new LinesView(form_.inputPage);
    inputView_->setObjectName(QStringLiteral("memoVstupVelky"));
    inputView_->setFocusPolicy(form_.input->focusPolicy());
    inputView_->setEditKeyHandler([this](QKeyEvent* event) { editLargeInput(event); });
    inputView_->hide();
    form_.inputLayout->addWidget(inputView_);
}

void MainWindow::setUpCountFields() {
    // The counts reach 16,777,214: their fields show 8 digits whole, though
    // typing stops at five.
    for (const SettingKey key : {SettingKey::rows, SettingKey::columns, SettingKey::headerRows,
                                 SettingKey::groupSize, SettingKey::columnTableRows}) {
        auto* count = qobject_cast<QLineEdit*>(binding_->control(Setting(key)));
        int digits = 0;
        for (char c = '0'; c <= '9'; ++c) {
            digits = std::max(digits,
                              count->fontMetrics().horizontalAdvance(QString(8, QLatin1Char(c))));
        }
        // The line edit's own text margins (2 pixels a side) and its frame.
        const int frame = count->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, count);
        count->setFixedWidth(digits + 2 * 2 + 2 * frame);
    }
    // Closer together and to the edges, so the wider fields and the four
    // alignment buttons keep the Cells strip within the window's starting
    // width; each control keeps its own margins.
    form_.cellsToolbar->setSpacing(0);
    form_.cellsToolbar->setContentsMargins(0, 4, 0, 4);
}

void MainWindow::start() {
    form_.tabs->setCurrentWidget(form_.inputPage);
    // The state's start values; the dialogs start in the home folder. Paths
    // stay the file system's bytes; the caption is text.
    QString dir = settingsDir_;
    if (!dir.endsWith(QLatin1Char('/'))) {
        dir += QLatin1Char('/');
    }
    state_.Reset(QFile::encodeName(dir).toStdString(),
                 QFile::encodeName(QDir::homePath()).toStdString(), fromQString(windowTitle()));
    MessageBox::setApplicationTitle(windowTitle());
    writeColumnTitles();
    std::vector<std::string> args;
    args.reserve(static_cast<std::size_t>(arguments_.size()));
    for (const QString& arg : arguments_) {
        args.push_back(QFile::encodeName(arg).toStdString());
    }
    // A mistyped option in a desktop shortcut leaves the window as it is,
    // but a terminal learns of it.
    for (const std::string& skipped : ReadCommandLine(args, state_)) {
        PrintToTerminal(SkippedArgumentLine(skipped, MessageLanguage()));
    }
    // The parameter file, then the row numbers. An error stops the rest of
    // the start-up; the window goes on as far as it was set up.
    guarded([this] {
        loadParameterFile();
        document_.columns().numberRows();
    });
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!shown_) {
        shown_ = true;
        firstShown();
    }
}

void MainWindow::firstShown() {
    fitTabContents();
    // The window manager frames the window a moment after it is shown; then
    // the bounds are fitted again, frame included. Without a frame in a
    // second there is none to fit.
    auto* framed = new QTimer(this);
    framed->setInterval(20);
    connect(framed, &QTimer::timeout, this, [this, framed, tries = 0]() mutable {
        if (frameGeometry() != geometry() || ++tries == 50) {
            framed->deleteLater();
            framed->stop();
            fitIntoScreen();
        }
    });
    framed->start();
    if (!state_.doAllAndClose) {
        return;
    }
    bool done = false;
    unattended_ = true;
    try {
        done = runPipeline();
    } catch (const kalupa::ClipboardError& error) {
        // Nobody is there to answer a message box: one line on standard error,
        // and the parameter file stays as it was.
        PrintToTerminal(toQString(error.what()).toUtf8().toStdString());
        exitCode_ = 1;
        state_.saveParamsOnClose = false;
        done = true;
    }
    unattended_ = false;
    if (done) {
        // The clipboard is set (or the batch mode has failed on it, saving
        // nothing): a quit request now only hastens the close that follows.
        EndAtOnceOnQuitSignals(false);
        // Closed once the showing has finished; after an error the window
        // stays open for the user.
        QMetaObject::invokeMethod(this, &MainWindow::closeUnasked, Qt::QueuedConnection);
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!closing_) {
        closing_ = true;
        const bool close = saveOnClose() && keepClipboardOnClose();
        if (!close) {
            closing_ = false;
            // A quit request that came meanwhile was for this close.
            closeUnasked_ = false;
            event->ignore();
            return;
        }
    }
    event->accept();
}

bool MainWindow::keepClipboardOnClose() {
    // A quit request is not asked back; the start-up hands the text over
    // after the window and says on standard error when that failed.
    if (closeUnasked_ || !ClipboardKeeping::pending()) {
        return true;
    }
    // The window goes first: a compositor gives the background copy's window
    // the focus (and with it the clipboard) only once this one is gone. The
    // event loop goes on meanwhile (a quit request stops the tries).
    hide();
    handingOver_ = true;
    const std::string why = ClipboardKeeping::handOver();
    handingOver_ = false;
    if (why.empty()) {
        return true;
    }
    if (closeUnasked_) {
        // Nobody may be there to answer: standard error says it.
        ClipboardKeeping::forgo();
        const std::string cut = ClipboardLeftCut();
        PrintToTerminal("Schránku nelze předat: " + why + (cut.empty() ? "" : "; " + cut) + ".");
        exitCode_ = 1;
        return true;
    }
    show();
    const QString text =
        QString::fromUtf8("Obsah schránky po zavření okna nezůstane: ") +
        QString::fromStdString(why) +
        QString::fromUtf8(
            ".\n\nZnačky můžete uložit do souboru (Soubor, „Uložit jako (HTML)...“)"
            " a okno zavřít potom.");
    if (!MessageBox::ask(this, text, QString::fromUtf8("Zavřít &i tak"),
                         QString::fromUtf8("&Zpět"))) {
        return false;
    }
    ClipboardKeeping::forgo();
    return true;
}

bool MainWindow::saveOnClose() {
    if (!state_.saveParamsOnClose) {
        return true;
    }
    const std::vector<SaveFailure> failures = saveParameterFile();
    if (failures.empty() || closeUnasked_) {
        return true;
    }
    // The terminal has been told; a user who started the program from the
    // desktop learns it here, before the settings are lost.
    QString text = QString::fromUtf8("Nastavení se nepodařilo uložit:");
    for (const SaveFailure& failure : failures) {
        text += QStringLiteral("\n") + QFile::decodeName(QByteArray::fromStdString(failure.file)) +
                QStringLiteral(": ") + QString::fromStdString(failure.reason);
    }
    text += QString::fromUtf8("\n\nZavřete-li okno teď, změny nastavení se ztratí.");
    if (!MessageBox::ask(this, text, QString::fromUtf8("Zavřít &i tak"),
                         QString::fromUtf8("&Zpět"))) {
        return false;
    }
    ClipboardKeeping::forgo();
    return true;
}

void MainWindow::closeWindow() {
    close();
}

void MainWindow::closeUnasked() {
    closeUnasked_ = true;
    if (handingOver_) {
        // The close under way waits for the clipboard's hand-over: it ends
        // in a moment, and asks nothing.
        ClipboardKeeping::stopTrying();
        return;
    }
    close();
    closeUnasked_ = false;
}

void MainWindow::closeWithoutSaving() {
    state_.saveParamsOnClose = false;
    close();
}

void MainWindow::setCaption(const QString& caption) {
    setWindowTitle(caption);
    // Message boxes keep the program's name: a file's path in their title
    // is cut short by the window system into something that says nothing.
    MessageBox::setApplicationTitle(toEditableQString(state_.baseCaption));
}

void MainWindow::showPage(QWidget* page) {
    commandChangesPage_ = true;
    form_.tabs->setCurrentWidget(page);
    commandChangesPage_ = false;
}

void MainWindow::tabChanged() {
    cellsMenu_->menuAction()->setEnabled(form_.tabs->currentWidget() == form_.cellsPage);
}

void MainWindow::fitTabContents() {
    // The tabs' layouts keep each grid's top edge 32 pixels under its tab's top
    // and let it reach the bottom; the preview texts take the tab's width at
    // their set heights.
    for (QWidget* page : {form_.cellsPage, form_.columnsPage, form_.previewTextsPage}) {
        if (page->layout() != nullptr) {
            page->layout()->activate();
        }
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (destroying_) {
        return false;
    }
    if (watched == form_.tabs && event->type() == QEvent::Resize) {
        const bool handled = QMainWindow::eventFilter(watched, event);
        fitTabContents();
        return handled;
    }
    if (watched == columnsCorner_ && event->type() == QEvent::Paint) {
        paintHeaderCorner(columnsCorner_, toQString(document_.columns().grid.cell(0, 0)));
        return true;
    }
    // The input's text edit takes drops on its viewport, the large input's
    // view on itself.
    if ((watched == form_.input->viewport() || watched == inputView_) && dragFiltered(event)) {
        return true;
    }
    if (watched == form_.input && event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QTextDocument* text = form_.input->document();
        if ((key->matches(QKeySequence::Undo) && !text->isUndoAvailable()) ||
            (key->matches(QKeySequence::Redo) && !text->isRedoAvailable())) {
            return true;  // left unaccepted: the window's item takes the key
        }
    }
    if (watched == cellsViewport_ && event->type() == QEvent::MouseButtonPress) {
        pressReported_ = false;
    }
    return QMainWindow::eventFilter(watched, event);
}

bool MainWindow::guarded(const std::function<void()>& fn) {
    bool ok = true;
    try {
        fn();
    } catch (const std::exception& error) {
        if (unattended_ && dynamic_cast<const kalupa::ClipboardError*>(&error) != nullptr) {
            throw;  // the batch mode ends on it (firstShown)
        }
        ok = false;
        syncCellsView();
        syncColumnsView();
        showError(error);
    }
    syncCellsView();
    syncColumnsView();
    schedulePreview();
    return ok;
}

void MainWindow::showError(const std::exception& error) {
    MessageBox::show(this, toDisplayQString(UserMessage(error)));
}

void MainWindow::showMessage(const std::string& text) {
    MessageBox::show(this, toDisplayQString(text));
}

void MainWindow::settingChanged(const SettingDescriptor& setting) {
    // The next step takes what changed afresh; the counts are held by the
    // tables.
    if (!restoring_) {
        current_.document.settings.reset();
        if (&setting == &Setting(SettingKey::columnTableRows)) {
            current_.document.columns.reset();
        } else if (&setting == &Setting(SettingKey::rows) ||
                   &setting == &Setting(SettingKey::columns) ||
                   &setting == &Setting(SettingKey::headerRows) ||
                   &setting == &Setting(SettingKey::groupSize)) {
            current_.document.cells.reset();
        }
    }
    binding_->show(setting);
    schedulePreview();
    if (&setting == &Setting(SettingKey::previewStyleSheet)) {
        watchPreviewStyleSheet();
    }
    if (&setting == &Setting(SettingKey::columnTableRows)) {
        syncColumnsView();
    } else if (&setting == &Setting(SettingKey::fileEncoding)) {
        showFileEncoding();
    }
}
