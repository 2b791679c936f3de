#include "app/file_dialog.h"

#include <QFileDialog>

namespace kalupa {
namespace {

std::optional<QString>& nextName() {
    static std::optional<QString> value;
    return value;
}

std::optional<FileDialogSpec>& last() {
    static std::optional<FileDialogSpec> value;
    return value;
}

}  // namespace

QString FileDialog::run(QWidget* parent, const FileDialogSpec& spec) {
    last() = spec;
    if (nextName().has_value()) {
        QString answer = *nextName();
        nextName().reset();
        return answer;
    }
    QFileDialog dialog(parent, spec.title, spec.initialDir);
    dialog.setNameFilters(spec.filters);
    if (!spec.filters.isEmpty()) {
        dialog.selectNameFilter(spec.filters.first());
    }
    if (spec.save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // Choosing an existing file replaces it without a question.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(spec.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    }
    if (!spec.defaultSuffix.isEmpty()) {
        dialog.setDefaultSuffix(spec.defaultSuffix);
    }
    if (!spec.proposedFile.isEmpty()) {
        dialog.selectFile(spec.proposedFile);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().first();
}

void FileDialog::setNextFileName(const QString& fileName) { nextName() = fileName; }

std::optional<FileDialogSpec> FileDialog::lastSpec() { return last(); }

}  // namespace kalupa
