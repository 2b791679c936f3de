/*
 * Turns a file request into a chosen path, taken from a real dialog or from an answer queued
 * beforehand. The request passes through a loop: one showing, then the optional suffix, then the
 * question about replacing an existing file, and a refusal starts the next showing. The queue and
 * the last request are shared by all callers, so queued answers must be set before the run that
 * uses them.
 */
#include "app/file_dialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <deque>

#include "app/message_box.h"

namespace kalupa {
namespace {

std::deque<QString>& nextNames() {
    static std::deque<QString> value;
    return value;
}

std::optional<FileDialogRequest>& last() {
    static std::optional<FileDialogRequest> value;
    return value;
}

// What the user chose: a path and the filter shown with it.
struct Choice {
    QString path;
    QString filter;
};

// One showing of the dialog, or the next answer a test gave.
Choice choose(QWidget* parent, const FileDialogRequest& request) {
    // Each showing takes one answer, so a refused replacement uses up the next one; once the queue
    // is empty the real dialog appears.
    if (!nextNames().empty()) {
        QString answer = nextNames().front();
        nextNames().pop_front();
        return {answer, request.filters.isEmpty() ? QString() : request.filters.first()};
    }
    QFileDialog dialog(parent, request.title, request.initialDir);
    dialog.setNameFilters(request.filters);
    if (!request.filters.isEmpty()) {
        dialog.selectNameFilter(request.filters.first());
    }
    if (request.save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // The question comes from run(), the same for every dialog.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(request.fileMustExist ? QFileDialog::ExistingFile
                                                 : QFileDialog::AnyFile);
    }
    if (!request.defaultSuffix.isEmpty()) {
        dialog.setDefaultSuffix(request.defaultSuffix);
    }
    if (!request.proposedFile.isEmpty()) {
        dialog.selectFile(request.proposedFile);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return {dialog.selectedFiles().first(), dialog.selectedNameFilter()};
}

// A name not yet taken passes without a question.
bool replaceAllowed(QWidget* parent, const QString& path) {
    const QFileInfo file(path);
    if (!file.exists()) {
        return true;
    }
    return MessageBox::ask(
        parent,
        QString::fromUtf8("Soubor „%1“ už existuje.\nChcete ho nahradit?").arg(file.fileName()),
        QString::fromUtf8("&Nahradit"), QString::fromUtf8("&Zpět"));
}

}  // namespace

QString WithFilterSuffix(const QString& path, const QString& filter) {
    if (!QFileInfo(path).suffix().isEmpty()) {
        return path;
    }
    // Captures what follows the first "*." up to a space, bracket or wildcard: "(*.htm *.html)"
    // gives "htm", while "(*.*)" and "(*)" match nothing and leave the path as it is.
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([^\\s*?()\\[\\]]+)"));
    const QRegularExpressionMatch match = pattern.match(filter);
    if (!match.hasMatch()) {
        return path;
    }
    // "vcera." already ends in the dot.
    return path + (path.endsWith(QLatin1Char('.')) ? QString() : QStringLiteral(".")) +
           match.captured(1);
}

QString FileDialog::run(QWidget* parent, const FileDialogRequest& request) {
    FileDialogRequest again = request;
    for (;;) {
        // Stored on every round, so after a refusal the last request holds the refused path as its
        // proposed file.
        last() = again;
        const Choice choice = choose(parent, again);
        // The suffix comes before the existence check, so the question is about the final name. An
        // empty path must skip it: a cancel would otherwise become ".htm" and count as a choice.
        QString chosen = request.suffixFromFilter && !choice.path.isEmpty()
                             ? WithFilterSuffix(choice.path, choice.filter)
                             : choice.path;
        if (chosen.isEmpty() || !request.save || replaceAllowed(parent, chosen)) {
            return chosen;
        }
        again.proposedFile = chosen;
    }
}

void FileDialog::setNextFileName(const QString& fileName) {
    setNextFileNames({fileName});
}

void FileDialog::setNextFileNames(const QStringList& fileNames) {
    // Replaces the whole queue, so answers left over from earlier are dropped.
    nextNames().assign(fileNames.begin(), fileNames.end());
}

std::optional<FileDialogRequest> FileDialog::lastRequest() {
    return last();
}

}  // namespace kalupa
