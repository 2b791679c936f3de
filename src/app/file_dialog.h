#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace kalupa {

// What a file dialog is asked to do.
struct FileDialogRequest {
    QString title;
    QStringList filters;  // "Textové soubory (*.txt)", ... the first is selected
    QString initialDir;
    QString proposedFile;  // full path or bare name; may be empty
    bool save = false;
    bool fileMustExist = false;
    QString defaultSuffix;  // appended to a name typed without one
};

// The open and save dialogs. Tests answer the next dialog in advance with
// setNextFileName, so that none blocks them.
class FileDialog {
public:
    // The chosen full path, or an empty string when the user cancelled.
    static QString run(QWidget* parent, const FileDialogRequest& request);

    // The next run returns `fileName` (empty: cancel) without showing a dialog.
    static void setNextFileName(const QString& fileName);
    // The request of the last run, for tests.
    static std::optional<FileDialogRequest> lastRequest();
};

}  // namespace kalupa
