#include "app/form_Hlavni.h"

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
#include <array>
#include <cstdio>
#include <map>
#include <vector>

#include "app/action_table.h"
#include "app/cell_grid_model.h"
#include "app/desktop_clipboard.h"
#include "app/length_validator.h"
#include "app/lines_view.h"
#include "app/message_box.h"
#include "app/tool_tips.h"
#include "app/widget_param_target.h"
#include "commands/qt_text.h"
#include "platform/error.h"
#include "state/command_line.h"
#include "state/product.h"
#include "ui_form_Hlavni.h"

using namespace kalupa;

namespace {

// The designed input limits of the edits.
struct EditLimit {
    const char* name;
    int limit;
};

constexpr std::array kEditLimits = {
    EditLimit{"eRa", 5},           EditLimit{"eSl", 5},      EditLimit{"eZahlavi", 5},
    EditLimit{"eSkupina", 5},      EditLimit{"e1LP", 200},   EditLimit{"e1SP", 200},
    EditLimit{"e1PP", 200},        EditLimit{"e1LZ", 200},   EditLimit{"e1SZ", 200},
    EditLimit{"e1PZ", 200},        EditLimit{"e2LP", 200},   EditLimit{"e2SP", 200},
    EditLimit{"e2PP", 200},        EditLimit{"e2LZ", 200},   EditLimit{"e2SZ", 200},
    EditLimit{"e2PZ", 200},        EditLimit{"eJine", 50},   EditLimit{"eVAlignMax", 5},
    EditLimit{"eMezeraPocet", 5},  EditLimit{"eTable", 100}, EditLimit{"eTRTH", 100},
    EditLimit{"eTRTD1", 100},      EditLimit{"eTRTD2", 100}, EditLimit{"eTRPosRadku", 100},
    EditLimit{"eZL", 100},         EditLimit{"eZS", 100},    EditLimit{"eZP", 100},
    EditLimit{"e1L", 100},         EditLimit{"e1S", 100},    EditLimit{"e1P", 100},
    EditLimit{"e2L", 100},         EditLimit{"e2S", 100},    EditLimit{"e2P", 100},
    EditLimit{"ePosL", 100},       EditLimit{"ePosS", 100},  EditLimit{"ePosP", 100},
    EditLimit{"ePocetSloupcu", 5},
};

// The edits whose typed characters pass the key filter KontrolaNaCisla.
constexpr std::array kNumericEdits = {"eRa",      "eSl",          "eZahlavi",
                                      "eSkupina", "eMezeraPocet", "ePocetSloupcu"};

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

QString TformHlavni::designedCaption() {
    return QString::fromUtf8(kProductName) + QStringLiteral(" (") +
           QString::fromUtf8(kContactEmail) + QStringLiteral(")");
}

TformHlavni::TformHlavni(const QString& programDir, const QStringList& arguments, QWidget* parent)
    : QMainWindow(parent),
      ui(std::make_unique<Ui::TformHlavni>()),
      programDir_(programDir),
      arguments_(arguments) {
    ui->setupUi(this);
    setWindowTitle(designedCaption());
    cells_.setListener(this);
    paramTarget_ = std::make_unique<WidgetParamTarget>(*this, cells_, columns_, [this] {
        ui->ePocetSloupcu->setText(toQString(columns_.ePocetSloupcu()));
        syncColumnsView();
    });
    buildMenus();
    setUpEdits();
    setUpCellsTab();
    setUpColumnsTab();
    connect(ui->pcKarty, &QTabWidget::currentChanged, this, [this] {
        if (!commandChangesPage_) {
            pcKartyChange();
        }
    });
    ui->pcKarty->installEventFilter(this);
    FormCreate();
}

TformHlavni::~TformHlavni() {
    destroying_ = true;
    // The views and models go before the grids they show, which are members.
    cells_.setListener(nullptr);
    ui->sgBunky->setModel(nullptr);
    ui->sgSloupce->setModel(nullptr);
    delete cellsModel_;
    delete columnsModel_;
    delete ui->centralwidget;
}

void TformHlavni::buildMenus() {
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
        if (item.slot == nullptr) {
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
        connect(action, &QAction::triggered, this, item.slot);
        addAction(action);
        if (item.place == MenuPlace::MenuBar) {
            menuBar()->addAction(action);
        } else {
            menus.at(item.place)->addAction(action);
        }
    }
    meBunky_ = menus.at(MenuPlace::Bunky);
    meBunky_->menuAction()->setEnabled(false);
}

void TformHlavni::setUpEdits() {
    for (const EditLimit& edit : kEditLimits) {
        if (auto* line = findChild<QLineEdit*>(QString::fromLatin1(edit.name))) {
            SetInputLimit(line, edit.limit);
        }
    }
    for (const char* name : kNumericEdits) {
        findChild<QLineEdit*>(QString::fromLatin1(name))->installEventFilter(this);
    }
    // The counts reach 16,777,214: their fields show 8 digits whole, though
    // typing stops at the designed limit.
    for (QLineEdit* count : {ui->eRa, ui->eSl, ui->eZahlavi, ui->eSkupina, ui->ePocetSloupcu}) {
        int digits = 0;
        for (char c = '0'; c <= '9'; ++c) {
            digits = std::max(digits,
                              count->fontMetrics().horizontalAdvance(QString(8, QLatin1Char(c))));
        }
        // The line edit's own text margins (2 pixels a side) and its frame.
        const int frame = count->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, count);
        count->setFixedWidth(digits + 2 * 2 + 2 * frame);
    }
    // Closer together, so the wider fields keep the Cells strip within the
    // designed window width.
    ui->layBunkyNahore->setSpacing(2);
    SetToolTips(*this);
    // The Tab key types a tab character into the input and the test texts.
    for (QPlainTextEdit* memo : {ui->memoVstup, ui->memoTestPred, ui->memoTestZa}) {
        memo->setTabChangesFocus(false);
    }
    ui->memoPomocne->hide();
    // A large input is shown by a view that draws only the lines in sight and
    // keeps the bytes; it hands over to memoVstup when the user edits.
    inputView_ = new LinesView(ui->tsVstupText);
    inputView_->setObjectName(QStringLiteral("memoVstupVelky"));
    inputView_->setFocusPolicy(ui->memoVstup->focusPolicy());
    inputView_->setEditKeyHandler([this](QKeyEvent* event) { editLargeInput(event); });
    inputView_->hide();
    ui->layVstup->addWidget(inputView_);
}

void TformHlavni::FormCreate() {
    // 1-6: the state's start values; the dialogs start in the home folder.
    ui->pcKarty->setCurrentWidget(ui->tsVstupText);
    QString dir = programDir_;
    if (!dir.endsWith(QLatin1Char('/'))) {
        dir += QLatin1Char('/');
    }
    // Paths stay the file system's bytes; the caption is text.
    state_.Reset(QFile::encodeName(dir).toStdString(),
                 QFile::encodeName(QDir::homePath()).toStdString(), fromQString(windowTitle()));
    cells_.selectedColumn = -1;
    MessageBox::setApplicationTitle(windowTitle());
    // 7: titles and widths of the column table.
    SetUpColumnTable();
    // 8: the command line.
    std::vector<std::string> args;
    args.reserve(static_cast<std::size_t>(arguments_.size()));
    for (const QString& arg : arguments_) {
        args.push_back(QFile::encodeName(arg).toStdString());
    }
    ReadCommandLine(args, state_);
    // 9, 10: the parameter file, then the row numbers. An error stops the
    // rest of the start-up; the window goes on as far as it was set up.
    guarded([this] {
        LoadParams();
        columns_.NumberColumnRows();
    });
}

void TformHlavni::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TformHlavni::FormShow() {
    pcKartyResize();
    if (!state_.doAllAndClose) {
        return;
    }
    bool done = false;
    unattended_ = true;
    try {
        done = doAll();
    } catch (const kalupa::ClipboardError& error) {
        // Nobody is there to answer a message box: one line on standard error,
        // and the parameter file stays as it was.
        std::fprintf(stderr, "kalupa: %s\n", toQString(error.what()).toUtf8().constData());
        exitCode_ = 1;
        state_.saveParamsOnClose = false;
        done = true;
    }
    unattended_ = false;
    if (done) {
        // Closed once the showing has finished; after an error the window
        // stays open for the user.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
}

void TformHlavni::closeEvent(QCloseEvent* event) {
    if (!closing_) {
        closing_ = true;
        FormClose();
    }
    event->accept();
}

void TformHlavni::FormClose() {
    if (state_.saveParamsOnClose) {
        SaveParams();
    }
}

void TformHlavni::mmZavritClick() {
    close();
}

void TformHlavni::mmZavritBezUlozenParClick() {
    state_.saveParamsOnClose = false;
    close();
}

void TformHlavni::setCaption(const QString& caption) {
    setWindowTitle(caption);
    MessageBox::setApplicationTitle(caption);
}

void TformHlavni::showPage(QWidget* page) {
    commandChangesPage_ = true;
    ui->pcKarty->setCurrentWidget(page);
    commandChangesPage_ = false;
}

void TformHlavni::pcKartyChange() {
    meBunky_->menuAction()->setEnabled(ui->pcKarty->currentWidget() == ui->tsBunky);
}

void TformHlavni::pcKartyResize() {
    // The tabs' layouts keep each grid's top edge 32 pixels under its tab's top
    // and let it reach the bottom; the test texts take the tab's width at
    // their designed heights.
    for (QWidget* page : {ui->tsBunky, ui->tsSloupce, ui->tsTest}) {
        if (page->layout() != nullptr) {
            page->layout()->activate();
        }
    }
}

void TformHlavni::KontrolaNaCisla(QObject* /*sender*/, QChar& key) {
    if (key.unicode() < 32) {
        return;
    }
    if (key >= QLatin1Char('0') && key <= QLatin1Char('9')) {
        return;
    }
    key = QChar(0);
}

bool TformHlavni::eventFilter(QObject* watched, QEvent* event) {
    if (destroying_) {
        return false;
    }
    if (watched == ui->pcKarty && event->type() == QEvent::Resize) {
        const bool handled = QMainWindow::eventFilter(watched, event);
        pcKartyResize();
        return handled;
    }
    if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit*>(watched) != nullptr) {
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        const QString text = keyEvent->text();
        // Ctrl combinations are control characters (Ctrl+V is code 22), even
        // where the platform reports the letter.
        if (!text.isEmpty() && !(keyEvent->modifiers() & Qt::ControlModifier)) {
            for (QChar c : text) {
                KontrolaNaCisla(watched, c);
                if (c.isNull()) {
                    return true;  // swallowed
                }
            }
        }
    }
    if (watched == columnsCorner_ && event->type() == QEvent::Paint) {
        paintHeaderCorner(columnsCorner_, toQString(columns_.sgSloupce.Cells(0, 0)));
        return true;
    }
    if (watched == cellsViewport_ && event->type() == QEvent::MouseButtonPress) {
        pressReported_ = false;
    }
    return QMainWindow::eventFilter(watched, event);
}

bool TformHlavni::guarded(const std::function<void()>& fn) {
    bool ok = true;
    try {
        fn();
    } catch (const std::exception& error) {
        if (unattended_ && dynamic_cast<const kalupa::ClipboardError*>(&error) != nullptr) {
            throw;  // the batch mode ends on it (FormShow)
        }
        ok = false;
        syncCellsView();
        syncColumnsView();
        showError(error);
    }
    syncCellsView();
    syncColumnsView();
    return ok;
}

void TformHlavni::showError(const std::exception& error) {
    MessageBox::show(this, toDisplayQString(UserMessage(error)));
}

void TformHlavni::showMessage(const std::string& text) {
    MessageBox::show(this, toDisplayQString(text));
}
