// A small program with the batch mode's clipboard ending: it puts its first
// argument (UTF-8) on the clipboard, leaves its event loop at once and hands
// the clipboard over as the desktop program does.
#include <QApplication>
#include <QClipboard>
#include <QTimer>

#include "app/clipboard_handoff.h"

int main(int argc, char** argv) {
    const int served = RunClipboardServerIfAsked(argc, argv);
    if (served >= 0) {
        return served;
    }
    QApplication app(argc, argv);
    const QString text = argc > 1 ? QString::fromUtf8(argv[1]) : QString();
    QTimer::singleShot(0, &app, [&] {
        QApplication::clipboard()->setText(text);
        QApplication::quit();
    });
    app.exec();
    HandOffClipboardIfOwned();
    return 0;
}
