// The help items and the about window shown from the menu; the desktop's
// opener failing on a help file or the preview page.
#include <QLabel>
#include <QTimer>
#include <QUrl>

#include <QFileInfo>
#include "about/about_window.h"

#include "gui_support.h"

class AboutTest : public QObject {
    Q_OBJECT
    std::unique_ptr<WindowFixture> f;

private slots:
    void init() {
        f = std::make_unique<WindowFixture>();
        f->start({QStringLiteral("-n")});
        f->showActive();
    }
    void cleanup() { f.reset(); }

    void helpFiles_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("file");
        QTest::newRow("Verzování") << "mmNapVerzovani"
                                   << "verze.txt";
        QTest::newRow("Nápověda") << "mmNapNapoveda"
                                  << "napoveda.txt";
    }
    void helpFiles() {
        QFETCH(QString, action);
        QFETCH(QString, file);
        f->window->findChild<QAction*>(action)->trigger();
        QCOMPARE(f->opened.size(), 1);
        QCOMPARE(f->opened[0].fileName(), file);
        QVERIFY(f->messages.isEmpty());
    }

    // An opener that fails or cannot start is told with the file's path, to
    // open it by hand; one that succeeds says nothing.
    void openerFailureIsShown_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("opener");  // the script's body; "" for no program
        QTest::addColumn<QString>("reason");  // in the message; "" for none
        const char* items[] = {"mmNapNapoveda", "mmNapVerzovani", "meTest"};
        for (const char* item : items) {
            QTest::addRow("%s exit 4", item)
                << item << "exit 4" << u8("xdg-open skončil s kódem 4");
            QTest::addRow("%s no program", item) << item << "" << u8("xdg-open nelze spustit");
            QTest::addRow("%s exit 0", item) << item << "exit 0"
                                             << "";
        }
    }
    void openerFailureIsShown() {
        QFETCH(QString, action);
        QFETCH(QString, opener);
        QFETCH(QString, reason);
        const QString program = f->path(QStringLiteral("xdg-open"));
        // An empty body is no program: found, but it cannot start.
        writeAll(program, opener.isEmpty() ? QByteArray("\x7F"
                                                        "ELF, not really")
                                           : "#!/bin/sh\n" + opener.toUtf8() + "\n");
        QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner);
        kalupa::SetShellOpenRecorder({});
        kalupa::SetShellOpener(program);
        f->window->setInputBytes("a\r\n");
        f->window->convertToCells();
        f->window->convertToTable();
        f->window->findChild<QAction*>(action)->trigger();
        QTRY_COMPARE(kalupa::ShellOpensRunning(), 0);
        QCoreApplication::processEvents();
        kalupa::SetShellOpener({});
        if (reason.isEmpty()) {
            QCOMPARE(f->messages, QStringList());
            return;
        }
        QCOMPARE(f->messages.size(), 1);
        const QStringList lines = f->messages[0].split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], u8("Soubor se nepodařilo otevřít (") +
                               reason.replace(QStringLiteral("xdg-open"), program) + u8(")."));
        QCOMPARE(lines[1], u8("Otevřete ho ručně:"));
        QVERIFY(QFileInfo(lines[2]).isAbsolute());
        QVERIFY2(lines[2].endsWith(action == "meTest"          ? "kalupa.html"
                                   : action == "mmNapNapoveda" ? "napoveda.txt"
                                                               : "verze.txt"),
                 qPrintable(lines[2]));
    }

    // The logo is the application icon drawn at the screen's scale, so it is
    // as sharp at twice the scale as at one.
    void logoIsDrawnAtTheScale_data() {
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("1") << 1.0;
        QTest::newRow("2") << 2.0;
        QTest::newRow("1.5") << 1.5;
    }
    void logoIsDrawnAtTheScale() {
        QFETCH(qreal, ratio);
        const QPixmap logo = kalupa::AboutWindow::logoPixmap(48, ratio);
        QCOMPARE(logo.devicePixelRatio(), ratio);
        QCOMPARE(logo.size(), QSize(qRound(48 * ratio), qRound(48 * ratio)));
        const QImage image = logo.toImage();
        // A point of the drawing (128 units square) on the image.
        const auto at = [&](int x, int y) {
            return image.pixelColor(qRound(x * 48 * ratio / 128), qRound(y * 48 * ratio / 128));
        };
        // The icon's blue ground left of the table, a white cell of the
        // table, and nothing outside its rounded corner.
        QCOMPARE(at(12, 50).name(), QStringLiteral("#3a7cc0"));
        QCOMPARE(at(64, 60).name(), QStringLiteral("#ffffff"));
        QCOMPARE(at(1, 1).alpha(), 0);
    }

    // Every showing is a new window with the version set and the links plain.
    void aboutWindowEveryTime() {
        for (int showing = 0; showing < 2; ++showing) {
            QString version;
            QString title;
            qreal logoRatio = 0;
            bool plain = false;
            bool owned = false;
            QTimer::singleShot(0, this, [&] {
                auto* about = dynamic_cast<kalupa::AboutWindow*>(QApplication::activeModalWidget());
                if (about == nullptr) {
                    return;
                }
                version = about->version->text();
                title = about->windowTitle();
                logoRatio = about->logo->pixmap().devicePixelRatio();
                plain = !about->mailLink->font().underline() && !about->webLink->font().underline();
                owned = about->parent() == f->window.get();
                about->hoverMail();  // underlined in this showing only
                about->accept();
            });
            f->window->findChild<QAction*>("mmNapOprogramu")->trigger();
            QCOMPARE(version, QString::fromLatin1(versionLine()));
            QCOMPARE(title, u8("O programu"));
            QCOMPARE(logoRatio, f->window->devicePixelRatioF());
            QVERIFY(plain);
            QVERIFY(owned);
            for (QObject* child : f->window->children()) {
                QVERIFY(dynamic_cast<kalupa::AboutWindow*>(child) == nullptr);
            }
        }
    }
};

QTEST_MAIN(AboutTest)
#include "about_test.moc"
