/*
 * Answers a file request either with a name prepared in advance or by running a modal QFileDialog
 * built from the request. The request is recorded first in both cases. The prepared name and the
 * last request are function-local statics, shared by all callers in the process.
 */
#include "app/file_dialog.h"

#include <QFileDialog>

namespace kalupa {
namespace {

std::optional<QString>& nextName() {
    static std::optional<QString> value;
    return value;
}

std::optional<FileDialogRequest>& last() {
    static std::optional<FileDialogRequest> value;
    return value;
}

}  // namespace

QString FileDialog::run(QWidget* parent, const FileDialogRequest& request) {
    last() = request;
    if (nextName().has_value()) {
        // Copied before the reset destroys it; a prepared answer serves one run only. An empty
        // string still counts as an answer, since has_value() is what decides.
        QString answer = *nextName();
        nextName().reset();
        return answer;
    }
    QFileDialog dialog(parent, request.title, request.initialDir);
    dialog.setNameFilters(request.filters);
    if (!request.filters.isEmpty()) {
        dialog.selectNameFilter(request.filters.first());
    }
    if (request.save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // Choosing an existing file replaces it without a question.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(request.fileMustExist ? QFileDialog::ExistingFile
                                                 : QFileDialog::AnyFile);
    }
    if (!request.defaultSuffix.isEmpty()) {
        dialog.setDefaultSuffix(request.defaultSuffix);
    }
    // A bare name is taken relative to the initial directory given to the constructor.
    if (!request.proposedFile.isEmpty()) {
        dialog.selectFile(request.proposedFile);
    }
    // Cancelling yields the same empty string as a prepared empty answer.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().first();
}

void FileDialog::setNextFileName(const QString& fileName) {
    // Replaces an earlier answer that no run has used yet; answers do not queue.
    nextName() = fileName;
}

std::optional<FileDialogRequest> FileDialog::lastRequest() {
    return last();
}

}  // namespace kalupa
