// The main window's commands that move text in and out: the clipboard, text and
// HTML files, the generator, the test page, the help files, the about window
// and the parameter file.
#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QUrl>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/busy_cursor.h"
#include "app/desktop_clipboard.h"
#include "app/file_dialog.h"
#include "app/form_Hlavni.h"
#include "app/lines_view.h"
#include "app/message_box.h"
#include "app/table_options_dialog.h"
#include "app/widget_param_target.h"
#include "app/window_bounds.h"
#include "commands/about_window.h"
#include "commands/help.h"
#include "commands/qt_text.h"
#include "commands/shell_open.h"
#include "commands/test_page.h"
#include "commands/text_files.h"
#include "html/generator.h"
#include "html/generator_input.h"
#include "params/param_file.h"
#include "params/table_options.h"
#include "platform/file_handle.h"
#include "platform/path.h"
#include "platform/text_encoding.h"
#include "state/settings_location.h"
#include "ui_form_Hlavni.h"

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

constexpr std::string_view kFileEncodingKey = "fileEncoding";

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

// From this size on the input is shown by a view of its bytes: a text document
// lays out every line first, seconds for a million of them.
constexpr std::size_t kLargeInputBytes = std::size_t{1} << 18;

}  // namespace

JSettings TformHlavni::settingsFromWidgets() const {
    JSettings settings;
    for (const SettingsTextField& field : SettingsTextFields()) {
        const QString name =
            QString::fromLatin1(field.name.data(), static_cast<qsizetype>(field.name.size()));
        if (const auto* edit = findChild<QLineEdit*>(name)) {
            settings.*field.member = EditBytes(*edit);
        }
    }
    for (const SettingsFlagField& field : SettingsFlagFields()) {
        const QString name =
            QString::fromLatin1(field.name.data(), static_cast<qsizetype>(field.name.size()));
        if (const auto* button = findChild<QAbstractButton*>(name)) {
            settings.*field.member = button->isChecked();
        }
    }
    for (const SettingsTextField& field : SettingsMemoFields()) {
        const QString name =
            QString::fromLatin1(field.name.data(), static_cast<qsizetype>(field.name.size()));
        if (const auto* memo = findChild<QPlainTextEdit*>(name)) {
            settings.*field.member = MemoBytes(memo->toPlainText());
        }
    }
    return settings;
}

std::string TformHlavni::inputBytes() const {
    if (largeInput()) {
        return WithCrLf(inputView_->bytes());
    }
    return MemoBytes(ui->memoVstup->toPlainText());
}

void TformHlavni::setInputBytes(std::string_view bytes) {
    std::string lf(bytes);
    ToMemoLineBreaks(lf);
    showInput(std::move(lf));
}

bool TformHlavni::largeInput() const {
    return !inputView_->isHidden();
}

std::string TformHlavni::inputForConversion() const {
    if (largeInput()) {
        return inputView_->bytes();
    }
    return fromQString(ui->memoVstup->toPlainText());
}

void TformHlavni::showInput(std::string lfBytes) {
    const bool hadFocus = ui->memoVstup->hasFocus() || inputView_->hasFocus();
    if (lfBytes.size() >= kLargeInputBytes) {
        ui->memoVstup->clear();
        inputView_->setBytes(std::move(lfBytes));
        const std::size_t end = inputView_->bytes().size();
        inputView_->show();
        ui->memoVstup->hide();
        inputView_->select(end, end);
        if (hadFocus) {
            inputView_->setFocus();
        }
        return;
    }
    inputView_->setBytes({});
    ui->memoVstup->setPlainText(toQString(lfBytes));
    ui->memoVstup->moveCursor(QTextCursor::End);
    ui->memoVstup->show();
    inputView_->hide();
    if (hadFocus) {
        ui->memoVstup->setFocus();
    }
}

void TformHlavni::editLargeInput(QKeyEvent* event) {
    const BusyCursor busy;
    const std::size_t anchor = inputView_->anchorPosition();
    const std::size_t cursor = inputView_->cursorPosition();
    // One character a byte and one LF a line break: offsets carry over.
    ui->memoVstup->setPlainText(toQString(inputView_->takeBytes()));
    QTextCursor textCursor(ui->memoVstup->document());
    textCursor.setPosition(static_cast<int>(anchor));
    textCursor.setPosition(static_cast<int>(cursor), QTextCursor::KeepAnchor);
    ui->memoVstup->show();
    inputView_->hide();
    ui->memoVstup->setTextCursor(textCursor);
    ui->memoVstup->setFocus();
    QKeyEvent again(event->type(), event->key(), event->modifiers(), event->text(),
                    event->isAutoRepeat(), static_cast<quint16>(event->count()));
    QCoreApplication::sendEvent(ui->memoVstup, &again);
}

const std::string& TformHlavni::outputBytes() const {
    return ui->memoVystup->bytes();
}

// --- clipboard -------------------------------------------------------------

ClipboardUse TformHlavni::clipboardUse() const {
    return unattended_ ? ClipboardUse::Unattended : ClipboardUse::Window;
}

void TformHlavni::pasteFromClipboard() {
    showPage(ui->tsVstupText);
    // The text converted once, as a whole (characters without a Windows-1250
    // form become references); its line breaks as the memo keeps them.
    std::string bytes = fromQString(ClipboardText(clipboardUse()));
    ToMemoLineBreaks(bytes);
    showInput(std::move(bytes));
    if (largeInput()) {
        inputView_->setFocus();
    } else {
        ui->memoVstup->setFocus();
    }
}

void TformHlavni::meVlozitClick() {
    const BusyCursor busy;
    guarded([this] { pasteFromClipboard(); });
}

void TformHlavni::copyToClipboard() {
    ui->memoVystup->selectAll();
    if (!outputBytes().empty()) {
        // As UTF-8 bytes, which the clipboard keeps as they are: no Unicode
        // copy of the markup, twice its size, is made.
        SetClipboardUtf8(toUtf8Bytes(outputBytes()), clipboardUse());
    }
    showPage(ui->tsVystupText);
}

void TformHlavni::meKopirovatClick() {
    const BusyCursor busy;
    guarded([this] { copyToClipboard(); });
}

// --- generator -------------------------------------------------------------

bool TformHlavni::runGenerator() {
    const JSettings settings = settingsFromWidgets();
    std::string output;
    GeneratorResult result;
    // A table too large for its markup stops here, before any work.
    if (!guarded([&] {
            result = GenerateTable(MakeGeneratorInput(cells_, settings, columns_,
                                                      TableOptionsFrom(ownSettings_).markup()),
                                   output);
        })) {
        return false;
    }
    bool ok = true;
    if (result.eZahlaviWrittenBack) {
        // Through the setter, so the row labels follow.
        ok = guarded([this] { cells_.setText(CountField::eZahlavi, "1"); });
    }
    if (result.eVAlignMaxWrittenBack) {
        ui->eVAlignMax->setText(QStringLiteral("1"));
    }
    if (result.outputReplaced) {
        ui->memoVystup->setBytes(std::move(output));
    }
    if (result.error) {
        MessageBox::show(this, toQString(*result.error));
        return false;
    }
    if (ok) {
        showPage(ui->tsVystupText);
    }
    return ok;
}

void TformHlavni::meKonDoTableClick() {
    const BusyCursor busy;
    guarded([this] { runGenerator(); });
}

bool TformHlavni::doAll() {
    return guarded([this] { pasteFromClipboard(); }) && guarded([this] { convertToCells(); }) &&
           runGenerator() && guarded([this] { copyToClipboard(); });
}

void TformHlavni::mmSouProvedVseClick() {
    const BusyCursor busy;
    doAll();
}

// --- files -----------------------------------------------------------------

void TformHlavni::mmSouOtevritClick() {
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

void TformHlavni::mmSouUlozitJakoClick() {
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
        const TextEncoding encoding = fileEncoding();
        if (encoding == TextEncoding::Windows1250) {
            WriteTextFile(state_.lastHtmlFile, outputBytes());
        } else {
            WriteTextFile(state_.lastHtmlFile, EncodeText(outputBytes(), encoding));
        }
    });
}

// --- test page, help, about --------------------------------------------------

void TformHlavni::meTestClick() {
    guarded([this] {
        if (outputBytes().empty()) {
            MessageBox::show(this, utf8("Neprovedli jste \"Konverzi do TABLE\"."));
            return;
        }
        const std::string page =
            TestPageBytes(MemoBytes(ui->memoTestPred->toPlainText()), outputBytes(),
                          MemoBytes(ui->memoTestZa->toPlainText()), fileEncoding());
        const std::string path = WriteTestPage(page);
        ShellOpen(QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(path))));
    });
}

void TformHlavni::mmNapVerzovaniClick() {
    OpenHelpFile(QString::fromLatin1(kVersionHistoryFile));
}

void TformHlavni::mmNapNapovedaClick() {
    OpenHelpFile(QString::fromLatin1(kHelpFile));
}

void TformHlavni::mmNapOprogramuClick() {
    auto* about = new Tform_Ovrel(this);
    about->lVerze->setText(QStringLiteral("Verze ") + toQString(state_.versionText));
    about->exec();
    delete about;
}

// --- parameter file ----------------------------------------------------------

void TformHlavni::LoadParams() {
    // The bounds are checked once all four are read, also when an error stops
    // the load after them.
    struct FitAfterLoad {
        TformHlavni* window;
        ~FitAfterLoad() { window->fitIntoScreen(); }
    } fit{this};
    const std::string path = state_.ParamFilePath();
    ownSettings_.Load(OwnSettings::PathBeside(path));
    showFileEncoding();
    // Until the load has taken every line, the next save keeps the old file
    // as a backup: the save writes what the load could not take as defaults.
    backUpBeforeSave_ = true;
    LoadReport report;
    const LoadOutcome outcome =
        kalupa::LoadParams(path, *paramTarget_, state_.versionText, &report);
    backUpBeforeSave_ = outcome == LoadOutcome::VersionMismatch ||
                        (outcome == LoadOutcome::Loaded && report.endedAfterLine != 0);
    if (outcome == LoadOutcome::VersionMismatch) {
        MessageBox::show(this, toQString(kMsgParamVersionMismatch));
    }
}

void TformHlavni::fitIntoScreen() {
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

void TformHlavni::SaveParams() {
    if (!state_.saveParamsEnabled) {
        return;
    }
    const std::string path = state_.ParamFilePath();
    // The window stays silent, as it always has; a terminal learns why.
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
        if (kalupa::SaveParams(path, *paramTarget_, state_.versionText)) {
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
    std::string ownError;
    if ((!ownSettings_.empty() || FileExists(ownPath)) && !ownSettings_.Save(ownPath, ownError)) {
        warn(ownPath, ownError);
    }
}

void TformHlavni::mmSouMoznostiClick() {
    TableOptionsDialog dialog(TableOptionsFrom(ownSettings_), this);
    if (dialog.exec() == QDialog::Accepted) {
        StoreTableOptions(dialog.options(), ownSettings_);
    }
}

void TformHlavni::mmSouNactiParametryClick() {
    guarded([this] {
        SaveParams();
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
        const std::size_t slash = path.rfind('/');
        state_.paramDir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
        state_.paramFileName = slash == std::string::npos ? path : path.substr(slash + 1);
        LoadParams();
    });
}

// --- file encoding -------------------------------------------------------------

TextEncoding TformHlavni::fileEncoding() const {
    return EncodingNamed(ownSettings_.text(kFileEncodingKey)).value_or(TextEncoding::Windows1250);
}

void TformHlavni::setFileEncoding(TextEncoding encoding) {
    ownSettings_.setText(kFileEncodingKey, EncodingName(encoding));
    showFileEncoding();
}

void TformHlavni::showFileEncoding() {
    const bool utf8 = fileEncoding() == TextEncoding::Utf8;
    findChild<QAction*>(QStringLiteral("mmSouKodovaniUtf8"))->setChecked(utf8);
    findChild<QAction*>(QStringLiteral("mmSouKodovaniWin1250"))->setChecked(!utf8);
}

void TformHlavni::mmSouKodovaniWin1250Click() {
    setFileEncoding(TextEncoding::Windows1250);
}

void TformHlavni::mmSouKodovaniUtf8Click() {
    setFileEncoding(TextEncoding::Utf8);
}
