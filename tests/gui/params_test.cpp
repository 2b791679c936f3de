// The parameter file written from and read into the window's controls, and the
// menu command that loads another file.
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTimer>

#include "app/clipboard_keeping.h"
#include "app/quit_signals.h"
#include "app/window_bounds.h"
#include "gui_support.h"

namespace {

// Lines 6 to 81 of a file written with every field at its default.
const QList<QByteArray> kDefaultTail = {
    "1",         "1",         "1",         "1",        "",          "",          "",
    "class=rs",  "class=rsc", "class=rsr", "class=rt", "class=rtc", "class=rtr", "class=rt",
    "class=rtc", "class=rtr", "",          "",         "",          "",          "",
    "",          "",          "",          "",         "",          "",          "",
    "N",         "N",         "A",         "A",        "A",         "N",         "<BR>",
    "A",         "N",         "N",         "A",        "N",         "2",         "A",
    "N",         "N",         "N",         "N",        "N",         "",          "",
    "",          "",          "",          "",         "N",         "N",         "N",
    "N",         "A",         "N",         "A",        "N",         "A",         "N",
    "A",         "N",         "1",         "",         "",          "",          "",
    "",          "",          "",          "",         "0",         "0"};

}  // namespace

class ParamsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<WindowFixture> f;

    QPlainTextEdit* memo(const char* name) const { return f->child<QPlainTextEdit>(name); }

private slots:
    void init() { f = std::make_unique<WindowFixture>(); }
    void cleanup() { f.reset(); }

    void defaultsFile() {
        f->start();
        f->close();
        const QList<QByteArray> lines = paramLines(f->paramPath());
        QCOMPARE(lines.size(), 81);
        QCOMPARE(lines[0], versionLine());
        QCOMPARE(lines.mid(5), kDefaultTail);
    }

    void boundsAreApplied() {
        QList<QByteArray> lines = defaultParamLines();
        lines[1] = "30";
        lines[2] = "40";
        lines[3] = "600";
        lines[4] = "450";
        writeParamLines(f->paramPath(), lines);
        MainWindow& w = f->start({"-n"});
        QCOMPARE(w.pos(), QPoint(40, 30));
        QCOMPARE(w.size(), QSize(600, 450));
    }

    // Stored bounds are kept when the window fits the screen, else brought
    // into it whole.
    void boundsFitTheScreen_data() {
        QTest::addColumn<QList<int>>("stored");  // top, left, width, height
        QTest::addColumn<QRect>("expected");     // as a part of the screen's area
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QTest::newRow("fits") << QList<int>{30, 40, 600, 450}
                              << QRect(area.left() + 40, area.top() + 30, 600, 450);
        QTest::newRow("far too wide") << QList<int>{30, 40, 2000000000, 450}
                                      << QRect(area.left(), area.top() + 30, area.width(), 450);
        QTest::newRow("title bar above the screen")
            << QList<int>{-5000, 40, 600, 450} << QRect(area.left() + 40, area.top(), 600, 450);
        QTest::newRow("off to the right and below")
            << QList<int>{area.height() + 100, area.width() + 100, 600, 450}
            << QRect(area.right() - 599, area.bottom() - 449, 600, 450);
    }
    void boundsFitTheScreen() {
        QFETCH(QList<int>, stored);
        QFETCH(QRect, expected);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QList<QByteArray> lines = defaultParamLines();
        // Lines 2 to 5; the positions counted from the area's corner.
        lines[1] = QByteArray::number(area.top() + stored[0]);
        lines[2] = QByteArray::number(area.left() + stored[1]);
        lines[3] = QByteArray::number(stored[2]);
        lines[4] = QByteArray::number(stored[3]);
        writeParamLines(f->paramPath(), lines);
        MainWindow& w = f->start();
        QCOMPARE(QRect(w.pos(), w.size()), expected);
        // The file keeps its lines: the bounds the window had when it closed.
        f->close();
        const QList<QByteArray> saved = paramLines(f->paramPath());
        QCOMPARE(saved.mid(1, 4),
                 (QList<QByteArray>{
                     QByteArray::number(expected.top()), QByteArray::number(expected.left()),
                     QByteArray::number(expected.width()), QByteArray::number(expected.height())}));
    }

    // The window manager's frame fits as well: the title bar above the window
    // and the edges around it stay on the screen (800x600, a frame 1 pixel
    // wide with a title bar of 24, as openbox draws it).
    void frameFitsASmallScreen_data() {
        QTest::addColumn<QRect>("bounds");  // the frame's position, the inside's size
        QTest::addColumn<QRect>("fitted");
        QTest::newRow("fits") << QRect(10, 10, 696, 499) << QRect(10, 10, 696, 499);
        QTest::newRow("the screen's size") << QRect(0, 0, 800, 600) << QRect(0, 0, 798, 575);
        QTest::newRow("bottom edge below") << QRect(100, 100, 696, 499) << QRect(100, 76, 696, 499);
        QTest::newRow("twice the starting size") << QRect(0, 0, 1392, 998) << QRect(0, 0, 798, 575);
    }
    void frameFitsASmallScreen() {
        QFETCH(QRect, bounds);
        QFETCH(QRect, fitted);
        const QRect screen(0, 0, 800, 600);
        const QMargins frame(1, 24, 1, 1);
        QCOMPARE(kalupa::FitIntoScreens(bounds, {screen}, frame), fitted);
        QVERIFY(screen.contains(QRect(fitted.topLeft(), fitted.size().grownBy(frame))));
    }

    void roundTripThroughTheControls() {
        MainWindow& w = f->start();
        f->button("chbTdDoRady")->setChecked(true);
        f->button("rbMezery")->setChecked(true);
        f->edit("e1LP")->setText(u8("před"));
        f->edit("eVAlignMax")->setText(QStringLiteral("007"));
        memo("memoTestPred")->setPlainText(QStringLiteral("a\n\nb "));
        w.document().columns().grid.setCell(2, 1, "class=x");
        f->close();
        const QList<QByteArray> lines = paramLines(f->paramPath());
        QCOMPARE(lines[34], QByteArray("A"));  // chbTdDoRady
        QCOMPARE(lines[43], QByteArray("N"));  // rbTab
        QCOMPARE(lines[44], QByteArray("A"));  // rbMezery
        QCOMPARE(lines[21], QByteArray("p\xF8"
                                       "ed"));       // e1LP
        QCOMPARE(lines[72], QByteArray("class=x"));  // row 1, "Parametry TH"
        QCOMPARE(lines.mid(79), QList<QByteArray>({"3", "a*", "*", "b *", "0"}));

        f->start();
        QVERIFY(f->button("chbTdDoRady")->isChecked());
        QVERIFY(!f->button("rbTab")->isChecked());
        QVERIFY(f->button("rbMezery")->isChecked());
        QCOMPARE(f->edit("e1LP")->text(), u8("před"));
        QCOMPARE(f->edit("eVAlignMax")->text(), QStringLiteral("7"));
        QCOMPARE(memo("memoTestPred")->toPlainText(), QStringLiteral("a\n\nb \n"));
        QCOMPARE(std::string(f->window->document().columns().grid.cell(2, 1)),
                 std::string("class=x"));
    }

    void radioAndCheckLines_data() {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<bool>("firstOn");
        QTest::addColumn<bool>("secondOn");
        QTest::newRow("A N") << QByteArray("A") << QByteArray("N") << true << false;
        QTest::newRow("N A") << QByteArray("N") << QByteArray("A") << false << true;
        // Loading does not force a choice: a group may end up with no button on.
        QTest::newRow("N N leaves both off")
            << QByteArray("N") << QByteArray("N") << false << false;
        // The later line wins, because switching the second button on switches the first one off.
        QTest::newRow("A A leaves the second on")
            << QByteArray("A") << QByteArray("A") << false << true;
        // Just the exact text "A" means on. A lower case letter, an empty line or, in the next
        // row, a trailing blank all mean off.
        QTest::newRow("lower case a") << QByteArray("a") << QByteArray("") << false << false;
        QTest::newRow("A and a blank") << QByteArray("A ") << QByteArray("N") << false << false;
    }
    void radioAndCheckLines() {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(bool, firstOn);
        QFETCH(bool, secondOn);
        QList<QByteArray> lines = defaultParamLines();
        lines[37] = first;   // rbNbsp
        lines[38] = second;  // rbJine
        // The check box gets the same text as the first radio button but has no rival, so in the
        // "A A" row it stays on while rbNbsp goes off.
        lines[35] = first;   // chbTable
        writeParamLines(f->paramPath(), lines);
        f->start({"-n"});
        QCOMPARE(f->button("rbNbsp")->isChecked(), firstOn);
        QCOMPARE(f->button("rbJine")->isChecked(), secondOn);
        QCOMPARE(f->button("chbTable")->isChecked(), first == "A");
        // The user's clicks still exclude each other afterwards.
        f->button("rbNbsp")->click();
        QVERIFY(f->button("rbNbsp")->isChecked());
        // This tells most in the rows "N A" and "A A", where rbJine was on before the click.
        QVERIFY(!f->button("rbJine")->isChecked());
    }

    // The limits bind the user's typing and not the file, so 300 characters pass a limit of 200
    // and nine digits pass a limit of 5.
    void longTextsLoadWhole() {
        QList<QByteArray> lines = defaultParamLines();
        lines[21] = QByteArray(300, 'x');  // e1LP, limit 200
        lines[45] = "123456789";           // eMezeraPocet, limit 5
        writeParamLines(f->paramPath(), lines);
        f->start({"-n"});
        QCOMPARE(f->edit("e1LP")->text().size(), 300);
        QCOMPARE(f->edit("eMezeraPocet")->text(), QStringLiteral("123456789"));
    }

    void loadAnotherFile() {
        QList<QByteArray> lines = defaultParamLines();
        lines[5] = "5";
        QDir(f->dir.path()).mkdir(QStringLiteral("other"));
        const QString other = f->path(QStringLiteral("other/p.dat"));
        writeParamLines(other, lines);
        f->start();
        kalupa::FileDialog::setNextFileName(other);
        f->window->findChild<QAction*>("mmSouNactiParametry")->trigger();
        // The current settings were saved first.
        QCOMPARE(paramLines(f->paramPath()).size(), 81);
        QCOMPARE(kalupa::FileDialog::lastRequest()->title, u8("Načíst parametry"));
        // The dialog opens where the parameter file is, the file proposed by
        // its path: a bare name would be looked for in the current folder.
        QCOMPARE(kalupa::FileDialog::lastRequest()->initialDir, f->dir.path());
        QCOMPARE(kalupa::FileDialog::lastRequest()->proposedFile, f->paramPath());
        QCOMPARE(QFile::decodeName(QByteArray::fromStdString(f->window->appState().paramDir)),
                 f->path(QStringLiteral("other/")));
        QCOMPARE(f->window->appState().paramFileName, std::string("p.dat"));
        QCOMPARE(f->edit("eRa")->text(), QStringLiteral("5"));
        f->edit("eRa")->setText(QStringLiteral("6"));
        f->window->document().cells().setCountText(kalupa::CountField::Rows, "6");
        f->close();
        QCOMPARE(paramLines(other)[5], QByteArray("6"));
    }

    void loadCancelledHasSaved() {
        f->start();
        kalupa::FileDialog::setNextFileName(QString());
        f->window->loadParameterFileFrom();
        QCOMPARE(paramLines(f->paramPath()).size(), 81);
        QCOMPARE(f->window->appState().paramFileName, std::string("data_kalupa.dat"));
    }

    void loadOfAMissingFileAsksThenCloseCreatesIt() {
        f->start();
        const QString missing = f->path(QStringLiteral("new.dat"));
        // Going back leaves the parameter file in use.
        kalupa::FileDialog::setNextFileName(missing);
        f->window->loadParameterFileFrom();
        QCOMPARE(f->questions.size(), 1);
        QVERIFY2(f->questions[0].contains(u8("„new.dat“ neexistuje")), qPrintable(f->questions[0]));
        QCOMPARE(f->window->appState().paramFileName, std::string("data_kalupa.dat"));
        // Yes: the settings go into the new file at close.
        f->answers = {true};
        kalupa::FileDialog::setNextFileName(missing);
        f->window->loadParameterFileFrom();
        QCOMPARE(f->window->appState().paramFileName, std::string("new.dat"));
        QVERIFY(f->messages.isEmpty());
        QVERIFY(!QFile::exists(missing));
        f->close();
        QCOMPARE(paramLines(missing).size(), 81);
    }

    void loadWithSavingDisabledWritesNothing() {
        f->start({"-n"});
        kalupa::FileDialog::setNextFileName(f->path(QStringLiteral("new.dat")));
        f->window->loadParameterFileFrom();
        f->close();
        QVERIFY(QDir(f->dir.path()).entryList(QDir::Files).isEmpty());
    }

    // A settings folder that does not exist yet is made, private, by the
    // first save; -n makes none, and a save that cannot succeed stays silent.
    void firstSaveMakesTheSettingsFolder() {
        const QString folder = f->path(QStringLiteral("config/kalupa/"));
        {
            MainWindow window(folder, {QStringLiteral("-n")});
            window.close();
        }
        QVERIFY(!QFileInfo::exists(f->path(QStringLiteral("config"))));
        {
            MainWindow window(folder, {});
            window.close();
        }
        QCOMPARE(paramLines(folder + QStringLiteral("data_kalupa.dat")).size(), 81);
        for (const QString& made : {f->path(QStringLiteral("config")), folder}) {
            struct stat st {};
            QCOMPARE(::stat(QFile::encodeName(made).constData(), &st), 0);
            QCOMPARE(st.st_mode & 07777, 0700u);
        }
        writeAll(f->path(QStringLiteral("blocked")), "x");
        {
            MainWindow window(f->path(QStringLiteral("blocked/kalupa/")), {});
            window.close();
        }
        QVERIFY(f->messages.isEmpty());
    }

    // A close whose parameter file cannot be written says so and lets the
    // user go back; a close that asks nothing (a signal, the batch mode), one
    // without saving and one that saves asks nothing.
    void closeWarnsWhenTheSettingsAreNotSaved_data() {
        QTest::addColumn<bool>("blocked");  // the file's folder is a plain file
        QTest::addColumn<QString>("how");   // "close", "unasked", "without saving"
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<int>("questions");
        QTest::addColumn<bool>("closed");
        QTest::newRow("saved") << false << "close" << QList<bool>{} << 0 << true;
        QTest::newRow("close anyway") << true << "close" << QList<bool>{true} << 1 << true;
        QTest::newRow("back") << true << "close" << QList<bool>{false} << 1 << false;
        QTest::newRow("unasked") << true << "unasked" << QList<bool>{} << 0 << true;
        QTest::newRow("without saving") << true << "without saving" << QList<bool>{} << 0 << true;
    }
    void closeWarnsWhenTheSettingsAreNotSaved() {
        QFETCH(bool, blocked);
        QFETCH(QString, how);
        QFETCH(QList<bool>, answers);
        QFETCH(int, questions);
        QFETCH(bool, closed);
        const QString folder = f->path(QStringLiteral("settings"));
        if (blocked) {
            writeAll(folder, "a file where the folder should be");
        } else {
            QVERIFY(QDir().mkdir(folder));
        }
        const QString file = folder + QStringLiteral("/p.dat");
        MainWindow& w = f->start({QStringLiteral("-d"), file});
        w.show();
        f->edit("eJine")->setText(QStringLiteral("<P>"));
        f->answers = answers;
        if (how == "unasked") {
            w.closeUnasked();
        } else if (how == "without saving") {
            w.closeWithoutSaving();
        } else {
            w.closeWindow();
        }
        QCOMPARE(f->questions.size(), questions);
        QCOMPARE(w.isVisible(), !closed);
        if (questions > 0) {
            QVERIFY(f->questions[0].startsWith(u8("Nastavení se nepodařilo uložit:\n") + file +
                                               u8(": není to adresář")));
            QVERIFY(f->questions[0].endsWith(u8("změny nastavení se ztratí.")));
        }
        if (!closed) {
            // Back in the window, the user makes room and closes again.
            QVERIFY(QFile::remove(folder) && QDir().mkdir(folder));
            w.closeWindow();
            QCOMPARE(f->questions.size(), 1);
            QVERIFY(!w.isVisible());
        }
        QCOMPARE(QFile::exists(file), !blocked || !closed);
        if (QFile::exists(file)) {
            QCOMPARE(paramLines(file)[39], QByteArray("<P>"));
        }
    }

    // A parameter file that is a FIFO or a device is never replaced: the
    // close names it in its warning and the node stays as it was, with
    // nothing made beside it. One too large to be read is left unread and
    // unsaved. (A device node is made only by root.)
    void closeNeverReplacesWhatIsNoFile_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("FIFO") << "fifo" << u8("není to obyčejný soubor");
        QTest::newRow("device") << "device" << u8("není to obyčejný soubor");
        QTest::newRow("too large") << "large" << u8("je větší než 16 MiB, zůstal, jak byl");
    }
    void closeNeverReplacesWhatIsNoFile() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const QString folder = f->path(QStringLiteral("nodes"));
        QVERIFY(QDir().mkdir(folder));
        const QString file = folder + QStringLiteral("/p.dat");
        const QByteArray name = QFile::encodeName(file);
        struct stat zero {};
        if (kind == "fifo") {
            QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        } else if (kind == "device") {
            if (::stat("/dev/zero", &zero) != 0 ||
                ::mknod(name.constData(), S_IFCHR | 0666, zero.st_rdev) != 0) {
                QSKIP("a device node needs root");
            }
        } else {
            writeAll(file, "Verze 1.0\r\n");
            QVERIFY(QFile::resize(file, qint64{3} << 30));
        }
        struct stat before {};
        QCOMPARE(::lstat(name.constData(), &before), 0);
        MainWindow& w = f->start({QStringLiteral("-d"), file});
        w.show();
        f->edit("eJine")->setText(QStringLiteral("<P>"));
        f->answers = {true};
        w.closeWindow();
        QCOMPARE(f->questions.size(), 1);
        QCOMPARE(f->questions[0], u8("Nastavení se nepodařilo uložit:\n") + file + u8(": ") +
                                      reason +
                                      u8("\n\nZavřete-li okno teď, změny nastavení se ztratí."));
        QVERIFY2(f->messages.isEmpty(), "no version message: the file was not read");
        struct stat after {};
        QCOMPARE(::lstat(name.constData(), &after), 0);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_size, before.st_size);
        // Beside a file left unread the folder's lock is taken as for any save.
        const QStringList entries =
            kind == "large" ? QStringList{QStringLiteral(".kalupa.lock"), QStringLiteral("p.dat")}
                            : QStringList{QStringLiteral("p.dat")};
        QCOMPARE(
            QDir(folder).entryList(
                QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
            entries);
    }

    // A close whose clipboard text the background copy cannot take over says
    // why, with the window back on the screen, and lets the user go back and
    // save the markup; a close that hands it over, and a quit request, ask
    // nothing.
    void closeWarnsWhenTheClipboardIsNotKept_data() {
        QTest::addColumn<QStringList>("handOvers");  // each attempt's answer, "" taken over
        QTest::addColumn<bool>("unasked");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<int>("questions");
        QTest::addColumn<bool>("closed");
        const QString refused = u8("kompozitor nedal oknu Kalupy fokus klávesnice");
        QTest::newRow("kept") << QStringList{""} << false << QList<bool>{} << 0 << true;
        QTest::newRow("close anyway")
            << QStringList{refused} << false << QList<bool>{true} << 1 << true;
        QTest::newRow("back, then kept")
            << QStringList{refused, ""} << false << QList<bool>{false} << 1 << false;
        QTest::newRow("quit request") << QStringList{refused} << true << QList<bool>{} << 0 << true;
    }
    void closeWarnsWhenTheClipboardIsNotKept() {
        QFETCH(QStringList, handOvers);
        QFETCH(bool, unasked);
        QFETCH(QList<bool>, answers);
        QFETCH(int, questions);
        QFETCH(bool, closed);
        int attempts = 0;
        bool hiddenDuringHandOver = false;
        MainWindow& w = f->start({"-n"});
        kalupa::ClipboardKeeping::setStandIn([&](const std::atomic<bool>&) {
            hiddenDuringHandOver = !w.isVisible();
            return handOvers.value(attempts++).toStdString();
        });
        w.show();
        f->answers = answers;
        unasked ? w.closeUnasked() : w.closeWindow();
        QCOMPARE(f->questions.size(), questions);
        QCOMPARE(w.isVisible(), !closed);
        QCOMPARE(attempts, unasked ? 0 : 1);
        QCOMPARE(hiddenDuringHandOver, !unasked);
        if (questions > 0) {
            QVERIFY(f->questions[0].startsWith(u8("Obsah schránky po zavření okna nezůstane: ") +
                                               handOvers[0] + u8(".")));
            QVERIFY(f->questions[0].contains(u8("„Uložit jako (HTML)...“")));
        }
        if (!closed) {
            // Back in the window, the user may save the markup; the next close
            // tries again.
            w.closeWindow();
            QCOMPARE(attempts, 2);
            QCOMPARE(f->questions.size(), 1);
            QVERIFY(!w.isVisible());
        }
        kalupa::ClipboardKeeping::setStandIn({});
    }

    // The hand-over runs beside the window's event loop: timers fire (a
    // desktop's ping is answered) while it waits, and a quit signal stops
    // it within a moment, closes the window without a question and says
    // why on standard error.
    void closeKeepsItsEventLoopDuringTheHandOver_data() {
        QTest::addColumn<bool>("quitSignal");
        QTest::newRow("handed over") << false;
        QTest::newRow("SIGTERM meanwhile") << true;
    }
    void closeKeepsItsEventLoopDuringTheHandOver() {
        QFETCH(bool, quitSignal);
        MainWindow& w = f->start({"-n"});
        kalupa::CloseOnQuitRequests(&w, [&w] { w.closeUnasked(); });
        std::atomic<bool> timerFired{false};
        std::atomic<bool> stopSeen{false};
        kalupa::ClipboardKeeping::setStandIn([&](const std::atomic<bool>& stop) {
            // Waits as a compositor that takes its time would, up to 20 s.
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (std::chrono::steady_clock::now() < end) {
                if (stop) {
                    stopSeen = true;
                    return std::string("zastaveno");
                }
                if (timerFired && !quitSignal) {
                    return std::string();
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            return std::string("událostní smyčka neběží");
        });
        w.show();
        QTimer::singleShot(50, [&] {
            timerFired = true;
            if (quitSignal) {
                std::raise(SIGTERM);
            }
        });
        w.closeWindow();
        kalupa::ClipboardKeeping::setStandIn({});
        QVERIFY(timerFired);
        QCOMPARE(stopSeen.load(), quitSignal);
        QVERIFY(!w.isVisible());
        QVERIFY(f->questions.isEmpty());
        QCOMPARE(w.exitCode(), quitSignal ? 1 : 0);
    }

    void versionMismatchFromTheMenu() {
        const QString other = f->path(QStringLiteral("old.dat"));
        writeParamLines(other, {"v" + versionLine().mid(1), "0", "0", "0", "0", "9"});
        f->start({"-n"});
        kalupa::FileDialog::setNextFileName(other);
        f->window->loadParameterFileFrom();
        QCOMPARE(
            f->messages,
            QStringList{u8(
                "Verze tohoto datového souboru neodpovídá verzi programu. Soubor není načten.")});
        QCOMPARE(f->edit("eRa")->text(), QStringLiteral("1"));
    }
};

QTEST_MAIN(ParamsTest)
#include "params_test.moc"
