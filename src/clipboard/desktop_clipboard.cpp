#include "clipboard/system_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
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
    return ClipboardContents(use, false).text;
}

ClipboardContent ClipboardContents(ClipboardUse use, bool withHtml) {
    ClipboardContent content;
    if (use == ClipboardUse::Unattended && OnWayland()) {
        WaylandClipboard wayland;
        std::string text;
        std::string html;
        if (!wayland.read(text, withHtml ? &html : nullptr)) {
            throw ClipboardError(fromQString(
                QString::fromStdString("Schránku nelze přečíst: " + wayland.error() + ".")));
        }
        content.text = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        content.html = QByteArray(html.data(), static_cast<qsizetype>(html.size()));
        return content;
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    content.text = clipboard->text();
    if (withHtml) {
        const QMimeData* mime = clipboard->mimeData();
        // The bytes, as they came: a Unicode copy of a large page would cost
        // twice its size and the time to make it.
        if (mime != nullptr && mime->hasHtml()) {
            content.html = mime->data(QStringLiteral("text/html"));
        }
    }
    return content;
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
