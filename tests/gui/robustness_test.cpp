// The window under hostile settings and endings: size limits of "Konverze do
// TABLE", no raw exception names, the backup of a parameter file the load did
// not take whole, and closing by signal.
#include <sys/stat.h>
#include <QDialog>
#include <QFile>
#include <QTimer>
#include <csignal>
#include <new>
#include <stdexcept>

#include "app/quit_signals.h"
#include "clipboard/system_clipboard.h"
#include "gui_support.h"

class RobustnessTest : public QObject {
    Q_OBJECT
    std::unique_ptr<WindowFixture> f;

    const QString tooLarge = u8("Tabulka je příliš velká.");

private slots:
    void init() { f = std::make_unique<WindowFixture>(); }
    void cleanup() { f.reset(); }

    // Counts and settings within the fields' limits or loaded from a file
    // that would make the markup too large stop at once with the message,
    // leaving the output as it was.
    void generatorSizeLimits_data() {
        QTest::addColumn<int>("line");  // of the parameter file, from 1
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("cols");
        QTest::newRow("99999 x 99999 typed") << 0 << QByteArray() << "99999"
                                             << "99999";
        QTest::newRow("huge indentation") << 46 << QByteArray("2147483647") << "3"
                                          << "3";
        QTest::newRow("indentation too large for 300 rows") << 46 << QByteArray("16777214") << "300"
                                                            << "3";
    }
    void generatorSizeLimits() {
        QFETCH(int, line);
        QFETCH(QByteArray, value);
        QFETCH(QString, rows);
        QFETCH(QString, cols);
        QList<QByteArray> lines = defaultParamLines();
        lines[33] = "A";  // chbOdskoky
        lines[43] = "N";  // rbTab
        lines[44] = "A";  // rbMezery
        if (line > 0) {
            lines[line - 1] = value;
        }
        writeParamLines(f->paramPath(), lines);
        MainWindow& w = f->start({"-n"});
        for (const auto& [name, text] : {std::pair{"eRa", rows}, std::pair{"eSl", cols}}) {
            f->edit(name)->selectAll();
            typeText(f->edit(name), text);  // as the user types it
        }
        QCOMPARE(w.document().cells().countText(kalupa::CountField::Rows), rows.toStdString());
        QElapsedTimer timer;
        timer.start();
        w.convertToTable();
        QVERIFY2(timer.elapsed() < 5000, "refused before any work");
        QCOMPARE(f->messages, QStringList{tooLarge});
        QVERIFY(w.outputBytes().empty());
    }

    // A failure without a message of the program's own never shows the
    // library's name for it.
    void noRawExceptionNames_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("shown");
        QTest::newRow("bad_alloc") << 0 << tooLarge;
        QTest::newRow("length_error") << 1 << tooLarge;
        QTest::newRow("other") << 2 << u8("Operaci nelze dokončit.");
        // The clipboard's own message, as the batch mode prints it.
        QTest::newRow("clipboard")
            << 3 << u8("Schránku nelze přečíst: obsah schránky má víc než 9 bajtů.");
    }
    void noRawExceptionNames() {
        QFETCH(int, kind);
        QFETCH(QString, shown);
        MainWindow& w = f->start({"-n"});
        if (kind == 0) {
            w.showError(std::bad_alloc());
        } else if (kind == 1) {
            w.showError(std::length_error("basic_string::_M_create"));
        } else if (kind == 2) {
            w.showError(std::out_of_range("vector::_M_range_check"));
        } else {
            w.showError(kalupa::ClipboardError(cp(shown.toUtf8().constData())));
        }
        QCOMPARE(f->messages, QStringList{shown});
    }

    // A count loaded from a file costs nothing until cells are filled.
    void hugeCountsCostNoCells() {
        QList<QByteArray> lines = defaultParamLines();
        lines[5] = "16777214";  // eRa
        lines[6] = "16777214";  // eSl
        writeParamLines(f->paramPath(), lines);
        MainWindow& w = f->start({"-n"});
        QVERIFY(f->messages.isEmpty());
        const kalupa::CellGrid& grid = w.document().cells().grid;
        QCOMPARE(grid.rowCount(), 16777215);
        QVERIFY(grid.writtenRowCount() < 4);
        QCOMPARE(grid.cell(0, 16777213), cp("Řádek 2"));
        QCOMPARE(grid.cell(0, 16777214), cp("Řádek 1"));
        QCOMPARE(grid.cell(16777214, 0), std::string_view("<--"));
    }

    // Before the first save after a load that was not whole, the old file is
    // kept as data_kalupa.dat.bak; a whole load makes no backup.
    void backupOfAFileNotLoadedWhole_data() {
        QTest::addColumn<int>(
            "damage");  // 0 none, 1 bad line 8, 2 old version, 3 cut after line 10
        QTest::addColumn<bool>("backup");
        QTest::newRow("whole") << 0 << false;
        QTest::newRow("bad line") << 1 << true;
        QTest::newRow("other version") << 2 << true;
        QTest::newRow("ends early") << 3 << true;
    }
    void backupOfAFileNotLoadedWhole() {
        QFETCH(int, damage);
        QFETCH(bool, backup);
        QList<QByteArray> lines = defaultParamLines();
        lines[39] = "<P>";  // eJine, after the damage
        if (damage == 1) {
            lines[7] = "x";
        } else if (damage == 2) {
            lines[0] = "Verze 1.2";
        } else if (damage == 3) {
            lines = lines.mid(0, 10);
        }
        const QString bak = f->paramPath() + QStringLiteral(".bak");
        writeAll(bak, "an older backup");
        writeParamLines(f->paramPath(), lines);
        const QByteArray before = readAll(f->paramPath());
        f->start();
        f->close();
        QCOMPARE(readAll(bak), backup ? before : QByteArray("an older backup"));
        QCOMPARE(paramLines(f->paramPath())[0], versionLine());
    }

    // An own settings file that is no small regular file is not read and
    // stays as it is; the parameter file is still loaded, and saved.
    void ownSettingsFileThatIsNoSmallFile_data() {
        QTest::addColumn<int>("kind");  // 0 a link to /dev/zero, 1 a FIFO, 2 huge and sparse
        QTest::newRow("link to /dev/zero") << 0;
        QTest::newRow("FIFO") << 1;
        QTest::newRow("50 GB sparse") << 2;
    }
    void ownSettingsFileThatIsNoSmallFile() {
        QFETCH(int, kind);
        const QString own = f->path(QStringLiteral("kalupa_nastaveni.ini"));
        const QByteArray ownName = QFile::encodeName(own);
        if (kind == 0) {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), own));
        } else if (kind == 1) {
            QCOMPARE(::mkfifo(ownName.constData(), 0600), 0);
        } else {
            writeAll(own, "caption=x\n");
            QVERIFY(QFile::resize(own, qint64{50} << 30));
        }
        QList<QByteArray> lines = defaultParamLines();
        lines[39] = "<P>";  // the filler text, a setting of the parameter file
        writeParamLines(f->paramPath(), lines);
        f->start();
        QCOMPARE(f->edit("eJine")->text(), QStringLiteral("<P>"));
        QVERIFY(f->messages.isEmpty());
        f->action("mmSouKodovaniUtf8")->trigger();  // a change the own settings file would keep
        f->close();
        QCOMPARE(paramLines(f->paramPath())[39], QByteArray("<P>"));
        struct stat st {};
        QCOMPARE(::lstat(ownName.constData(), &st), 0);
        QVERIFY(kind == 0   ? S_ISLNK(st.st_mode)
                : kind == 1 ? S_ISFIFO(st.st_mode)
                            : st.st_size == (qint64{50} << 30));
    }

    // Each file is saved on its own merits, and a parameter file that cannot
    // be written is found out before its backup is made.
    void eachFileOnItsOwnMerits() {
        QList<QByteArray> damaged = defaultParamLines();
        damaged[7] = "x";  // a bad line: the next save would make a backup
        writeParamLines(f->paramPath(), damaged);
        const QString bak = f->paramPath() + QStringLiteral(".bak");
        writeAll(bak, "a good backup");
        QFile(f->paramPath()).setPermissions(QFileDevice::ReadOwner);
        f->start();
        f->action("mmSouKodovaniUtf8")->trigger();
        f->close();
        QCOMPARE(readAll(bak), QByteArray("a good backup"));
        QCOMPARE(paramLines(f->paramPath())[7], QByteArray("x"));
        QVERIFY(readAll(f->path(QStringLiteral("kalupa_nastaveni.ini")))
                    .contains("fileEncoding=utf-8"));
    }

    // A text longer than a line edit holds is kept whole when it was loaded,
    // whatever the control shows.
    void longLoadedTextsStayWhole() {
        QList<QByteArray> lines = defaultParamLines();
        const QByteArray longText(40000, 'x');
        lines[53] = longText;  // the table's attributes
        writeParamLines(f->paramPath(), lines);
        f->start();
        f->close();
        QCOMPARE(paramLines(f->paramPath())[53], longText);
    }

    // A quit signal while a modal box is open cancels the box and closes the
    // window, which saves; one that came before the window existed is
    // reported when the window is given, so that it is closed, not shown.
    void quitSignalDuringAModalBox() {
        MainWindow& w = f->start();
        kalupa::CloseOnQuitRequests(&w);
        w.show();
        QDialog box;
        box.setModal(true);
        QTimer::singleShot(0, [] { std::raise(SIGTERM); });
        QCOMPARE(box.exec(), int(QDialog::Rejected));
        QTRY_VERIFY(!w.isVisible());
        QCOMPARE(paramLines(f->paramPath()).size(), 81);
        f->window.reset();

        kalupa::WatchQuitRequests();
        QDialog early;
        early.setModal(true);
        QTimer::singleShot(0, [] { std::raise(SIGHUP); });
        QCOMPARE(early.exec(), int(QDialog::Rejected));
        MainWindow& later = f->start();
        QVERIFY(kalupa::CloseOnQuitRequests(&later));
    }

    // SIGTERM and SIGHUP close the window as "Konec" does: it saves.
    void quitSignalsCloseAndSave_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGHUP") << SIGHUP;
    }
    void quitSignalsCloseAndSave() {
        QFETCH(int, signal);
        MainWindow& w = f->start();
        kalupa::CloseOnQuitRequests(&w);
        w.show();
        f->edit("eJine")->setText(QStringLiteral("<P>"));
        QVERIFY(!QFile::exists(f->paramPath()));
        std::raise(signal);
        QTRY_VERIFY(!w.isVisible());
        QCOMPARE(paramLines(f->paramPath())[39], QByteArray("<P>"));
        f->window.reset();
        // The default action is back once the window is gone: no handler
        // outlives it.
        struct sigaction now {};
        ::sigaction(signal, nullptr, &now);
        QVERIFY(now.sa_handler == SIG_DFL);
    }
};

QTEST_MAIN(RobustnessTest)
#include "robustness_test.moc"
