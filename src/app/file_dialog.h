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
    // A save appends the extension of the chosen filter ("HTM (*.htm)") to
    // a name typed without one; a filter of every file adds none.
    bool suffixFromFilter = false;
};

// `path` with the first extension of `filter` appended when its name has
// none: "vcera" and "HTM (*.htm)" give "vcera.htm".
QString WithFilterSuffix(const QString& path, const QString& filter);

// The open and save dialogs. Tests answer the next dialogs in advance with
// setNextFileName, so that none blocks them.
class FileDialog {
public:
    // The chosen full path, or an empty string when the user cancelled. A save
    // that chose an existing file asks before it is replaced; without the
    // user's yes the dialog comes back, the chosen file proposed.
    static QString run(QWidget* parent, const FileDialogRequest& request);

    // The next run returns `fileName` (empty: cancel) without showing a
    // dialog, as if typed with the first filter chosen; replaces the answers
    // given before.
    static void setNextFileName(const QString& fileName);
    // The same for the next showings, one answer each, in this order.
    static void setNextFileNames(const QStringList& fileNames);
    // The request of the last run, for tests.
    static std::optional<FileDialogRequest> lastRequest();
};

}  // namespace kalupa
