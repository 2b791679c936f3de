// The live preview in the real window on an X display, rendered by Qt
// WebEngine in software: it starts only when shown, follows the cells and the
// options, applies the user's style sheet as it changes on disk, refuses
// every request for a remote address and runs no script of the table's.
#include <QAction>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <QtTest>
#include <memory>

#include "app/live_preview.h"
#include "app/main_window.h"
#include "app/message_box.h"
#include "document/settings_table.h"
#include "preview/local_only_interceptor.h"
#include "qt_text/qt_text.h"

// Drives a real MainWindow and asks the rendered page itself, through JavaScript, what it holds.
// init builds a window for each test and cleanup destroys it, so nothing reached through the
// window outlives one test. A test sets input bytes or settings, shows the preview and polls with
// pageShows, which repeats evaluate until the wanted value comes. Rendering is asynchronous, so a
// single evaluate suits only a page known to have loaded.
class LivePreviewTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    std::unique_ptr<MainWindow> window_;
    QStringList messages_;

    kalupa::LivePreview* preview() const { return window_->livePreview(); }

    // A script's value in the page, run in a world of the test's own: the
    // page's own scripts stay off.
    QVariant evaluate(const QString& script) {
        // runJavaScript returns at once and hands over the result later from the event loop;
        // qWaitFor keeps that loop running until done is set.
        QVariant value;
        bool done = false;
        static_cast<QWebEngineView*>(preview()->view())
            ->page()
            ->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                            [&](const QVariant& result) {
                                value = result;
                                done = true;
                            });
        if (!QTest::qWaitFor([&] { return done; }, 10000)) {
            // A text that no caller of pageShows expects, so a silent page does not count as a
            // match there.
            return QStringLiteral("<no answer>");
        }
        return value;
    }

    // Waits until the page's script gives `expected`.
    bool pageShows(const QString& script, const QVariant& expected) {
        QVariant last;
        const bool shown = QTest::qWaitFor(
            [&] {
                last = evaluate(script);
                return last == expected;
            },
            10000);
        if (!shown) {
            qWarning() << script << "gave" << last << "not" << expected;
        }
        return shown;
    }

private slots:
    void init() {
        kalupa::MessageBox::setRecorder([this](const QString& text) { messages_ << text; });
        window_ = std::make_unique<MainWindow>(dir_.path() + QStringLiteral("/"),
                                               QStringList{QStringLiteral("-n")});
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }
    void cleanup() {
        // The window goes first, while the recorder still stands, so a message raised during its
        // destruction has somewhere to go. The recorder goes next because it holds a pointer to
        // this object.
        window_.reset();
        kalupa::MessageBox::setRecorder({});
        messages_.clear();
    }

    void theEngineStartsWhenThePreviewIsFirstShown() {
        // Tabs part cells and CRLF ends a row, so this is two rows of two. With the default header
        // count the first row lies outside tbody, hence 2 cells below and not 4.
        window_->setInputBytes("a\tb\r\n1\t2\r\n");
        window_->convertToCells();
        window_->convertToTable();
        QVERIFY(!preview()->started());
        window_->findChild<QAction*>(QStringLiteral("mmSouNahled"))->trigger();
        QVERIFY(preview()->started());
        QVERIFY(pageShows(QStringLiteral("document.querySelectorAll('tbody td').length"), 2));
        // Hidden, it is not rendered; shown again, it has caught up.
        window_->showLivePreview(false);
        window_->document().setText(kalupa::Setting(kalupa::SettingKey::caption), "Ceny");
        window_->showLivePreview(true);
        QVERIFY(pageShows(QStringLiteral("document.querySelector('caption')?.textContent ?? ''"),
                          QStringLiteral("Ceny")));
    }

    // The cells, an alignment and an option show without F7.
    void followsTheCellsAndTheOptions() {
        window_->showLivePreview(true);
        // The input is windows-1250 bytes: 9E is ž, ED is í and E1 is á, so the cells read Zboží,
        // Cena, Káva and 12.
        window_->setInputBytes("Zbo\x9E\xED\tCena\r\nK\xE1va\t12\r\n");
        window_->convertToCells();
        QVERIFY(pageShows(QStringLiteral("document.querySelector('tbody td')?.textContent ?? ''"),
                          QString::fromUtf8("Káva")));
        // Column 2, row 1. The alignment belongs to the whole column, so it shows on the body cell
        // below: index 1 of tbody td, the one with 12, gets class rsr.
        window_->selectCell(2, 1);
        window_->chooseAlignment(kalupa::Align::Right);
        QVERIFY(
            pageShows(QStringLiteral("document.querySelectorAll('tbody td')[1]?.className ?? ''"),
                      QStringLiteral("rsr")));
        // Escaping is on before the caption gets its angle brackets, so they show as text instead
        // of being parsed as a tag.
        window_->document().setFlag(kalupa::Setting(kalupa::SettingKey::escapeMarkup), true);
        window_->document().setText(kalupa::Setting(kalupa::SettingKey::caption), "<Cen\xEDk>");
        QVERIFY(pageShows(QStringLiteral("document.querySelector('caption')?.textContent ?? ''"),
                          QString::fromUtf8("<Ceník>")));
        // An undo shows too.
        window_->undo();
        // One undo reaches back to the alignment, although the flag and the caption were set after
        // it.
        QVERIFY(
            pageShows(QStringLiteral("document.querySelectorAll('tbody td')[1]?.className ?? ''"),
                      QStringLiteral("rs")));
        QVERIFY2(messages_.isEmpty(), qPrintable(messages_.join('\n')));
    }

    void theUsersStyleSheetAppliesAndReloads() {
        const QString css = dir_.filePath(QStringLiteral("web.css"));
        const auto writeCss = [&](const QByteArray& text) {
            // The QFile closes as the lambda ends, so the new bytes are written out before the
            // page is asked.
            QFile file(css);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(text);
        };
        writeCss("td { color: rgb(1, 2, 3) }");
        window_->document().setText(kalupa::Setting(kalupa::SettingKey::previewStyleSheet),
                                    QFile::encodeName(css).toStdString());
        window_->setInputBytes("h\r\na\r\n");
        window_->convertToCells();
        window_->showLivePreview(true);
        const QString color =
            QStringLiteral("getComputedStyle(document.querySelector('tbody td')).color");
        QVERIFY(pageShows(color, QStringLiteral("rgb(1, 2, 3)")));
        // Nothing but the file changes here, so the second colour can come only from the preview
        // noticing the change itself.
        writeCss("td { color: rgb(4, 5, 6) }");
        QVERIFY(pageShows(color, QStringLiteral("rgb(4, 5, 6)")));
    }

    // A remote <img>, <link> and <iframe> of a pasted table never reach the
    // network, and its scripts do not run.
    void nothingRemoteLoadsAndNoScriptRuns() {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        int connections = 0;
        connect(&server, &QTcpServer::newConnection, this, [&] {
            ++connections;
            delete server.nextPendingConnection();
        });
        const std::string remote = "http://127.0.0.1:" + std::to_string(server.serverPort());
        window_->document().setText(
            kalupa::Setting(kalupa::SettingKey::previewBefore),
            "<html><head><link rel=\"stylesheet\" href=\"" + remote + "/a.css\"></head><body>");
        // The first row holds the remote image and frame, the second a script element and an event
        // handler, either of which would set the title to "ran".
        window_->setInputBytes("<img src=\"" + remote + "/b.png\">\t<iframe src=\"" + remote +
                               "/c\"></iframe>\r\n<script>document.title='ran'</script>\t"
                               "<b onmouseover=\"document.title='ran'\">x</b>\r\n");
        window_->convertToCells();
        QSignalSpy loaded(preview(), &kalupa::LivePreview::pageLoaded);
        window_->showLivePreview(true);
        // wait() sees only signals sent while it waits; the count covers one that came earlier,
        // which is why the spy is made before the preview is shown.
        QVERIFY(loaded.wait(10000) || loaded.count() > 0);
        // Finding the image element shows that the markup reached the page unescaped, so zero
        // connections means requests held back, not a page with nothing to request.
        QVERIFY(pageShows(QStringLiteral("document.querySelectorAll('img').length"), 1));
        // Leaves time for a late request; qWait runs the event loop, without which newConnection
        // would not be delivered.
        QTest::qWait(300);
        QCOMPARE(connections, 0);
        QVERIFY(evaluate(QStringLiteral("document.title")) != QStringLiteral("ran"));
        // The script element did get into the page, so the title above shows that it was not
        // executed.
        QCOMPARE(evaluate(QStringLiteral("document.querySelectorAll('script').length")), 1);
    }

    // What the interceptor lets through: local files and inline data only.
    void onlyLocalAddressesPass_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("the page") << "file:///tmp/nahled-1.html" << true;
        QTest::newRow("the style sheet") << "file:///home/u/web%20styl.css" << true;
        QTest::newRow("inline image") << "data:image/png;base64,iVBO" << true;
        QTest::newRow("blank") << "about:blank" << true;
        QTest::newRow("http") << "http://example.com/a.png" << false;
        QTest::newRow("https, upper case") << "HTTPS://example.com/" << false;
        // An address on this machine is refused too: the rule goes by the kind of address, not by
        // how far away it is.
        QTest::newRow("loopback") << "http://127.0.0.1:8080/" << false;
        // The scheme is file, but the host part names another machine.
        QTest::newRow("file on a host") << "file://server/share/a.css" << false;
        QTest::newRow("no scheme") << "//example.com/a.css" << false;
        QTest::newRow("ftp") << "ftp://example.com/x" << false;
        QTest::newRow("websocket") << "ws://example.com/" << false;
        QTest::newRow("blob") << "blob:https://example.com/1" << false;
    }
    void onlyLocalAddressesPass() {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(kalupa::LocalOnlyInterceptor::allowed(QUrl(url)), allowed);
    }

    void aLargeTableShowsItsFirstRowsWithANote() {
        std::string text;
        // One cell in each of 10005 rows, five more than the preview shows.
        for (int r = 1; r <= 10005; ++r) {
            text += std::to_string(r) + "\r\n";
        }
        window_->document().setText(kalupa::Setting(kalupa::SettingKey::headerRows), "0");
        window_->setInputBytes(text);
        window_->convertToCells();
        window_->showLivePreview(true);
        QVERIFY(pageShows(QStringLiteral("document.querySelectorAll('tr').length"), 10000));
        auto* note = preview()->findChild<QLabel*>(QStringLiteral("lblNahledPoznamka"));
        QVERIFY(note->isVisible());
        QVERIFY2(note->text().contains(QStringLiteral("10")), qPrintable(note->text()));
        // The table itself keeps all its rows.
        QCOMPARE(window_->document().rowCount(), 10005);
    }
};

QTEST_MAIN(LivePreviewTest)
#include "live_preview_test.moc"
