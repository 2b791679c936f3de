// The window as designed: tabs, controls with their captions, initial states
// and input limits, the menu with its shortcuts, and the shortcuts acting from
// every tab.
#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSet>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QTableView>

#include "app/action_table.h"
#include "app/length_validator.h"
#include "gui_support.h"

// Compares the started main window with its design, then checks what must still hold once it is
// resized, filled with text or driven by keys. Qt Test runs the private slots: a slot ending in
// _data fills a table, and the slot of the same name without the ending runs once per row. init()
// builds a new fixture before each run, so a test may resize the window, convert text or change
// tabs without disturbing the next. Controls are looked up by object name, which makes those names
// part of what the tests pin down.
class DesignTest : public QObject {
    Q_OBJECT
    std::unique_ptr<WindowFixture> f;

private slots:
    // Qt Test calls this before each test function and again before each data row, so the 56 rows
    // of shortcutsFromEveryTab() start 56 windows. The fixture has to be started here because the
    // tests use f->window straight away.
    void init() {
        f = std::make_unique<WindowFixture>();
        f->start({QStringLiteral("-n")});
    }
    // Runs after a failed test too, since a failing QCOMPARE or QVERIFY merely returns from the
    // slot. The window is therefore gone before init() builds the next one.
    void cleanup() { f.reset(); }

    // The same caption is held in three places: the window title, the title for message boxes and
    // the application state. The state keeps it as bytes, so the expected value there goes through
    // cp() and not u8().
    void captionAndTitle() {
        QCOMPARE(f->window->windowTitle(), u8("Kalupa (kalupa@example.com)"));
        QCOMPARE(kalupa::MessageBox::applicationTitle(), f->window->windowTitle());
        QCOMPARE(f->window->appState().baseCaption, cp("Kalupa (kalupa@example.com)"));
    }

    // Pins the order of the pages as well as their names. Other tests select a page by number, so
    // moving one would quietly make them work on a different page.
    void tabs() {
        auto* pc = f->child<QTabWidget>("pcKarty");
        const QStringList names = {"tsVstupText", "tsBunky",   "tsParametry", "tsTest",
                                   "tsStyly",     "tsSloupce", "tsVystupText"};
        const QStringList captions = {u8("Vstup - text"),       u8("Buňky"), u8("Parametry"),
                                      u8("Parametry pro Test"), u8("Styly"), u8("Sloupce"),
                                      u8("Výstup - table")};
        QCOMPARE(pc->count(), 7);
        for (int i = 0; i < 7; ++i) {
            QCOMPARE(pc->widget(i)->objectName(), names[i]);
            QCOMPARE(pc->tabText(i), captions[i]);
        }
        // The first page must be in front at start, before anything has called setCurrentWidget()
        // or setCurrentIndex().
        QCOMPARE(pc->currentWidget()->objectName(), QStringLiteral("tsVstupText"));
    }

    void edits_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        // The control's name serves both as the row's tag and as the name to look up, so a failing
        // row says at once which control is wrong. Names are plain ASCII and go through
        // fromLatin1; texts may hold Czech letters and go through u8().
        const auto row = [](const char* name, const char* text, int limit) {
            QTest::newRow(name) << QString::fromLatin1(name) << u8(text) << limit;
        };
        row("eRa", "1", 5);
        row("eSl", "1", 5);
        row("eZahlavi", "1", 5);
        row("eSkupina", "1", 5);
        // Twelve fields share one expectation, empty at start with a limit of 200, and the loop
        // still makes a separate row of each, so one wrong field does not hide the others.
        for (const char* name : {"e1LP", "e1SP", "e1PP", "e1LZ", "e1SZ", "e1PZ", "e2LP", "e2SP",
                                 "e2PP", "e2LZ", "e2SZ", "e2PZ"}) {
            row(name, "", 200);
        }
        row("eJine", "<BR>", 50);
        row("eVAlignMax", "", 5);
        row("eMezeraPocet", "2", 5);
        for (const char* name :
             {"eTable", "eTRTH", "eTRTD1", "eTRTD2", "eTRPosRadku", "eZL", "eZS", "eZP"}) {
            row(name, "", 100);
        }
        row("e1L", "class=rs", 100);
        row("e1S", "class=rsc", 100);
        row("e1P", "class=rsr", 100);
        row("e2L", "class=rt", 100);
        row("e2S", "class=rtc", 100);
        row("e2P", "class=rtr", 100);
        row("ePosL", "class=rt", 100);
        row("ePosS", "class=rtc", 100);
        row("ePosP", "class=rtr", 100);
        row("ePocetSloupcu", "1", 5);
    }
    // findChild gives null for a name or type that does not match, so the pointer is verified
    // first; a renamed field then fails its own row instead of crashing the whole run. The limit
    // is read through InputLimit(), the same way nothingClipped() reads it.
    void edits() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(int, limit);
        auto* edit = f->window->findChild<QLineEdit*>(name);
        QVERIFY(edit != nullptr);
        QCOMPARE(edit->text(), text);
        QCOMPARE(kalupa::InputLimit(edit), limit);
    }

    void buttons_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("checked");
        const auto row = [](const char* name, const char* caption, bool checked) {
            QTest::newRow(name) << QString::fromLatin1(name) << u8(caption) << checked;
        };
        // None of these three starts checked. Qt allows a group of radio buttons to have no choice
        // until the first click, so code that reads them has to cope with all three being off.
        row("rbL", "<--", false);
        row("rbS", "--><--", false);
        row("rbP", "-->", false);
        row("chbTdDoRady", "TD do řady", false);
        row("chbTable", "Vkládat tag TABLE", true);
        row("chbCentrovat", "Centrovat tabulku", true);
        row("chbTHeadBody", "Vkládat tag THEAD, TBODY", true);
        row("chbVkladat", "Vkládat:", true);
        // In a button's text a single ampersand marks the shortcut letter and a doubled one shows
        // as one character. text() returns the raw string, so the test expects "&&nbsp;" where the
        // user sees "&nbsp;".
        row("rbNbsp", "&&nbsp;", true);
        row("rbJine", "jiné...", false);
        row("chbVseDoJedneRadky", "Vše do jedné řádky", false);
        row("chbPosRadek", "Použít speciálně poslední řádek", false);
        row("chbSlucovatBunky", "Slučovat buňky", false);
        row("chbValignTop", "Zarovnat řádky nahoru (valign=\"top\")", false);
        row("chbVAlignBR", "Vložit jen do buněk bez <BR>", false);
        row("chbVAlignMax", "Vložit jen do buněk s počtem znaků menším jak:", false);
        row("chbOdskoky", "Dělat odskoky", false);
        row("rbTab", "Tabulátor", true);
        row("rbMezery", "Mezery", false);
        row("chbTagyVelky", "Tagy velkými písmeny", false);
        row("chbKonTH", "TH", false);
        row("chbKonTD1", "TD1", false);
        row("chbKonTD2", "TD2", false);
        row("chbKonTDPos", "TD pos.", false);
        // Builds the names of four pairs: "TH" gives rbKonTHV, which starts checked, and rbKonTHM,
        // which does not. Each half has a row of its own, so a pair with both or neither checked
        // fails.
        for (const char* kind : {"TH", "TD1", "TD2", "TDPos"}) {
            const QByteArray upper = QByteArray("rbKon") + kind + "V";
            const QByteArray lower = QByteArray("rbKon") + kind + "M";
            QTest::newRow(upper.constData()) << QString::fromLatin1(upper) << u8("Velká") << true;
            QTest::newRow(lower.constData()) << QString::fromLatin1(lower) << u8("Malá") << false;
        }
    }
    void buttons() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(bool, checked);
        // QAbstractButton is the common base of QCheckBox and QRadioButton, so one lookup serves
        // both kinds of row.
        auto* button = f->window->findChild<QAbstractButton*>(name);
        QVERIFY(button != nullptr);
        QCOMPARE(button->text(), caption);
        QCOMPARE(button->isChecked(), checked);
    }

    void labels_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        const auto row = [](const char* name, const char* text) {
            QTest::newRow(name) << QString::fromLatin1(name) << u8(text);
        };
        row("Label1", "Řádek");
        row("Label2", "Sloupců");
        row("Label3", "Zarovnat:");
        row("Label4", "Záhlaví");
        row("Label16", "Skupina");
        row("Label13", "Počet");
        row("Label11", "Počet sloupců");
        row("Label12", "Text před tabulkou");
        row("Label31", "Text za tabulkou");
    }
    // Looks for a QLabel and not just any widget, so a control of another kind under the same name
    // counts as missing.
    void labels() {
        QFETCH(QString, name);
        QFETCH(QString, text);
        auto* label = f->window->findChild<QLabel*>(name);
        QVERIFY(label != nullptr);
        QCOMPARE(label->text(), text);
    }

    // Checks both grids before any conversion. The cell grid starts as one row by one column with
    // empty headers, while the column grid already has its eight titled columns and a first row
    // numbered "1".
    void grids() {
        auto* cells = f->child<QTableView>("sgBunky");
        QCOMPARE(cells->model()->rowCount(), 1);
        QCOMPARE(cells->model()->columnCount(), 1);
        QCOMPARE(cells->horizontalHeader()->defaultSectionSize(), 60);
        QCOMPARE(cells->verticalHeader()->defaultSectionSize(), 20);
        // Interactive lets the user drag a column's width, Fixed keeps the row height as set.
        // nothingClipped() checks the column mode again after the text has widened a column, as
        // fitting the width must not take the dragging away.
        QCOMPARE(cells->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
        QCOMPARE(cells->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
        // No arrows and no row labels before any count changes.
        QCOMPARE(cells->model()->headerData(0, Qt::Horizontal).toString(), QString());
        QCOMPARE(cells->model()->headerData(0, Qt::Vertical).toString(), QString());

        auto* columns = f->child<QTableView>("sgSloupce");
        QCOMPARE(columns->model()->columnCount(), 8);
        QCOMPARE(columns->model()->rowCount(), 1);
        QCOMPARE(columns->model()->headerData(0, Qt::Horizontal).toString(), u8("Název sloupce"));
        QCOMPARE(columns->model()->headerData(7, Qt::Horizontal).toString(), u8("Kon. (VM)"));
        QCOMPARE(columns->model()->headerData(0, Qt::Vertical).toString(), QStringLiteral("1"));
        QCOMPARE(columns->horizontalHeader()->sectionSize(0), 80);
        QCOMPARE(columns->horizontalHeader()->sectionSize(7), 55);
        // The row numbers' column: as designed, or as wide as its title needs.
        QVERIFY(columns->verticalHeader()->width() >= 40);
    }

    // Captions and counts show whole at the designed size; the limits still
    // bind typing.
    void nothingClipped() {
        f->window->resize(696, 499);
        // The window has to be on screen before anything is measured, because Qt settles the sizes
        // of child widgets and headers when they are shown. The width is then compared again,
        // since a layout with too large a minimum would push the window beyond 696.
        f->window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f->window.get()));
        QCOMPARE(f->window->width(), 696);
        for (const char* name : {"eRa", "eSl", "eZahlavi", "eSkupina", "ePocetSloupcu"}) {
            QLineEdit* count = f->edit(name);
            // Eight digits, more than the limit of 5 allows to be typed. A validator checks typing
            // and not setText(), so the program can still put a large count here, and such a count
            // has to be readable in full.
            count->setText(QStringLiteral("16777214"));
            QStyleOptionFrame option;
            option.initFrom(count);
            // initFrom() fills in just the general widget state, so the frame width must be set by
            // hand. Without it the style would not take the frame off, and the contents would
            // measure wider than they are.
            option.lineWidth = count->hasFrame() ? count->style()->pixelMetric(
                                                       QStyle::PM_DefaultFrameWidth, &option, count)
                                                 : 0;
            // Four pixels are held back from the contents, so a number that only just reaches the
            // edge fails the test.
            const int shown = count->style()
                                  ->subElementRect(QStyle::SE_LineEditContents, &option, count)
                                  .width() -
                              4;
            QVERIFY2(count->fontMetrics().horizontalAdvance(count->text()) <= shown, name);
            QCOMPARE(kalupa::InputLimit(count), 5);
        }
        auto* columns = f->child<QTableView>("sgSloupce");
        QHeaderView* titles = columns->horizontalHeader();
        const QFontMetrics titleFont(titles->font());
        for (int c = 0; c < columns->model()->columnCount(); ++c) {
            const QString title = columns->model()->headerData(c, Qt::Horizontal).toString();
            // Wraps the title into the column's width less 4 pixels, so an 80 pixel column gives
            // 76. The height of 1000 leaves room for any number of lines, and the result tells how
            // many are needed. A single word that is too long makes the result wider than the
            // rectangle, which is why width and height are both checked.
            const QRect needed = titleFont.boundingRect(
                QRect(0, 0, titles->sectionSize(c) - 4, 1000), Qt::TextWordWrap, title);
            QVERIFY2(needed.width() <= titles->sectionSize(c) - 4 &&
                         needed.height() <= titles->height() - 4,
                     qPrintable(title));
            QVERIFY(!columns->model()
                         ->headerData(c, Qt::Horizontal, Qt::ToolTipRole)
                         .toString()
                         .isEmpty());
        }
        const QString corner = u8("Pořadí");
        // The corner above the row numbers is as wide as the vertical header, so that header's
        // width is the room this title has.
        QVERIFY(titleFont.horizontalAdvance(corner) <= columns->verticalHeader()->width());

        // A cell wider than its column: the column grows up to a cap, the
        // tooltip shows the whole text.
        f->window->setInputBytes(cp("Žluťoučký kůň\tx\r\n") + std::string(500, 'w') + "\ty\r\n");
        f->window->convertToCells();
        auto* cells = f->child<QTableView>("sgBunky");
        const QModelIndex first = cells->model()->index(0, 0);
        QVERIFY(cells->fontMetrics().horizontalAdvance(u8("Žluťoučký kůň")) <
                cells->horizontalHeader()->sectionSize(0));
        QVERIFY(cells->horizontalHeader()->sectionSize(0) <= 300);
        QCOMPARE(cells->horizontalHeader()->sectionSize(1), 60);
        QCOMPARE(first.data(Qt::ToolTipRole).toString(), u8("Žluťoučký kůň"));
        // The long cell cannot fit into a capped column, so its tooltip has to carry the full 500
        // characters and not a shortened text.
        QCOMPARE(cells->model()->index(1, 0).data(Qt::ToolTipRole).toString(),
                 QString(500, QLatin1Char('w')));
        QCOMPARE(cells->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
    }

    void memos() {
        auto* input = f->child<QPlainTextEdit>("memoVstup");
        QCOMPARE(input->lineWrapMode(), QPlainTextEdit::NoWrap);
        // Tab has to type a tab character here, because tabs separate the cells of the input.
        // ClickFocus also leaves the field out of the Tab order, so the focus search in
        // shortcutsFromEveryTab() passes it by.
        QVERIFY(!input->tabChangesFocus());
        QCOMPARE(input->focusPolicy(), Qt::ClickFocus);
        QCOMPARE(f->child<QPlainTextEdit>("memoTestPred")->height(), 106);
        QCOMPARE(f->child<QPlainTextEdit>("memoTestZa")->height(), 111);
        QVERIFY(!f->child<QPlainTextEdit>("memoTestPred")->tabChangesFocus());
        QVERIFY(f->child<QWidget>("memoVystup") != nullptr);
    }

    // The grids keep their top edge and fill the rest of their tabs; the test
    // texts follow the width at their designed heights.
    void resizeFitsGridsAndMemos_data() {
        // One size is above and one below the 696 by 499 used in nothingClipped(), so both growing
        // and shrinking are covered.
        QTest::addColumn<QSize>("size");
        QTest::newRow("larger") << QSize(1000, 800);
        QTest::newRow("smaller") << QSize(500, 350);
    }
    void resizeFitsGridsAndMemos() {
        QFETCH(QSize, size);
        f->window->show();
        auto* pc = f->child<QTabWidget>("pcKarty");
        pc->setCurrentWidget(f->child<QWidget>("tsBunky"));
        QApplication::processEvents();
        // The position is relative to the label's parent. Comparing it at the end shows that
        // resizing moves the grids and memos but leaves ordinary controls where they were.
        const QPoint labelBefore = f->child<QWidget>("Label3")->pos();
        f->window->resize(size);
        // A tab widget lays out the page in front, and hidden pages may keep their old geometry.
        // Each page is therefore brought forward and its events processed before anything is
        // measured.
        for (const char* page : {"tsBunky", "tsSloupce", "tsTest"}) {
            pc->setCurrentWidget(f->child<QWidget>(page));
            QApplication::processEvents();
        }
        for (const auto& [grid, page] :
             {std::pair{"sgBunky", "tsBunky"}, std::pair{"sgSloupce", "tsSloupce"}}) {
            const QWidget* g = f->child<QWidget>(grid);
            const QWidget* p = f->child<QWidget>(page);
            QCOMPARE(g->y(), 32);
            QCOMPARE(g->width(), p->width());
            // Top edge plus height must equal the page's height: on a page 400 pixels high, a grid
            // starting at 32 has to be 368 high. A gap or an overhang at the bottom fails.
            QCOMPARE(g->y() + g->height(), p->height());
        }
        for (const auto& [memo, height] :
             {std::pair{"memoTestPred", 106}, std::pair{"memoTestZa", 111}}) {
            QCOMPARE(f->child<QWidget>(memo)->width(), f->child<QWidget>("tsTest")->width());
            QCOMPARE(f->child<QWidget>(memo)->height(), height);
        }
        QCOMPARE(f->child<QWidget>("Label3")->pos(), labelBefore);
    }

    void menu() {
        struct Expected {
            const char* name;
            const char* caption;
            const char* shortcut;
        };
        const Expected barItems[] = {
            {"meSoubor", "Soubor", ""},
            {"meVlozit", "Vložit", "F5"},
            {"meKonDoBunek", "Konverze do buněk", "F6"},
            {"meBunky", "Buňky", ""},
            {"meKonDoTable", "Konverze do TABLE", "F7"},
            {"meTest", "Test", "F9"},
            {"meKopirovat", "Kopírovat", "F8"},
            {"meNapoveda", "Nápověda", ""},
        };
        const QList<QAction*> bar = f->window->menuBar()->actions();
        QCOMPARE(bar.size(), 8);
        for (int i = 0; i < bar.size(); ++i) {
            QCOMPARE(bar[i]->text(), u8(barItems[i].caption));
            QCOMPARE(bar[i]->shortcut().toString(), QString::fromLatin1(barItems[i].shortcut));
            // An entry that opens a submenu is represented on the bar by the menu's own action, so
            // the object name is read from the QMenu there and from the action elsewhere.
            const QString name =
                bar[i]->menu() != nullptr ? bar[i]->menu()->objectName() : bar[i]->objectName();
            QCOMPARE(name, QString::fromLatin1(barItems[i].name));
        }
        // Right after the start there are no converted cells, and the menu that works on them has
        // to be disabled.
        QVERIFY(!f->window->cellsMenu()->menuAction()->isEnabled());

        // Turns a menu into a list that can be compared in one go: "-" for a separator, otherwise
        // the text, a bar and the shortcut. An entry without a shortcut ends in the bare bar.
        // toString() gives the portable form, so "Ctrl+S" reads the same in any language.
        const auto items = [&](const char* menuName) {
            QStringList out;
            for (QAction* a : f->child<QMenu>(menuName)->actions()) {
                out << (a->isSeparator() ? QStringLiteral("-")
                                         : a->text() + QLatin1Char('|') + a->shortcut().toString());
            }
            return out;
        };
        QCOMPARE(
            items("meSoubor"),
            QStringList({u8("Otevřít (txt)...|Ctrl+O"), u8("Otevřít tabulku z HTML...|"),
                         u8("Uložit jako (HTML)...|Ctrl+S"), u8("Načti parametry...|"),
                         u8("Možnosti tabulky...|"), "-", u8("Soubory v kódování Windows-1250|"),
                         u8("Soubory v kódování UTF-8|"), "-", u8("Proveď vše|F12"), "-",
                         u8("Zavřít bez uložení par.|"), u8("Zavřít|")}));
        QCOMPARE(items("meBunky"), QStringList({u8("Převrátit řádky|"), u8("Převrátit sloupce|"),
                                                u8("Převrátit šikmo|")}));
        QCOMPARE(items("meNapoveda"),
                 QStringList({u8("Verzování|"), u8("Nápověda|"), "-", u8("O programu...|")}));
    }

    void noTwoShortcutsCollide() {
        QSet<int> seen;
        for (const kalupa::MenuItem& item : kalupa::MainMenuItems()) {
            // Entries without a key share Key_unknown and would look like a collision with each
            // other, so they are left out.
            if (item.key.key() == Qt::Key_unknown) {
                continue;
            }
            // The combined value holds the modifiers and the key together, so Ctrl+O and a plain O
            // would count as different. Two actions on one key make it ambiguous in Qt, and then
            // neither is triggered.
            QVERIFY2(!seen.contains(item.key.toCombined()), item.name);
            seen.insert(item.key.toCombined());
        }
        // Five keys from F5 to F9, F12, Ctrl+O and Ctrl+S make eight. The count also catches a
        // shortcut that has been lost, which the loop alone would let through.
        QCOMPARE(seen.size(), 8);
    }

    void shortcutsFromEveryTab_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QKeySequence>("key");
        const char* tabs[] = {"input",  "cells",   "parameters", "test",
                              "styles", "columns", "output"};
        const std::pair<const char*, QKeySequence> keys[] = {
            {"meVlozit", QKeySequence(Qt::Key_F5)},
            {"meKonDoBunek", QKeySequence(Qt::Key_F6)},
            {"meKonDoTable", QKeySequence(Qt::Key_F7)},
            {"meKopirovat", QKeySequence(Qt::Key_F8)},
            {"meTest", QKeySequence(Qt::Key_F9)},
            {"mmSouProvedVse", QKeySequence(Qt::Key_F12)},
            {"mmSouOtevrit", QKeySequence(Qt::CTRL | Qt::Key_O)},
            {"mmSouUlozitJako", QKeySequence(Qt::CTRL | Qt::Key_S)},
        };
        // Seven tabs times eight keys give 56 rows with tags such as "cells meTest". The number t
        // is the page's index, so the names in tabs[] must keep the order checked in tabs().
        for (int t = 0; t < 7; ++t) {
            for (const auto& [name, key] : keys) {
                QTest::addRow("%s %s", tabs[t], name) << t << QString::fromLatin1(name) << key;
            }
        }
    }
    void shortcutsFromEveryTab() {
        QFETCH(int, tab);
        QFETCH(QString, action);
        QFETCH(QKeySequence, key);
        f->showActive();
        auto* pc = f->child<QTabWidget>("pcKarty");
        pc->setCurrentIndex(tab);
        // The focus on a control of the tab, where there is one.
        const QList<QWidget*> focusable = pc->currentWidget()->findChildren<QWidget*>();
        for (QWidget* w : focusable) {
            // Takes the first visible widget that Tab can reach. A control with the focus sees the
            // key first, so this shows that it does not swallow the shortcut.
            if (w->focusPolicy() & Qt::TabFocus && w->isVisible()) {
                w->setFocus();
                break;
            }
        }
        // Has to come before the key, as the action runs while the key is being sent.
        kalupa::FileDialog::setNextFileName(QString());  // cancel any dialog
        QAction* target = f->window->findChild<QAction*>(action);
        QVERIFY(target != nullptr);
        QSignalSpy spy(target, &QAction::triggered);
        // A page may have nothing that takes the focus; the key then goes to the window itself.
        QWidget* receiver =
            QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : f->window.get();
        QTest::keySequence(receiver, key);
        // Exactly one signal is expected: none means the key was swallowed or ambiguous, two would
        // run the action twice.
        QCOMPARE(spy.count(), 1);
    }
};

QTEST_MAIN(DesignTest)
#include "design_test.moc"
