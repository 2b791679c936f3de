#pragma once

#include <QByteArray>
#include <QMimeData>
#include <memory>
#include <string>

#include "clipboard/system_clipboard.h"

// The background copy that keeps the clipboard's text, as the clipboard's
// own code uses it (system_clipboard.h says what it does).
namespace kalupa {

class ClipboardMemory;

// Starts the background server with the text of `memory` at once, without
// this process owning the clipboard first, and waits until it reports (at
// most a few seconds). Returns "" once the server owns the clipboard, else a
// short reason why the clipboard could not be set. On platforms where the
// clipboard outlives its owner the text goes on the application's clipboard
// instead. Needs a QGuiApplication.
std::string HandOffClipboardText(const std::shared_ptr<const ClipboardMemory>& memory);

// The clipboard's content for `utf8`, plain text in UTF-8, and `html` as
// text/html when not empty, each held once: Qt answers every request from
// these bytes.
QMimeData* Utf8TextMimeData(const QByteArray& utf8, const QByteArray& html = {});

}  // namespace kalupa
