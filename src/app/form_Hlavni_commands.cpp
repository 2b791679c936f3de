// The main window's commands that move text in and out: the clipboard, text and
// HTML files, the generator, the test page, the help files, the about window
// and the parameter file.
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QUrl>

#include "app/busy_cursor.h"
#include "app/file_dialog.h"
#include "app/form_Hlavni.h"
#include "app/lines_view.h"
#include "app/message_box.h"
#include "app/widget_param_target.h"
#include "app/window_bounds.h"
#include "commands/about_window.h"
#include "commands/help.h"
#include "commands/qt_text.h"
#include "commands/shell_open.h"
#include "commands/test_page.h"
#include "commands/text_files.h"
#include "html/generator.h"
#include "params/param_file.h"
#include "platform/path.h"
#include "ui_form_Hlavni.h"

using namespace kalupa;

namespace {

// The system's name of a path the program holds as Windows-1250 text.
std::string systemPath(const std::string& path) {
    return QFile::encodeName(toQString(path)).toStdString();
}

// A path the system gave, as the program holds it.
std::string programPath(const QString& path) {
    return fromQString(path);
}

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
            settings.*field.member = fromQString(edit->text());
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

void TformHlavni::pasteFromClipboard() {
    showPage(ui->tsVstupText);
    // The text converted once, as a whole; its line breaks as the memo keeps them.
    std::string bytes = fromQString(QApplication::clipboard()->text());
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
        QApplication::clipboard()->setText(toQString(outputBytes()));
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
    {
        const GeneratorInput input{cells_.sgBunky,
                                   cells_.columnAlignment,
                                   settings,
                                   cells_.text(CountField::eZahlavi),
                                   cells_.text(CountField::eSkupina),
                                   columns_.sgSloupce};
        result = GenerateTable(input, output);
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
        request.initialDir = toQString(state_.lastTextDir);
        request.proposedFile = toQString(state_.lastTextFile);
        request.fileMustExist = true;
        const QString chosen = FileDialog::run(this, request);
        if (chosen.isEmpty()) {
            return;
        }
        state_.lastTextFile = programPath(chosen);
        state_.lastTextDir = ExtractFileDir(state_.lastTextFile);
        const std::string bytes = ReadTextFile(QFile::encodeName(chosen).toStdString());
        setInputBytes(bytes);
        setCaption(toQString(state_.baseCaption + " - " + state_.lastTextFile));
    });
}

void TformHlavni::mmSouUlozitJakoClick() {
    guarded([this] {
        FileDialogRequest request;
        request.title = utf8("Uložit HTML tabulku");
        request.filters = {utf8("HTM (*.htm)"), utf8("HTML (*.html)"),
                           utf8("Textové soubory (*.txt)"), utf8("Všechny soubory (*)")};
        request.initialDir = toQString(state_.lastHtmlDir);
        request.proposedFile = toQString(state_.lastHtmlFile);
        request.save = true;
        const QString chosen = FileDialog::run(this, request);
        if (chosen.isEmpty()) {
            return;
        }
        state_.lastHtmlFile = programPath(chosen);
        state_.lastHtmlDir = ExtractFileDir(state_.lastHtmlFile);
        WriteTextFile(QFile::encodeName(chosen).toStdString(), outputBytes());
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
            TestPageText(MemoBytes(ui->memoTestPred->toPlainText()), outputBytes(),
                         MemoBytes(ui->memoTestZa->toPlainText()));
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
    const LoadOutcome outcome =
        kalupa::LoadParams(systemPath(state_.ParamFilePath()), *paramTarget_, state_.versionText);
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
    kalupa::SaveParams(systemPath(state_.ParamFilePath()), *paramTarget_, state_.versionText);
}

void TformHlavni::mmSouNactiParametryClick() {
    guarded([this] {
        SaveParams();
        FileDialogRequest request;
        request.title = utf8("Načíst parametry");
        request.filters = {utf8("Data soubory (*.dat)"), utf8("Všechny soubory (*)")};
        request.initialDir = toQString(state_.paramDir);
        request.proposedFile = toQString(state_.paramFileName);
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
