/*
 * Makes the bare name absolute before it becomes a file URL for ShellOpen.
 */
#include "commands/help.h"

#include <QDir>
#include <QUrl>

#include "commands/shell_open.h"

namespace kalupa {

void OpenHelpFile(const QString& bareName) {
    ShellOpen(QUrl::fromLocalFile(QDir::current().absoluteFilePath(bareName)));
}

}  // namespace kalupa
