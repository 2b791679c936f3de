#pragma once

#include <QByteArray>
#include <QString>
#include <stdexcept>

namespace kalupa {

// The clipboard cannot be read or set: no desktop to reach, or it refused.
// The text says which, as one sentence for the user, in Windows-1250 like the
// program's other messages.
class ClipboardError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Who reaches the clipboard: the user in the window, which has the keyboard
// focus when a command runs, or the batch mode, whose window is not even
// mapped when it reads and sets the clipboard.
enum class ClipboardUse { Window, Unattended };

// The clipboard's plain text; "" when it holds no text. A Wayland compositor
// hands the clipboard to focused windows only, so the batch mode reads it
// through WaylandClipboard there. Throws ClipboardError when the clipboard
// cannot be read.
QString ClipboardText(ClipboardUse use);

// Puts the plain text `utf8` on the clipboard, kept as these bytes (no
// Unicode copy twice their size). The batch mode hands it to the background
// server at once (clipboard_handoff.h), so that it is known to be on the
// clipboard before the program goes on, and it stays there after the program
// has ended. Throws ClipboardError when the clipboard cannot be set.
void SetClipboardUtf8(const QByteArray& utf8, ClipboardUse use);

}  // namespace kalupa
