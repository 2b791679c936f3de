#pragma once

#include <QString>
#include <QUrl>
#include <functional>

// Hands a file or a link to the program the desktop registers for it.
namespace kalupa {

// Opens `url` with the desktop's registered program (xdg-open where it is
// installed) and returns at once. When the opener cannot start or ends in
// failure (xdg-open exits 3 when no program is registered, 4 when that
// program failed), `failed` is called later from the event loop with the
// reason in Czech; an opener that lives on (a browser xdg-open waits for)
// calls nothing until it ends.
void ShellOpen(const QUrl& url, std::function<void(const QString& reason)> failed = {});

// Test seam: while a recorder is set, ShellOpen gives it the URL instead of
// opening anything. An empty function restores opening.
void SetShellOpenRecorder(std::function<void(const QUrl&)> recorder);

// Test seam: the opener program instead of xdg-open; empty for xdg-open.
void SetShellOpener(const QString& program);
// Openers started and not yet ended.
int ShellOpensRunning();

}  // namespace kalupa
