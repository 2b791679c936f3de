#pragma once

#include <QUrl>
#include <functional>

// Hands a file or a link to the program the desktop registers for it.
namespace kalupa {

// Opens `url` with the desktop's registered program. Returns at once; whether
// a program was found or succeeded is not checked.
void ShellOpen(const QUrl& url);

// Test seam: while a recorder is set, ShellOpen gives it the URL instead of
// opening anything. An empty function restores opening.
void SetShellOpenRecorder(std::function<void(const QUrl&)> recorder);

}  // namespace kalupa
