// The clipboard's backend for each Qt platform, and the one the offscreen
// platform runs on: what it reads itself, and that it starts no server.
#include <QGuiApplication>
#include <QTest>
#include <string>

#include "clipboard/platform_clipboard.h"

using kalupa::ClipboardUse;
using kalupa::PlatformClipboard;
using kalupa::PlatformClipboardFor;

class PlatformClipboardTest : public QObject {
    Q_OBJECT

private slots:
    // Qt names its Wayland plugins by the client buffer they use; each is the
    // Wayland backend, and only "xcb" is X11.
    void backendOfEachPlatform_data() {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("server");     // serverPlatform(); "" for none
        QTest::addColumn<bool>("windowReads");   // readsOthers(Window)
        QTest::addColumn<bool>("batchReads");    // readsOthers(Unattended)
        QTest::addColumn<bool>("waylandFacts");  // the compositor's habits
        QTest::newRow("xcb") << "xcb"
                             << "xcb" << true << true << false;
        QTest::newRow("wayland") << "wayland"
                                 << "wayland" << false << true << true;
        QTest::newRow("wayland-egl") << "wayland-egl"
                                     << "wayland" << false << true << true;
        QTest::newRow("offscreen") << "offscreen"
                                   << "" << false << false << false;
        QTest::newRow("minimal") << "minimal"
                                 << "" << false << false << false;
        QTest::newRow("xcb-like name") << "xcbx"
                                       << "" << false << false << false;
        QTest::newRow("none") << ""
                              << "" << false << false << false;
    }
    void backendOfEachPlatform() {
        QFETCH(QString, platform);
        QFETCH(QString, server);
        QFETCH(bool, windowReads);
        QFETCH(bool, batchReads);
        QFETCH(bool, waylandFacts);
        const PlatformClipboard& backend = PlatformClipboardFor(platform.toStdString());
        QCOMPARE(QString::fromStdString(std::string(backend.serverPlatform())), server);
        QCOMPARE(backend.readsOthers(ClipboardUse::Window), windowReads);
        QCOMPARE(backend.readsOthers(ClipboardUse::Unattended), batchReads);
        QCOMPARE(backend.offerGoesWithWindow(), waylandFacts);
        QCOMPARE(backend.mayKeepCutCopy(), waylandFacts);
        QCOMPARE(backend.teardownMayHang(), waylandFacts);
    }

    // The tests run offscreen: Qt answers the clipboard there, and a server
    // asked for all the same refuses at once with a reason rather than
    // serving a clipboard that needs none.
    void offscreenIsQtAlone() {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("offscreen"));
        const PlatformClipboard& current = kalupa::CurrentPlatformClipboard();
        QCOMPARE(&current, &PlatformClipboardFor("offscreen"));
        QVERIFY(current.serverPlatform().empty());
        std::string text = "left over";
        std::string html = "left over";
        std::string why;
        QVERIFY(!current.read(text, &html, 100, why));
        QVERIFY(text.empty() && html.empty() && !why.empty());
        int reports = 0;
        std::string reported;
        char name[] = "kalupa";
        char* argv[] = {name, nullptr};
        const int code = current.serve(1, argv, "text", "", [&](std::string_view reason) {
            ++reports;
            reported = reason;
        });
        QVERIFY(code != 0);
        QCOMPARE(reports, 1);
        QVERIFY(!reported.empty());
    }
};

QTEST_MAIN(PlatformClipboardTest)
#include "platform_clipboard_test.moc"
