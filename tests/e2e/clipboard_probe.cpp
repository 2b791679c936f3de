// A small program with the batch mode's clipboard ending: it puts its first
// argument (UTF-8) on the clipboard, leaves its event loop at once and hands
// the clipboard over as the desktop program does. With "--remove-self" after
// the text it removes its own executable first.
//
// "--serve TEXT_FILE HTML_FILE" instead offers both files' bytes at once, as
// plain text and as text/html, as spreadsheets and browsers do, and serves
// them until another program takes the clipboard.
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QTimer>
#include <cstdio>
#include <string_view>

#include "clipboard/clipboard_handoff.h"

namespace {

QByteArray readFile(const char* path) {
    QFile file(QString::fromLocal8Bit(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int serve(QApplication& app, const char* textFile, const char* htmlFile) {
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("text/plain;charset=utf-8"), readFile(textFile));
    mime->setData(QStringLiteral("text/html"), readFile(htmlFile));
    QClipboard* clipboard = QApplication::clipboard();
    QObject::connect(clipboard, &QClipboard::changed, &app, [clipboard](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard && !clipboard->ownsClipboard()) {
            QApplication::quit();
        }
    });
    QTimer::singleShot(0, &app, [clipboard, mime] {
        clipboard->setMimeData(mime);
        // The test waits for this line before it reads the clipboard.
        std::printf("serving\n");
        std::fflush(stdout);
    });
    return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
    const int served = kalupa::RunClipboardServerIfAsked(argc, argv);
    if (served >= 0) {
        return served;
    }
    QApplication app(argc, argv);
    if (argc == 4 && std::string_view(argv[1]) == "--serve") {
        return serve(app, argv[2], argv[3]);
    }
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
