// The main window's commands that move text in and out: the clipboard, text and
// HTML files, the preview page, the help files, the about window and the
// parameter file. The generator's run is in main_window_generator.cpp.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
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
#include "app/plain_text.h"
#include "app/table_choice.h"
#include "app/table_options_dialog.h"
#include "app/terminal_message.h"
#include "app/window_bounds.h"
#include "clipboard/system_clipboard.h"
#include "document/presets.h"
#include "files/help.h"
#include "files/preview_page.h"
#include "files/shell_open.h"
#include "files/text_files.h"
#include "html/table_for_pasting.h"
#include "import/table_import.h"
#include "params/param_file.h"
#include "params/settings_lock.h"
#include "platform/error_text.h"
#include "platform/file_handle.h"
#include "platform/nul_bytes.h"
#include "platform/path.h"
#include "platform/replace_file.h"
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
    return MemoBytes(PlainText(*form_.input));
}

void MainWindow::setInputBytes(std::string_view bytes) {
    std::string lf(bytes);
    ToMemoLineBreaks(lf);
    showInput(std::move(lf));
}

bool MainWindow::largeInput() const {
    return !inputView_->isHidden();
}

std::shared_ptr<const std::string> MainWindow::inputForConversion() const {
    if (largeInput()) {
        return inputView_->sharedBytes();
    }
    return std::make_shared<const std::string>(fromQString(PlainText(*form_.input)));
}

void MainWindow::showInput(std::string lfBytes) {
    showInput(std::make_shared<const std::string>(std::move(lfBytes)));
}

void MainWindow::showInput(std::shared_ptr<const std::string> shared) {
    const std::string& lfBytes = *shared;
    const bool hadFocus = form_.input->hasFocus() || inputView_->hasFocus();
    if (lfBytes.size() >= kLargeInputBytes) {
        form_.input->clear();
        // The text is held once: by the view, the undo history and the cells
        // cut from it.
        inputView_->setBytes(std::move(shared));
        inputView_->show();
        form_.input->hide();
        inputView_->select(0, 0);
        if (hadFocus) {
            inputView_->setFocus();
        }
        return;
    }
    inputView_->setBytes(std::string());
    form_.input->setPlainText(toEditableQString(lfBytes));
    form_.input->moveCursor(QTextCursor::Start);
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
    form_.input->setPlainText(toQString(inputView_->bytes()));
    inputView_->setBytes(std::string());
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

void MainWindow::showTable(ImportedTable& table) {
    ApplyTableSettings(document_, table);
    showInput(TableInputText(table.cells, document_.settings()));
}

void MainWindow::pasteInput() {
    showPage(form_.inputPage);
    const bool html = document_.settings().htmlPaste;
    const ClipboardContent content = ClipboardContents(clipboardUse(), html);
    // The table of the HTML beside the text when there is one: its merged
    // cells, line breaks and no-break spaces are lost in the text.
    std::optional<ImportedTable> table;
    if (html && !content.html.isEmpty()) {
        const std::string page = HtmlPageText(std::string_view(
            content.html.constData(), static_cast<std::size_t>(content.html.size())));
        table = ReadFirstHtmlTable(page, HtmlReadingOf(document_.settings()));
    }
    if (table) {
        showTable(*table);
    } else {
        // A table of text brings nothing: what an earlier one brought goes.
        document_.forgetTableSettings();
        document_.setImportedAlignment({});
        // The text converted once, as a whole (characters without a
        // Windows-1250 form become references); its line breaks as the memo
        // keeps them.
        std::string bytes = fromQString(content.text);
        RefuseNulBytes(bytes);
        ToMemoLineBreaks(bytes);
        showInput(std::move(bytes));
    }
    if (largeInput()) {
        inputView_->setFocus();
    } else {
        form_.input->setFocus();
    }
}

void MainWindow::paste() {
    const BusyCursor busy;
    guarded([this] {
        runStep(
            "Vložit", [this] { pasteInput(); }, false);
    });
}

void MainWindow::putMarkupOnClipboard(bool asTable) {
    form_.output->selectAll();
    if (!outputBytes().empty()) {
        // The table that a word processor or a visual editor pastes: the
        // document's markup with each cell's alignment inline, since the
        // site's style sheet does not come along.
        std::string table;
        if (asTable) {
            table = TableMarkupForPasting(document_);
        }
        // As UTF-8 bytes, which the clipboard keeps as they are, written into
        // the memory of the copy before: no Unicode copy of the markup, twice
        // its size, and no fresh memory each time.
        // What Save writes: in UTF-8 the characters of the references.
        SetClipboardText(outputBytes(), clipboardUse(), document_.settings().fileEncoding, table);
    }
    showPage(form_.outputPage);
}

void MainWindow::copyMarkup() {
    const BusyCursor busy;
    guarded([this] { putMarkupOnClipboard(false); });
}

void MainWindow::copyAsTable() {
    const BusyCursor busy;
    guarded([this] { putMarkupOnClipboard(true); });
}

// --- files -----------------------------------------------------------------

void MainWindow::openTextFile() {
    guarded([this] {
        FileDialogRequest request;
        request.title = utf8("Otevřít textový soubor");
        // Every file a table opens from first: yesterday's page and the
        // spreadsheet's CSV show beside the texts.
        request.filters = {utf8("Tabulky (*.txt *.csv *.htm *.html)"),
                           utf8("Textové soubory (*.txt)"), utf8("HTML stránky (*.htm *.html)"),
                           utf8("CSV (*.csv)"), utf8("Všechny soubory (*)")};
        request.initialDir = shownPath(state_.lastTextDir);
        request.proposedFile = shownPath(state_.lastTextFile);
        request.fileMustExist = true;
        const QString chosen = FileDialog::run(this, request);
        if (!chosen.isEmpty()) {
            runStep(
                "Otevřít", [&] { openInput(programPath(chosen), false); }, false);
        }
    });
}

void MainWindow::openHtmlTable() {
    guarded([this] {
        FileDialogRequest request;
        request.title = utf8("Otevřít tabulku z HTML");
        request.filters = {utf8("HTML stránky (*.htm *.html)"), utf8("Všechny soubory (*)")};
        request.initialDir = shownPath(state_.lastTextDir);
        request.proposedFile = shownPath(state_.lastTextFile);
        request.fileMustExist = true;
        const QString chosen = FileDialog::run(this, request);
        if (!chosen.isEmpty()) {
            runStep(
                "Otevřít tabulku z HTML", [&] { openInput(programPath(chosen), true); }, false);
        }
    });
}

namespace {

// The extension of a file name in lower case, with its dot.
std::string extensionOf(const std::string& path) {
    const std::string name = ExtractFileName(path);
    const std::size_t dot = name.rfind('.');
    std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
    for (char& c : extension) {
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return extension;
}

// How a list of a page's tables names one.
QString tableItem(std::size_t index, const HtmlTableSummary& table) {
    QString item = utf8("Tabulka %1").arg(index + 1);
    if (table.depth > 0) {
        item += utf8(" (vnořená)");
    }
    item += QStringLiteral(", %1 × %2").arg(table.rows).arg(table.columns);
    const std::string& shown = table.caption.empty() ? table.firstText : table.caption;
    if (!shown.empty()) {
        item += QStringLiteral(": ") + toDisplayQString(shown);
    }
    return item;
}

}  // namespace

void MainWindow::openInput(const std::string& path, bool pickTable) {
    state_.lastTextFile = path;
    state_.lastTextDir = ExtractFileDir(path);
    // UTF-16 by its mark and UTF-8 are recognised whatever the setting;
    // anything else is taken as Windows-1250 bytes.
    const std::string bytes = ReadTextFile(path);
    const std::string text = DecodeRecognisedText(bytes);
    const std::string extension = extensionOf(path);
    const Settings& settings = document_.settings();
    std::optional<ImportedTable> table;
    if (pickTable) {
        const std::vector<HtmlTableSummary> tables = ListHtmlTables(text, HtmlReadingOf(settings));
        if (tables.empty()) {
            MessageBox::show(this, utf8("Soubor nemá žádnou tabulku."));
            return;
        }
        std::optional<int> chosen = 0;
        if (tables.size() > 1) {
            QStringList items;
            for (std::size_t i = 0; i < tables.size(); ++i) {
                items << tableItem(i, tables[i]);
            }
            chosen = TableChoice::run(this, items);
        }
        if (!chosen) {
            return;
        }
        table = ReadHtmlTable(text, static_cast<std::size_t>(*chosen), HtmlReadingOf(settings));
    } else if (extension == ".csv") {
        // Its cells are cut before its characters become references.
        table = ReadCsvBytes(bytes, CsvReadingOf(settings));
    } else if (extension == ".htm" || extension == ".html") {
        table = ReadFirstHtmlTable(text, HtmlReadingOf(settings));
        if (!table) {
            // Its markup is no table to convert.
            MessageBox::show(this, utf8("Soubor nemá žádnou tabulku."));
            return;
        }
    } else if (StartsWithMarkup(text)) {
        // A text that only starts like markup and has no table opens as
        // its text.
        table = ReadFirstHtmlTable(text, HtmlReadingOf(settings));
    }
    if (table) {
        showTable(*table);
    } else {
        RefuseNulBytes(text);  // no cell may hold one: the input stays as it was
        // A table of text brings nothing: what an earlier one brought goes.
        document_.forgetTableSettings();
        document_.setImportedAlignment({});
        setInputBytes(text);
    }
    showPage(form_.inputPage);
    setCaption(toEditableQString(state_.baseCaption + " - ") + shownPath(state_.lastTextFile));
    noteRecentFile(path);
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
        request.suffixFromFilter = true;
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
        noteRecentFile(state_.lastHtmlFile);
    });
}

// --- preview page, help, about -----------------------------------------------

void MainWindow::openPreview() {
    guarded([this] {
        if (outputBytes().empty()) {
            MessageBox::show(this, utf8("Neprovedli jste „Konverzi do TABLE“."));
            return;
        }
        const Settings& settings = document_.settings();
        const std::string page = PreviewPageBytes(settings.previewBefore, outputBytes(),
                                                  settings.previewAfter, settings.fileEncoding);
        const QString path = shownPath(WritePreviewPage(page));
        ShellOpen(QUrl::fromLocalFile(path),
                  [window = QPointer<MainWindow>(this), path](const QString& reason) {
                      if (window != nullptr) {
                          window->openingFailed(path, reason);
                      }
                  });
    });
}

void MainWindow::openingFailed(const QString& path, const QString& reason) {
    MessageBox::show(this, utf8("Soubor se nepodařilo otevřít (%1).\nOtevřete ho ručně:\n%2")
                               .arg(reason, QDir::toNativeSeparators(path)));
}

void MainWindow::openHelpFile(const char* bareName) {
    OpenHelpFile(QString::fromLatin1(bareName),
                 [window = QPointer<MainWindow>(this)](const QString& path, const QString& reason) {
                     if (window != nullptr) {
                         window->openingFailed(path, reason);
                     }
                 });
}

void MainWindow::showVersionHistory() {
    openHelpFile(kVersionHistoryFile);
}

void MainWindow::showHelp() {
    openHelpFile(kHelpFile);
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
    // Until the load has taken every line, the next save keeps the old file
    // as a backup: the save writes what the load could not take as defaults.
    backUpBeforeSave_ = true;
    const std::string path = state_.ParamFilePath();
    loadOwnSettings(OwnSettings::PathBeside(path));
    LoadReport report;
    const LoadOutcome outcome = LoadParams(path, document_, state_.versionText, &report);
    backUpBeforeSave_ = outcome == LoadOutcome::VersionMismatch ||
                        (outcome == LoadOutcome::Loaded && report.endedAfterLine != 0);
    // A file too large to be a parameter file is left as it is, as the own
    // settings file is; what is no file at all no save replaces either.
    paramFileLeft_ = outcome == LoadOutcome::TooLarge ? "je větší než 16 MiB" : "";
    if (outcome == LoadOutcome::TooLarge || outcome == LoadOutcome::NotRegular) {
        PrintToTerminal(
            "soubor parametrů " + path + " nelze přečíst (" +
            (outcome == LoadOutcome::TooLarge ? paramFileLeft_ : ErrorText(kErrNotRegularFile)) +
            "), zůstane, jak je");
    }
    if (outcome == LoadOutcome::VersionMismatch) {
        MessageBox::show(this, toQString(kMsgParamVersionMismatch));
    }
}

void MainWindow::loadOwnSettings(const std::string& path) {
    SystemError error;
    const OwnSettings::LoadResult result = ownFile_.Load(path, error);
    // A file that could not be read whole is left as it is: the settings it
    // holds take their defaults, and no save writes over it.
    ownFileKept_ =
        result == OwnSettings::LoadResult::Loaded || result == OwnSettings::LoadResult::Missing;
    if (!ownFileKept_) {
        const std::string reason =
            result == OwnSettings::LoadResult::NotRegular ? "není to obyčejný soubor"
            : result == OwnSettings::LoadResult::TooLarge ? "je větší než 64 KiB"
                                                          : ErrorText(error.code);
        PrintToTerminal("soubor nastavení " + path + " nelze přečíst (" + reason +
                        "), zůstane, jak je");
    }
    ApplyOwnSettings(ownFile_, document_);
    recent_.load(ownFile_);
    showRecentFiles();
}

void MainWindow::noteRecentFile(const std::string& path) {
    recent_.add(path);
    recent_.store(ownFile_);
    showRecentFiles();
}

void MainWindow::showRecentFiles() {
    recentMenu_->clear();
    int number = 0;
    for (const std::string& path : recent_.paths()) {
        ++number;
        // "&1" to "&8": a digit picks a file; "&" in a name is no letter.
        QString shown = shownPath(path);
        shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* item = recentMenu_->addAction(QStringLiteral("&%1 ").arg(number) + shown);
        connect(item, &QAction::triggered, this, [this, path] { openRecentFile(path); });
    }
    recentMenu_->menuAction()->setEnabled(!recent_.paths().empty());
}

void MainWindow::openRecentFile(const std::string& path) {
    if (!FileExists(path)) {
        MessageBox::show(this, utf8("Soubor „%1“ už neexistuje, ze seznamu nedávných souborů "
                                    "se odebere.")
                                   .arg(QDir::toNativeSeparators(shownPath(path))));
        recent_.remove(path);
        recent_.store(ownFile_);
        showRecentFiles();
        return;
    }
    openGivenFile(shownPath(path));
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
    // The frame the window system draws counts: before the window is shown
    // it is not known, so a shown window is fitted again (showEvent).
    const QRect outer = frameGeometry();
    const QRect inner = geometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    const QRect bounds(pos(), size());
    const QRect fitted = FitIntoScreens(bounds, areas, frame);
    if (fitted != bounds) {
        move(fitted.topLeft());
        resize(fitted.size());
    }
}

std::optional<std::string> MainWindow::prepareParamFile(const std::string& path,
                                                        FileReplacement& replacement) {
    if (!paramFileLeft_.empty()) {
        return paramFileLeft_ + ", zůstal, jak byl";
    }
    // A file that cannot be written is found out before its backup is made:
    // the backup of a good old file must not be replaced for nothing.
    if (!ParamFileWritable(path)) {
        return "soubor je jen pro čtení";
    }
    // Until a load has taken every line, the old file is kept as a backup
    // first; without its backup the old file is not overwritten.
    if (backUpBeforeSave_ && FileExists(path) && !BackUpParamFile(path)) {
        return "nelze zapsat jeho zálohu " + path + ".bak";
    }
    SystemError error;
    if (!PrepareFileContent(replacement, path, ParamFileBytes(document_, state_.versionText),
                            error)) {
        return ErrorText(error.code);
    }
    return std::nullopt;
}

std::optional<std::string> MainWindow::prepareOwnFile(const std::string& path,
                                                      FileReplacement& replacement) {
    // One that could not be read is left as it is; it appears only once
    // there is something to keep.
    if (!ownFileKept_) {
        return std::nullopt;
    }
    StoreOwnSettings(document_, ownFile_);
    SystemError error;
    if ((!ownFile_.empty() || FileExists(path)) &&
        !PrepareFileContent(replacement, path, ownFile_.Serialize(), error)) {
        return ErrorText(error.code);
    }
    return std::nullopt;
}

bool MainWindow::ownFileToSave() {
    StoreOwnSettings(document_, ownFile_);
    return !ownFile_.empty() || FileExists(OwnSettings::PathBeside(state_.ParamFilePath()));
}

std::vector<MainWindow::SaveFailure> MainWindow::saveSettingsFiles() {
    storeBounds();
    const std::string path = state_.ParamFilePath();
    const std::string ownPath = OwnSettings::PathBeside(path);
    // The settings folder is made on the first save (mode 0700); a name given
    // as an absolute path needs no folder of ours.
    if (!state_.paramDir.empty() && path != state_.paramFileName) {
        if (const int error = MakeSettingsDir(state_.paramDir); error != 0) {
            std::vector<SaveFailure> failures = {{path, ErrorText(error)}};
            if (ownFileKept_ && ownFileToSave()) {
                failures.push_back({ownPath, ErrorText(error)});
            }
            return failures;
        }
    }
    // A device, a FIFO or a folder in the parameter file's place is no
    // settings folder of ours: nothing is saved, nothing is made beside it.
    if (HoldsNonRegularFile(path)) {
        return {{path, ErrorText(kErrNotRegularFile)}};
    }
    // Each file on its own merits, the pair under the folder's lock.
    const SettingsLock lock(path);
    if (!lock.held()) {
        PrintToTerminal(LockMissedLine(lock));
    }
    std::vector<SaveFailure> failures;
    // Both files are written and flushed beside their places first and
    // renamed last, one right after the other, so that a process killed
    // while saving leaves the old pair or the new one (only a kill that
    // lands between the two renames themselves can leave one of each).
    FileReplacement params;
    FileReplacement own;
    if (std::optional<std::string> reason = prepareParamFile(path, params)) {
        failures.push_back({path, *reason});
    }
    if (std::optional<std::string> reason = prepareOwnFile(ownPath, own)) {
        failures.push_back({ownPath, *reason});
    }
    SystemError error;
    if (params.handle() >= 0) {
        if (params.Commit(error)) {
            backUpBeforeSave_ = false;
        } else {
            failures.push_back({path, ErrorText(error.code)});
        }
    }
    if (own.handle() >= 0 && !own.Commit(error)) {
        failures.push_back({ownPath, ErrorText(error.code)});
    }
    return failures;
}

std::vector<MainWindow::SaveFailure> MainWindow::saveParameterFile() {
    if (!state_.saveParamsEnabled) {
        return {};
    }
    // A terminal learns why; the caller decides what the window says.
    std::vector<SaveFailure> failures = saveSettingsFiles();
    for (const SaveFailure& failure : failures) {
        PrintToTerminal("nastavení nebylo uloženo do " + failure.file + ": " + failure.reason);
    }
    return failures;
}

void MainWindow::loadDefaultParameters() {
    guarded(
        [this] { runStep("Výchozí parametry", [this] { ApplyDefaultParameters(document_); }); });
}

void MainWindow::editTableOptions() {
    TableOptionsDialog dialog(document_, this);
    if (dialog.exec() == QDialog::Accepted) {
        guarded([&] {
            runStep(
                "Možnosti tabulky", [&] { dialog.apply(document_); }, false);
        });
    }
}

void MainWindow::loadParameterFileFrom() {
    guarded([this] {
        saveParameterFile();
        FileDialogRequest request;
        request.title = utf8("Načíst parametry");
        request.filters = {utf8("Soubory parametrů (*.dat)"), utf8("Všechny soubory (*)")};
        // Where the parameter file is, also when -d named it by its path.
        const std::string current = state_.ParamFilePath();
        request.initialDir = shownPath(ExtractFileDir(current));
        request.proposedFile = shownPath(current);
        request.defaultSuffix = QStringLiteral("dat");
        const QString chosen = FileDialog::run(this, request);
        if (chosen.isEmpty()) {
            return;
        }
        const std::string path = programPath(chosen);
        // A name that is no file starts a new parameter file with the
        // settings in use, written at close; the user says so first.
        if (!FileExists(path) &&
            !MessageBox::ask(this,
                             utf8("Soubor parametrů „%1“ neexistuje.\nNynější parametry se do "
                                  "něj uloží při zavření okna.")
                                 .arg(QFileInfo(chosen).fileName()),
                             utf8("&Použít nový soubor"), utf8("&Zpět"))) {
            return;
        }
        state_.paramDir = ExtractFilePath(path);
        state_.paramFileName = ExtractFileName(path);
        loadParameterFile();
    });
}

// --- file encoding -------------------------------------------------------------

// The menu's items are the setting's controls (SettingsBinding); the output
// shows what Save writes and copies what F8 copies.
void MainWindow::showFileEncoding() {
    form_.output->showAsUtf8File(document_.settings().fileEncoding == TextEncoding::Utf8);
}
