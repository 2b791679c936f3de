// The main window's commands that move text in and out: the clipboard, text and
// HTML files, the generator, the test page, the help files, the about window
// and the parameter file.
#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QUrl>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "about/about_window.h"
#include "app/busy_cursor.h"
#include "app/file_dialog.h"
#include "app/lines_view.h"
#include "app/main_window.h"
#include "app/message_box.h"
#include "app/table_options_dialog.h"
#include "app/window_bounds.h"
#include "clipboard/system_clipboard.h"
#include "files/help.h"
#include "files/preview_page.h"
#include "files/shell_open.h"
#include "files/text_files.h"
#include "html/generator.h"
#include "html/generator_input.h"
#include "params/param_file.h"
#include "platform/file_handle.h"
#include "platform/path.h"
#include "platform/text_encoding.h"
#include "qt_text/qt_text.h"
#include "state/settings_location.h"

using namespace kalupa;

namespace {

// Paths are held as the file system's bytes, never as Windows-1250 text, so
// that any file name opens.
std::string programPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QString shownPath(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

// From this size on the input is shown by a view of its bytes: a text document
// lays out every line first, seconds for a million of them.
constexpr std::size_t kLargeInputBytes = std::size_t{1} << 18;

}  // namespace

std::string MainWindow::inputBytes() const {
    if (largeInput()) {
        return WithCrLf(inputView_->bytes());
    }
    return MemoBytes(form_.input->toPlainText());
}

void MainWindow::setInputBytes(std::string_view bytes) {
    std::string lf(bytes);
    ToMemoLineBreaks(lf);
    showInput(std::move(lf));
}

bool MainWindow::largeInput() const {
    return !inputView_->isHidden();
}

std::string MainWindow::inputForConversion() const {
    if (largeInput()) {
        return inputView_->bytes();
    }
    return fromQString(form_.input->toPlainText());
}

void MainWindow::showInput(std::string lfBytes) {
    const bool hadFocus = form_.input->hasFocus() || inputView_->hasFocus();
    if (lfBytes.size() >= kLargeInputBytes) {
        form_.input->clear();
        inputView_->setBytes(std::move(lfBytes));
        const std::size_t end = inputView_->bytes().size();
        inputView_->show();
        form_.input->hide();
        inputView_->select(end, end);
        if (hadFocus) {
            inputView_->setFocus();
        }
        return;
    }
    inputView_->setBytes({});
    form_.input->setPlainText(toQString(lfBytes));
    form_.input->moveCursor(QTextCursor::End);
    form_.input->show();
    inputView_->hide();
    if (hadFocus) {
        form_.input->setFocus();
    }
}

void MainWindow::editLargeInput(QKeyEvent* event) {
    const BusyCursor busy;
    const std::size_t anchor = inputView_->anchorPosition();
    const std::size_t cursor = inputView_->cursorPosition();
    // One character a byte and one LF a line break: offsets carry over.
    form_.input->setPlainText(toQString(inputView_->takeBytes()));
    QTextCursor textCursor(form_.input->document());
    textCursor.setPosition(static_cast<int>(anchor));
    textCursor.setPosition(static_cast<int>(cursor), QTextCursor::KeepAnchor);
    form_.input->show();
    inputView_->hide();
    form_.input->setTextCursor(textCursor);
    form_.input->setFocus();
    QKeyEvent again(event->type(), event->key(), event->modifiers(), event->text(),
                    event->isAutoRepeat(), static_cast<quint16>(event->count()));
    QCoreApplication::sendEvent(form_.input, &again);
}

const std::string& MainWindow::outputBytes() const {
    return form_.output->bytes();
}

// --- clipboard -------------------------------------------------------------

ClipboardUse MainWindow::clipboardUse() const {
    return unattended_ ? ClipboardUse::Unattended : ClipboardUse::Window;
}

void MainWindow::pasteInput() {
    showPage(form_.inputPage);
    // The text converted once, as a whole (characters without a Windows-1250
    // form become references); its line breaks as the memo keeps them.
    std::string bytes = fromQString(ClipboardText(clipboardUse()));
    ToMemoLineBreaks(bytes);
    showInput(std::move(bytes));
    if (largeInput()) {
        inputView_->setFocus();
    } else {
        form_.input->setFocus();
    }
}

void MainWindow::paste() {
    const BusyCursor busy;
    guarded([this] { pasteInput(); });
}

void MainWindow::putMarkupOnClipboard() {
    form_.output->selectAll();
    if (!outputBytes().empty()) {
        // As UTF-8 bytes, which the clipboard keeps as they are, written into
        // the memory of the copy before: no Unicode copy of the markup, twice
        // its size, and no fresh memory each time.
        SetClipboardText(outputBytes(), clipboardUse());
    }
    showPage(form_.outputPage);
}

void MainWindow::copyMarkup() {
    const BusyCursor busy;
    guarded([this] { putMarkupOnClipboard(); });
}

// --- generator -------------------------------------------------------------

bool MainWindow::runGenerator() {
    std::string output;
    GeneratorResult result;
    // A table too large for its markup stops here, before any work.
    if (!guarded([&] { result = GenerateTable(MakeGeneratorInput(document_), output); })) {
        return false;
    }
    bool ok = true;
    if (result.headerRowsWrittenBack) {
        // Through the setter, so the row labels follow.
        ok = guarded([this] { document_.setText(Setting("headerRows"), "1"); });
    }
    if (result.valignMaxLengthWrittenBack) {
        document_.setText(Setting("valignMaxLength"), "1");
    }
    if (result.outputReplaced) {
        form_.output->setBytes(std::move(output));
    }
    if (result.error) {
        MessageBox::show(this, toQString(*result.error));
        return false;
    }
    if (ok) {
        showPage(form_.outputPage);
    }
    return ok;
}

void MainWindow::convertToTable() {
    const BusyCursor busy;
    guarded([this] { runGenerator(); });
}

bool MainWindow::runPipeline() {
    return guarded([this] { pasteInput(); }) && guarded([this] { convertInputToCells(); }) &&
           runGenerator() && guarded([this] { putMarkupOnClipboard(); });
}

void MainWindow::runAllSteps() {
    const BusyCursor busy;
    runPipeline();
}

// --- files -----------------------------------------------------------------

void MainWindow::openTextFile() {
    guarded([this] {
        FileDialogRequest request;
        request.title = utf8("Otevřít TXT soubor");
        request.filters = {utf8("Textové soubory (*.txt)"), utf8("Všechny soubory (*)")};
        request.initialDir = shownPath(state_.lastTextDir);
        request.proposedFile = shownPath(state_.lastTextFile);
        request.fileMustExist = true;
        const QString chosen = FileDialog::run(this, request);
        if (chosen.isEmpty()) {
            return;
        }
        state_.lastTextFile = programPath(chosen);
        state_.lastTextDir = ExtractFileDir(state_.lastTextFile);
        const std::string bytes = ReadTextFile(state_.lastTextFile);
        // UTF-8 is recognised whatever the setting; anything else is taken
        // as Windows-1250 bytes.
        setInputBytes(LooksLikeUtf8(bytes) ? Utf8ToText(bytes) : bytes);
        setCaption(toQString(state_.baseCaption + " - ") + shownPath(state_.lastTextFile));
    });
}

void MainWindow::saveMarkupAs() {
    guarded([this] {
        FileDialogRequest request;
        request.title = utf8("Uložit HTML tabulku");
        request.filters = {utf8("HTM (*.htm)"), utf8("HTML (*.html)"),
                           utf8("Textové soubory (*.txt)"), utf8("Všechny soubory (*)")};
        request.initialDir = shownPath(state_.lastHtmlDir);
        request.proposedFile = shownPath(state_.lastHtmlFile);
        request.save = true;
        const QString chosen = FileDialog::run(this, request);
        if (chosen.isEmpty()) {
            return;
        }
        state_.lastHtmlFile = programPath(chosen);
        state_.lastHtmlDir = ExtractFileDir(state_.lastHtmlFile);
        // The Windows-1250 markup is written as it is, without a copy.
        const TextEncoding encoding = document_.settings().fileEncoding;
        if (encoding == TextEncoding::Windows1250) {
            WriteTextFile(state_.lastHtmlFile, outputBytes());
        } else {
            WriteTextFile(state_.lastHtmlFile, EncodeText(outputBytes(), encoding));
        }
    });
}

// --- test page, help, about --------------------------------------------------

void MainWindow::openPreview() {
    guarded([this] {
        if (outputBytes().empty()) {
            MessageBox::show(this, utf8("Neprovedli jste \"Konverzi do TABLE\"."));
            return;
        }
        const Settings& settings = document_.settings();
        const std::string page = PreviewPageBytes(settings.previewBefore, outputBytes(),
                                                  settings.previewAfter, settings.fileEncoding);
        const std::string path = WritePreviewPage(page);
        ShellOpen(QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(path))));
    });
}

void MainWindow::showVersionHistory() {
    OpenHelpFile(QString::fromLatin1(kVersionHistoryFile));
}

void MainWindow::showHelp() {
    OpenHelpFile(QString::fromLatin1(kHelpFile));
}

void MainWindow::showAbout() {
    auto* about = new AboutWindow(this);
    about->version->setText(QStringLiteral("Verze ") + toQString(state_.versionText));
    about->exec();
    delete about;
}

// --- parameter file ----------------------------------------------------------

void MainWindow::loadParameterFile() {
    // The bounds are checked once all four are read, also when an error stops
    // the load after them.
    struct ApplyAfterLoad {
        MainWindow* window;
        ~ApplyAfterLoad() {
            window->applyBounds();
            window->fitIntoScreen();
        }
    } apply{this};
    storeBounds();
    const std::string path = state_.ParamFilePath();
    ownFile_.Load(OwnSettings::PathBeside(path));
    ApplyOwnSettings(ownFile_, document_);
    // Until the load has taken every line, the next save keeps the old file
    // as a backup: the save writes what the load could not take as defaults.
    backUpBeforeSave_ = true;
    LoadReport report;
    const LoadOutcome outcome = LoadParams(path, document_, state_.versionText, &report);
    backUpBeforeSave_ = outcome == LoadOutcome::VersionMismatch ||
                        (outcome == LoadOutcome::Loaded && report.endedAfterLine != 0);
    if (outcome == LoadOutcome::VersionMismatch) {
        MessageBox::show(this, toQString(kMsgParamVersionMismatch));
    }
}

void MainWindow::storeBounds() {
    WindowBounds& bounds = document_.bounds();
    bounds.top = pos().y();
    bounds.left = pos().x();
    bounds.width = width();
    bounds.height = height();
}

void MainWindow::applyBounds() {
    const WindowBounds& bounds = document_.bounds();
    move(bounds.left, bounds.top);
    resize(bounds.width, bounds.height);
}

void MainWindow::fitIntoScreen() {
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens()) {
        areas << screen->availableGeometry();
    }
    const QRect bounds(pos(), size());
    const QRect fitted = FitIntoScreens(bounds, areas);
    if (fitted != bounds) {
        move(fitted.topLeft());
        resize(fitted.size());
    }
}

void MainWindow::saveParameterFile() {
    if (!state_.saveParamsEnabled) {
        return;
    }
    storeBounds();
    const std::string path = state_.ParamFilePath();
    // The window stays silent; a terminal learns why.
    const auto warn = [](const std::string& file, const std::string& reason) {
        const std::string line =
            "kalupa: the settings were not saved to " + file + ": " + reason + "\n";
        std::fputs(line.c_str(), stderr);
    };
    std::string reason;  // why the parameter file was not saved; "" once it is
    // The settings folder is made on the first save (mode 0700); a name given
    // as an absolute path needs no folder of ours.
    if (!state_.paramDir.empty() && path != state_.paramFileName) {
        if (const int error = MakeSettingsDir(state_.paramDir); error != 0) {
            reason = std::strerror(error);
        }
    }
    // Until a load has taken every line, the old file is kept as a backup
    // first; without its backup the old file is not overwritten.
    if (reason.empty() && backUpBeforeSave_ && FileExists(path) && !BackUpParamFile(path)) {
        reason = "its backup " + path + ".bak could not be written";
    }
    if (reason.empty()) {
        errno = 0;
        if (SaveParams(path, document_, state_.versionText)) {
            backUpBeforeSave_ = false;
        } else {
            reason = errno != 0 ? std::strerror(errno) : "the file is read-only";
        }
    }
    if (!reason.empty()) {
        warn(path, reason);
        return;
    }
    // The own settings file appears only once there is something to keep.
    const std::string ownPath = OwnSettings::PathBeside(path);
    StoreOwnSettings(document_, ownFile_);
    std::string ownError;
    if ((!ownFile_.empty() || FileExists(ownPath)) && !ownFile_.Save(ownPath, ownError)) {
        warn(ownPath, ownError);
    }
}

void MainWindow::editTableOptions() {
    TableOptionsDialog dialog(document_, this);
    if (dialog.exec() == QDialog::Accepted) {
        dialog.apply(document_);
    }
}

void MainWindow::loadParameterFileFrom() {
    guarded([this] {
        saveParameterFile();
        FileDialogRequest request;
        request.title = utf8("Načíst parametry");
        request.filters = {utf8("Data soubory (*.dat)"), utf8("Všechny soubory (*)")};
        request.initialDir = shownPath(state_.paramDir);
        request.proposedFile = shownPath(state_.paramFileName);
        request.defaultSuffix = QStringLiteral("dat");
        const QString chosen = FileDialog::run(this, request);
        if (chosen.isEmpty()) {
            return;
        }
        const std::string path = programPath(chosen);
        state_.paramDir = ExtractFilePath(path);
        state_.paramFileName = ExtractFileName(path);
        loadParameterFile();
    });
}

// --- file encoding -------------------------------------------------------------

void MainWindow::showFileEncoding() {
    const bool utf8 = document_.settings().fileEncoding == TextEncoding::Utf8;
    findChild<QAction*>(QStringLiteral("mmSouKodovaniUtf8"))->setChecked(utf8);
    findChild<QAction*>(QStringLiteral("mmSouKodovaniWin1250"))->setChecked(!utf8);
}

void MainWindow::useWindows1250Files() {
    document_.setChoice(Setting("fileEncoding"), 0);
}

void MainWindow::useUtf8Files() {
    document_.setChoice(Setting("fileEncoding"), 1);
}
