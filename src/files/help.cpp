#include "files/help.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "files/shell_open.h"

namespace kalupa {

QString HelpFilePath(const QString& bareName, const QString& programDir) {
    const QString current = QDir::current().absoluteFilePath(bareName);
    const QString candidates[] = {
        current,
        QDir(programDir).absoluteFilePath(bareName),
        QDir(programDir + QStringLiteral("/" KALUPA_HELP_DIR_FROM_BIN)).absoluteFilePath(bareName),
        QDir(QStringLiteral(KALUPA_HELP_DIR)).absoluteFilePath(bareName),
    };
    for (const QString& path : candidates) {
        if (QFileInfo(path).isFile()) {
            return QDir::cleanPath(path);
        }
    }
    return current;
}

void OpenHelpFile(const QString& bareName) {
    ShellOpen(QUrl::fromLocalFile(HelpFilePath(bareName, QCoreApplication::applicationDirPath())));
}

}  // namespace kalupa
