#pragma once

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "cells/cell_table.h"
#include "html/column_table.h"
#include "html/jsettings.h"
#include "params/own_settings.h"
#include "platform/text_encoding.h"
#include "state/japp_state.h"

class QAbstractButton;
class QButtonGroup;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QPlainTextEdit;

namespace Ui {
class TformHlavni;
}

namespace kalupa {
enum class ClipboardUse;
class CellGridModel;
class LinesView;
class WidgetParamTarget;
}  // namespace kalupa

// The main window: seven tabs (input, cells, parameters, test texts, styles,
// columns, output) under the main menu. Its event methods carry the names of
// the controls and menu items that start them; the Qt-free core (CellTable,
// ColumnTable, GenerateTable, the parameter file) does the work.
//
// The window's code is split by concern: form_Hlavni.cpp (creation, start-up,
// closing, menus, tabs, key filter), form_Hlavni_cells.cpp (the Cells and
// Columns tabs), form_Hlavni_commands.cpp (clipboard, files, generator, test
// page, help, parameter commands).
class TformHlavni : public QMainWindow, private kalupa::CellTableListener {
    Q_OBJECT
public:
    // `programDir` is the folder of the parameter file (SettingsDir in
    // production), `arguments` the command line after the program's
    // name. FormCreate runs before the constructor returns.
    TformHlavni(const QString& programDir, const QStringList& arguments, QWidget* parent = nullptr);
    ~TformHlavni() override;

    kalupa::JAppState& appState() { return state_; }
    // The program's exit code: 1 when the batch mode could not read or set
    // the clipboard, else 0.
    int exitCode() const { return exitCode_; }
    kalupa::CellTable& cellTable() { return cells_; }
    kalupa::ColumnTable& columnTable() { return columns_; }
    // The options that the parameter file has no line for; read and written
    // with it, from the file beside it.
    kalupa::OwnSettings& ownSettings() { return ownSettings_; }
    // The encoding "Uložit jako" and the test page write, from the own
    // settings (Windows-1250 unless UTF-8 was chosen).
    kalupa::TextEncoding fileEncoding() const;
    void setFileEncoding(kalupa::TextEncoding encoding);

    // The settings as the controls hold them now.
    kalupa::JSettings settingsFromWidgets() const;
    // The input text (memoVstup) as Windows-1250 with CR LF line breaks.
    std::string inputBytes() const;
    void setInputBytes(std::string_view bytes);
    // The output text exactly as the generator wrote it.
    const std::string& outputBytes() const;
    // The caption of the window as designed.
    static QString designedCaption();

    QMenu* cellsMenu() const { return meBunky_; }

    // Window events.
    void FormCreate();
    void FormShow();
    void FormClose();

    // Menu commands.
    void meVlozitClick();
    void meKonDoBunekClick();
    void meKonDoTableClick();
    void meTestClick();
    void meKopirovatClick();
    void mmSouOtevritClick();
    void mmSouUlozitJakoClick();
    void mmSouNactiParametryClick();
    // "Možnosti tabulky...": the table options of the own settings file.
    void mmSouMoznostiClick();
    void mmSouKodovaniWin1250Click();
    void mmSouKodovaniUtf8Click();
    void mmSouProvedVseClick();
    void mmZavritBezUlozenParClick();
    void mmZavritClick();
    void mmBunRadkyClick();
    void mmBunSloupceClick();
    void mmBunSikmoClick();
    void mmNapVerzovaniClick();
    void mmNapNapovedaClick();
    void mmNapOprogramuClick();

    // Control events.
    void pcKartyChange();
    void pcKartyResize();
    // The key filter of the numeric edits: `key` passes, or becomes the null
    // character, which swallows it.
    void KontrolaNaCisla(QObject* sender, QChar& key);
    void sgBunkySelectCell(int col, int row);
    void rbLClick(int tag);
    void eRaChange();
    void eSlChange();
    void eZahlaviChange();
    void ePocetSloupcuChange();

    // The parameter file.
    void LoadParams();
    void SaveParams();

    // The general error display: the error's text in a message box titled with
    // the application's title.
    void showError(const std::exception& error);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // CellTableListener: mirrors what the core's operations set.
    void countTextSet(kalupa::CountField field, const std::string& text) override;
    void alignmentButtonSet(int tag) override;
    void showMessage(const std::string& text) override;

    void buildMenus();
    void SetUpColumnTable();
    kalupa::ClipboardUse clipboardUse() const;
    void pasteFromClipboard();
    void convertToCells();
    void copyToClipboard();
    void setUpEdits();
    void setUpCellsTab();
    void setUpColumnsTab();
    // Runs a command; a kalupa::Error it throws goes to the general error
    // display, and the grid views are brought up to date either way.
    bool guarded(const std::function<void()>& fn);
    // Generates the markup; false when a number setting stopped it.
    bool runGenerator();
    // The do-all pipeline; false when a step failed and the rest was skipped.
    bool doAll();
    // Brings a tab to the front as a command does: the Cells menu keeps its state.
    void showPage(QWidget* page);
    void syncCellsView();
    // Sizes the cell grid's columns to their texts, up to a cap.
    void fitCellColumns();
    void syncColumnsView();
    void userEditedCount(kalupa::CountField field, QLineEdit* edit);
    void setCaption(const QString& caption);
    // Checks the menu item of the current file encoding.
    void showFileEncoding();
    // Brings bounds from a parameter file that do not fit a screen into one.
    void fitIntoScreen();
    // The input text with LF line breaks, shown in memoVstup, or for a large
    // text in a view that keeps its bytes; the cursor goes to the end.
    void showInput(std::string lfBytes);
    bool largeInput() const;
    // The input text as the conversion takes it (LF line breaks).
    std::string inputForConversion() const;
    // A key that edits a large input: the text moves into memoVstup, with the
    // view's selection, and the key goes on there.
    void editLargeInput(QKeyEvent* event);

    std::unique_ptr<Ui::TformHlavni> ui;
    kalupa::JAppState state_;
    kalupa::CellTable cells_;
    kalupa::ColumnTable columns_;
    kalupa::OwnSettings ownSettings_;
    // The parameter file was not loaded whole: keep it as ".bak" before the
    // first save overwrites it.
    bool backUpBeforeSave_ = false;
    QString programDir_;
    QStringList arguments_;
    std::unique_ptr<kalupa::WidgetParamTarget> paramTarget_;
    kalupa::CellGridModel* cellsModel_ = nullptr;
    kalupa::CellGridModel* columnsModel_ = nullptr;
    QMenu* meBunky_ = nullptr;
    bool commandChangesPage_ = false;
    bool syncingCurrentCell_ = false;
    bool pressReported_ = false;
    // Set while the window takes its widgets down: events of half-destroyed
    // children are not looked at.
    bool destroying_ = false;
    QWidget* cellsViewport_ = nullptr;
    bool shown_ = false;
    bool closing_ = false;
    // While the batch mode runs its pipeline: the clipboard is reached without
    // the focus, and a clipboard that cannot be reached ends the program.
    bool unattended_ = false;
    int exitCode_ = 0;
    QWidget* columnsCorner_ = nullptr;
    // Stands in for memoVstup while the input is large.
    kalupa::LinesView* inputView_ = nullptr;
};
