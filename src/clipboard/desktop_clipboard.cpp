#include "clipboard/system_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <string>

#include "clipboard/clipboard_handoff.h"
#include "clipboard/wayland/wayland_clipboard.h"
#include "qt_text/qt_text.h"

namespace kalupa {

namespace {

bool OnWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

}  // namespace

QString ClipboardText(ClipboardUse use) {
    if (use == ClipboardUse::Unattended && OnWayland()) {
        WaylandClipboard wayland;
        std::string text;
        if (!wayland.read(text)) {
            throw ClipboardError(fromQString(
                QString::fromStdString("Schránku nelze přečíst: " + wayland.error() + ".")));
        }
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }
    return QGuiApplication::clipboard()->text();
}

void SetClipboardUtf8(const QByteArray& utf8, ClipboardUse use) {
    if (use == ClipboardUse::Unattended) {
        const std::string error = HandOffClipboardText(utf8);
        if (!error.empty()) {
            throw ClipboardError(
                fromQString(QString::fromStdString("Schránku nelze nastavit: " + error + ".")));
        }
        return;
    }
    QGuiApplication::clipboard()->setMimeData(Utf8TextMimeData(utf8));
}

}  // namespace kalupa
