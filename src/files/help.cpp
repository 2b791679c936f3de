/*
 * Tries a fixed list of folders for a help text and passes the path to the desktop's opener,
 * wrapping the caller's callback so that it also receives that path.
 */
#include "files/help.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "files/shell_open.h"

namespace kalupa {

QString HelpFilePath(const QString& bareName, const QString& programDir) {
    QString current = QDir::current().absoluteFilePath(bareName);
    const QString candidates[] = {
        current,
        QDir(programDir).absoluteFilePath(bareName),
        QDir(programDir + QStringLiteral("/" KALUPA_HELP_DIR_FROM_BIN)).absoluteFilePath(bareName),
        QDir(QStringLiteral(KALUPA_HELP_DIR)).absoluteFilePath(bareName),
    };
    for (const QString& path : candidates) {
        if (QFileInfo(path).isFile()) {
            // Joining the program's folder with a relative one can leave ".." steps, which
            // cleanPath removes.
            return QDir::cleanPath(path);
        }
    }
    return current;
}

void OpenHelpFile(const QString& bareName,
                  const std::function<void(const QString& path, const QString& reason)>& failed) {
    const QString path = HelpFilePath(bareName, QCoreApplication::applicationDirPath());
    std::function<void(const QString&)> told;
    // Without a callback `told` stays empty, so ShellOpen can still test for one. The lambda
    // copies its values because it runs after this function has returned.
    if (failed) {
        told = [failed, path](const QString& reason) { failed(path, reason); };
    }
    ShellOpen(QUrl::fromLocalFile(path), told);
}

}  // namespace kalupa
