// A small program with the batch mode's clipboard ending: it puts its first
// argument (UTF-8) on the clipboard, leaves its event loop at once and hands
// the clipboard over as the desktop program does. With "--remove-self" after
// the text it removes its own executable first.
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QTimer>
#include <string_view>

#include "clipboard/clipboard_handoff.h"

int main(int argc, char** argv) {
    const int served = kalupa::RunClipboardServerIfAsked(argc, argv);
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
    if (argc > 2 && std::string_view(argv[2]) == "--remove-self") {
        // As an upgrade that replaced the executable while the program ran.
        char self[4096];
        const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
        if (n > 0) {
            self[n] = '\0';
            ::unlink(self);
        }
    }
    kalupa::HandOffClipboardIfOwned();
    return 0;
}
