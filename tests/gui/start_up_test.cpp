// Start-up: the command line, the parameter file read at start and written at
// close, and the batch mode.
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QTableView>

#include <csignal>

#include "app/quit_signals.h"
#include "gui_support.h"

// Drives the real window through its start, its close and its batch run, and checks the files,
// fields and messages that result. A parameter file has to be written before f->start(), which
// reads it; the outcome is then read from the window's widgets, from f->messages or, after a
// close, from the file itself. The batch run begins only once the window is shown, so a test can
// still change fields or the clipboard between start() and show(). Functions ending in _data
// supply the rows for the test of the same name.
class StartUpTest : public QObject {
    Q_OBJECT
    std::unique_ptr<WindowFixture> f;

private slots:
    // Qt Test calls this before every test function and every data row, so each row starts with a
    // new fixture and finds no file an earlier row saved.
    void init() { f = std::make_unique<WindowFixture>(); }
    void cleanup() { f.reset(); }

    void freshState() {
        MainWindow& w = f->start();
        const kalupa::AppState& s = w.appState();
        QCOMPARE(s.versionText, std::string(kalupa::kVersionText));
        QCOMPARE(w.document().cells().selectedColumn, -1);
        QCOMPARE(w.document().cells().columnAlignment, std::string("L"));
        QCOMPARE(s.paramFileName, std::string("data_kalupa.dat"));
        // paramDir holds bytes in the file-name encoding, hence the decoding, and it ends with a
        // slash.
        QCOMPARE(QFile::decodeName(QByteArray::fromStdString(s.paramDir)),
                 f->dir.path() + QStringLiteral("/"));
        QVERIFY(s.lastTextFile.empty() && s.lastHtmlFile.empty());
        QCOMPARE(QFile::decodeName(QByteArray::fromStdString(s.lastTextDir)), QDir::homePath());
        QCOMPARE(QFile::decodeName(QByteArray::fromStdString(s.lastHtmlDir)), QDir::homePath());
        QVERIFY(!s.doAllAndClose);
        QVERIFY(s.saveParamsEnabled && s.saveParamsOnClose);
    }

    // Which file the window saves into at close, by the command line.
    void savedFileByArguments_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("saved");  // "" for none
        QTest::newRow("none") << QStringList() << "data_kalupa.dat";
        QTest::newRow("-n") << QStringList{"-n"} << "";
        QTest::newRow("-d name") << QStringList{"-d", "p.dat"} << "p.dat";
        QTest::newRow("-d into a subfolder") << QStringList{"-d", "sub/p.dat"} << "sub/p.dat";
        // With no word after it, "-d" names nothing and the default file stays in use.
        QTest::newRow("-d last") << QStringList{"-d"} << "data_kalupa.dat";
        // The word after "-d" is taken as a name even when it looks like an option: the file is
        // called "-a" and the batch mode stays off.
        QTest::newRow("-d -a") << QStringList{"-d", "-a"} << "-a";
        // After "-w" the "-n" does not turn saving off.
        QTest::newRow("-w -n") << QStringList{"-w", "-n"} << "data_kalupa.dat";
        // The last "-d" wins, and a.dat is not created at all.
        QTest::newRow("two -d") << QStringList{"-d", "a.dat", "-d", "b.dat"} << "b.dat";
        // Options are case sensitive, so "-N" does not stop the save and "-D" does not take
        // file.txt as its name.
        QTest::newRow("upper case and names")
            << QStringList{"-N", "-D", "file.txt"} << "data_kalupa.dat";
    }
    void savedFileByArguments() {
        QFETCH(QStringList, args);
        QFETCH(QString, saved);
        // Made for every row, though one row saves there; it never shows in the lists below, which
        // hold files only.
        QDir(f->dir.path()).mkdir(QStringLiteral("sub"));
        MainWindow& w = f->start(args);
        QVERIFY(!w.appState().doAllAndClose);
        f->close();
        QStringList files = QDir(f->dir.path()).entryList(QDir::Files);
        files += QDir(f->path(QStringLiteral("sub")))
                     .entryList(QDir::Files)
                     .replaceInStrings(QRegularExpression("^"), "sub/");
        // Comparing the whole list also catches a file that should not have been written, such as
        // a.dat in the row with two "-d".
        QCOMPARE(files, saved.isEmpty() ? QStringList() : QStringList{saved});
        if (!saved.isEmpty()) {
            QCOMPARE(paramLines(f->path(saved)).size(), 81);
        }
    }

    void closeWithoutSaving() {
        // The version line alone is far shorter than the 81 lines a save writes, so unchanged
        // bytes at the end prove that nothing was saved.
        writeAll(f->paramPath(), versionLine() + "\r\n");
        f->start();
        f->window->findChild<QAction*>("mmZavritBezUlozenPar")->trigger();
        QVERIFY(!f->window->isVisible());
        QCOMPARE(readAll(f->paramPath()), versionLine() + "\r\n");
    }

    void closeSaves() {
        f->start();
        f->window->findChild<QAction*>("mmZavrit")->trigger();
        QCOMPARE(paramLines(f->paramPath()).size(), 81);
    }

    void loadAtStartRunsTheChangeOperations() {
        QList<QByteArray> lines = defaultParamLines();
        lines[5] = "3";            // eRa
        lines[6] = "2";            // eSl
        lines[70] = "2";           // ePocetSloupcu
        // Each row of the column table takes eight lines. Row 1 has indexes 71 to 78, so row 2
        // goes in at 79 and moves the test text count from 79 to 87; without these lines the count
        // set to 2 above would not match the file.
        lines.insert(79, 8, "x");  // row 2 of the column table
        writeParamLines(f->paramPath(), lines);
        MainWindow& w = f->start({"-n"});
        QCOMPARE(w.findChild<QTableView*>("sgBunky")->model()->rowCount(), 3);
        QCOMPARE(w.findChild<QTableView*>("sgBunky")->model()->columnCount(), 2);
        // Sections count from 0: the second row of the cells is labelled 1, while the second row
        // of the column table below is labelled 2.
        QCOMPARE(
            w.findChild<QTableView*>("sgBunky")->model()->headerData(1, Qt::Vertical).toString(),
            u8("Řádek 1"));
        QCOMPARE(w.findChild<QLineEdit*>("ePocetSloupcu")->text(), QStringLiteral("2"));
        auto* columns = w.findChild<QTableView*>("sgSloupce")->model();
        QCOMPARE(columns->rowCount(), 2);
        QCOMPARE(columns->headerData(1, Qt::Vertical).toString(), QStringLiteral("2"));
        QCOMPARE(columns->index(1, 0).data().toString(), QStringLiteral("x"));
    }

    void versionMismatchAtStart() {
        QList<QByteArray> lines = defaultParamLines();
        lines[0] = "Verze 1.2";
        // A value that must not arrive: eRa still shows 1 after the refused load.
        lines[5] = "7";
        writeParamLines(f->paramPath(), lines);
        MainWindow& w = f->start();
        QCOMPARE(
            f->messages,
            QStringList{u8(
                "Verze tohoto datového souboru neodpovídá verzi programu. Soubor není načten.")});
        QCOMPARE(w.findChild<QLineEdit*>("eRa")->text(), QStringLiteral("1"));
        f->close();
        // The close still saves, which puts the current version line in place of the old one.
        QCOMPARE(paramLines(f->paramPath())[0], versionLine());
    }

    void loadErrorStopsTheStartUp() {
        QList<QByteArray> lines = defaultParamLines();
        lines[5] = "4";      // eRa, applied
        lines[45] = "";      // eMezeraPocet empty reads as 0
        // This line comes after the two above, so they are already applied when the load stops
        // here; what was read before the error is kept.
        lines[79] = "zero";  // test text count: no number
        writeParamLines(f->paramPath(), lines);
        MainWindow& w = f->start({"-n"});
        QCOMPARE(f->messages.size(), 1);
        QVERIFY(f->messages[0].contains(QStringLiteral("zero")));
        QCOMPARE(w.findChild<QLineEdit*>("eRa")->text(), QStringLiteral("4"));
        QCOMPARE(w.findChild<QLineEdit*>("eMezeraPocet")->text(), QStringLiteral("0"));
    }

    void batchMode_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("saves");
        QTest::newRow("-a") << QStringList{"-a"} << true;
        QTest::newRow("-a -n") << QStringList{"-a", "-n"} << false;
    }
    void batchMode() {
        QFETCH(QStringList, args);
        QFETCH(bool, saves);
        QList<QByteArray> lines = defaultParamLines();
        lines[1] = "12";  // Top: a save writes the window's own
        writeParamLines(f->paramPath(), lines);
        const QByteArray before = readAll(f->paramPath());
        // The clipboard is both the input and the output of the batch run: the markup replaces
        // this text.
        QApplication::clipboard()->setText(QStringLiteral("a\tb"));
        f->messages.clear();
        MainWindow& w = f->start(args);
        QVERIFY(w.appState().doAllAndClose);
        w.show();
        QTRY_VERIFY(!w.isVisible());
        QCOMPARE(
            QApplication::clipboard()->text(),
            QStringLiteral("<center>\r\n<table>\r\n<thead>\r\n<tr>\r\n<th>a</th>\r\n<th>b</th>\r\n"
                           "</tr>\r\n</thead>\r\n</table>\r\n</center>\r\n"));
        // Without the changed Top a save could write the same bytes again, and this comparison
        // could not tell a save from none.
        QCOMPARE(readAll(f->paramPath()) != before, saves);
        QCOMPARE(paramLines(f->paramPath()).size(), 81);
    }

    void batchModeWithAnErrorStaysOpen() {
        QList<QByteArray> lines = defaultParamLines();
        lines[33] = "A";  // chbOdskoky
        writeParamLines(f->paramPath(), lines);
        MainWindow& w = f->start({"-a", "-n"});
        // Set after the load, so it is the conversion that meets the bad number, not the reading
        // of the file.
        w.findChild<QLineEdit*>("eMezeraPocet")->setText(QStringLiteral("x"));
        QApplication::clipboard()->setText(QStringLiteral("a"));
        w.show();
        // A fixed wait, because staying open is no event to wait for: the window is visible from
        // the start, and a check that retries would pass before the batch run began.
        QTest::qWait(50);
        QVERIFY(w.isVisible());
        // The one message shows that the run did take place and failed.
        QCOMPARE(f->messages.size(), 1);
    }

    // The batch mode keeps the default action of SIGTERM and SIGHUP, set as
    // it starts, until it has set the clipboard: a step that fails leaves
    // it so, and a signal then ends the program at once, its box open or
    // not; once the markup is on the clipboard a signal closes the window
    // as "Zavřít" does again.
    void batchModeEndsAtOnceOnSignals_data() {
        QTest::addColumn<bool>("fails");
        QTest::newRow("clipboard set") << false;
        QTest::newRow("a step failed") << true;
    }
    void batchModeEndsAtOnceOnSignals() {
        QFETCH(bool, fails);
        // Given a null new action, sigaction only reports the current one and changes nothing.
        const auto action = [](int signal) {
            struct sigaction now {};
            ::sigaction(signal, nullptr, &now);
            return now.sa_handler;
        };
        QList<QByteArray> lines = defaultParamLines();
        lines[33] = "A";  // chbOdskoky: the indent's count is used
        writeParamLines(f->paramPath(), lines);
        // Has to come before the window is connected to the signals below, so that the connection
        // leaves the default action in place.
        kalupa::EndAtOnceOnQuitSignals(true);
        MainWindow& w = f->start({"-a", "-n"});
        kalupa::CloseOnQuitRequests(&w);
        QVERIFY(action(SIGTERM) == SIG_DFL);
        QVERIFY(action(SIGHUP) == SIG_DFL);
        if (fails) {
            w.findChild<QLineEdit*>("eMezeraPocet")->setText(QStringLiteral("x"));
        }
        // Drops whatever the start reported, so that the count of 1 below can only come from the
        // batch run.
        f->messages.clear();
        QApplication::clipboard()->setText(QStringLiteral("a\tb"));
        w.show();
        if (fails) {
            QTRY_COMPARE(f->messages.size(), 1);
            QVERIFY(w.isVisible());
        } else {
            QTRY_VERIFY(!w.isVisible());
        }
        // One comparison serves both rows: after a failed step the default action is still set,
        // after a success a handler has replaced it. The closed window still exists here, and the
        // handler lasts as long as it does.
        QCOMPARE(action(SIGTERM) == SIG_DFL, fails);
        QCOMPARE(action(SIGHUP) == SIG_DFL, fails);
        // This setting is made outside the window, so resetting the fixture would not undo it.
        kalupa::EndAtOnceOnQuitSignals(false);
    }
};

// The class has Q_OBJECT inside a .cpp file, so its moc output must be included after the class
// for the program to link.
QTEST_MAIN(StartUpTest)
#include "start_up_test.moc"
