#pragma once

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/main_form.h"
#include "app/undo_step.h"
#include "document/document.h"
#include "params/own_settings.h"
#include "params/recent_files.h"
#include "platform/replace_file.h"
#include "state/app_state.h"

class QDragEnterEvent;
class QFileSystemWatcher;
class QTimer;
class QDragMoveEvent;
class QDropEvent;
class QKeyEvent;
class QMenu;
class QUndoStack;

namespace Ui {
class MainWindow;
}

namespace kalupa {
class BlockMarkup;
struct GeneratorInput;
enum class ClipboardUse;
struct ImportedTable;
class CellGridModel;
class LinesView;
class LivePreview;
class SettingsBinding;
}  // namespace kalupa

// The main window: seven tabs (input, cells, parameters, preview texts,
// styles, columns, output) under the main menu. It shows a Document, whose
// settings its controls are bound to, and runs the commands on it; the
// Qt-free core (the document, the generator, the parameter file) does the work.
//
// The window's code is split by concern: main_window.cpp (creation, start-up,
// closing, menus, tabs, errors), main_window_cells.cpp (the Cells and Columns
// tabs), main_window_commands.cpp (clipboard, files, generator, preview page,
// help, parameter file).
class MainWindow : public QMainWindow, private kalupa::DocumentListener {
    Q_OBJECT
public:
    // `settingsDir` is the folder of the parameter file (SettingsDir in
    // production), `arguments` the command line after the program's name.
    // The parameter file is loaded before the constructor returns.
    MainWindow(const QString& settingsDir, const QStringList& arguments, QWidget* parent = nullptr);
    ~MainWindow() override;

    kalupa::AppState& appState() { return state_; }
    kalupa::Document& document() { return document_; }
    // The program's exit code: 1 when the batch mode could not read or set
    // the clipboard, or a quit request ended the clipboard's hand-over at
    // close, else 0.
    int exitCode() const { return exitCode_; }
    // The input text as Windows-1250 with CR LF line breaks.
    std::string inputBytes() const;
    void setInputBytes(std::string_view bytes);
    // The output text exactly as the generator wrote it.
    const std::string& outputBytes() const;
    // The caption of the window as it starts.
    static QString startCaption();

    QMenu* cellsMenu() const { return cellsMenu_; }
    const kalupa::RecentFiles& recentFiles() const { return recent_; }
    // The live preview beside the output, and whether it is shown.
    kalupa::LivePreview* livePreview() const { return livePreview_; }
    void showLivePreview(bool shown);
    void toggleLivePreview();
    // The commands that changed the input or the document, to undo and redo.
    QUndoStack* undoHistory() const { return history_; }

    // The menu's commands.
    void paste();
    void convertToCells();
    void convertToTable();
    void openPreview();
    void copyMarkup();
    // "Kopírovat" with the markup also as a table (text/html) beside it.
    void copyAsTable();
    void openTextFile();
    void openHtmlTable();
    void saveMarkupAs();
    void loadParameterFileFrom();
    void editTableOptions();
    void runAllSteps();
    void closeWithoutSaving();
    void closeWindow();
    // Closes as "Zavřít" does, but asks nothing: for a signal or the session's
    // end, when nobody may be there to answer.
    void closeUnasked();
    void reverseRows();
    void reverseColumns();
    void transpose();
    void undo();
    void redo();
    void loadDefaultParameters();
    void showVersionHistory();
    void showHelp();
    void showAbout();

    // The grid's current cell became (col, row), columns and rows from 1.
    void selectCell(int col, int row);
    // An alignment button was clicked.
    void chooseAlignment(kalupa::Align align);

    // The parameter file and the own settings file beside it. The save tells
    // a terminal of each file it could not write, and returns them.
    void loadParameterFile();
    // A file that could not be saved, and why (Czech).
    struct SaveFailure {
        std::string file;
        std::string reason;
    };
    std::vector<SaveFailure> saveParameterFile();
    // The own settings file beside the parameter file, into the document.
    void loadOwnSettings(const std::string& path);
    // Saves both files, each on its own merits; what failed.
    std::vector<SaveFailure> saveSettingsFiles();
    // Each writes its file beside its place, ready to be renamed over it
    // (`replacement` begun and prepared), or says why not; the own file's
    // replacement stays unbegun when there is nothing to save.
    std::optional<std::string> prepareParamFile(const std::string& path,
                                                kalupa::FileReplacement& replacement);
    std::optional<std::string> prepareOwnFile(const std::string& path,
                                              kalupa::FileReplacement& replacement);
    // The own settings file has something to keep (or exists).
    bool ownFileToSave();

    // The general error display: the error's text in a message box titled with
    // the application's title.
    void showError(const std::exception& error);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // DocumentListener: the controls follow the document.
    void settingChanged(const kalupa::SettingDescriptor& setting) override;
    void alignmentShown(std::optional<kalupa::Align> align) override;
    void showMessage(const std::string& text) override;

    void start();
    void firstShown();
    void setUpUndoHistory();
    void setUpLivePreview();
    // The preview is brought up to date a moment after the last change, once
    // for a burst of them.
    void schedulePreview();
    void refreshPreview();
    void watchPreviewStyleSheet();
    // Runs a command as one step of the undo history, also when it throws
    // after changing something. The settings are taken afresh when a setting
    // changed meanwhile, the cells and the column table when `changesTables`,
    // the input when it was replaced or edited.
    void runStep(const char* name, const std::function<void()>& command, bool changesTables = true);
    // The window's state, its unchanged parts shared with the last one taken.
    kalupa::WindowSnapshot snapshot();
    // A drag over the window or its input: a table file is taken as a drop
    // the window opens, another file refused, text left to the input. True
    // when the event was handled here.
    bool dragFiltered(QEvent* event);
    // A table file from a drop or the recent files, opened as "Otevřít..."
    // opens it.
    void openGivenFile(const QString& path);
    // The recent files: `path` opened or saved becomes the newest, kept in
    // the own settings file; the menu shows them.
    void noteRecentFile(const std::string& path);
    void showRecentFiles();
    void openRecentFile(const std::string& path);
    void restoreSnapshot(const kalupa::WindowSnapshot& state);
    // Saves the settings as the window closes; false when a file could not be
    // saved and the user chose to go back to the window.
    bool saveOnClose();
    // Hands the clipboard's text to the background copy before the window
    // goes; when that fails, says so and lets the user go back. False when
    // the window stays.
    bool keepClipboardOnClose();
    void buildMenus();
    void addKeyboardNavigation();
    // The tab `step` places after the current one, round the ends.
    void stepTab(int step);
    void setUpInput();
    void setUpCountFields();
    void setUpCellsTab();
    void setUpColumnsTab();
    void writeColumnTitles();
    kalupa::ClipboardUse clipboardUse() const;
    void pasteInput();
    // The input from a file: an HTML page's table (the first, or one the user
    // picks when `pickTable`), a CSV file's cells, or the text.
    void openInput(const std::string& path, bool pickTable);
    // A table read from a page or a file into the input, as the text that
    // "Konverze do buněk" cuts into its cells, with what it says of itself
    // into the settings.
    void showTable(kalupa::ImportedTable& table);
    void convertInputToCells();
    // The output as F8 copies it; with `asTable`, also the document's
    // table as text/html for pasting into word processors and editors.
    void putMarkupOnClipboard(bool asTable);
    // A help file through the desktop's opener; a failure is shown.
    void openHelpFile(const char* bareName);
    // The desktop's opener failed on `path`: the user learns where the file
    // is, to open it by hand.
    void openingFailed(const QString& path, const QString& reason);
    // Runs a command; a kalupa::Error it throws goes to the general error
    // display, and the grid views are brought up to date either way.
    bool guarded(const std::function<void()>& fn);
    // Generates the markup; false when a number setting stopped it.
    bool runGenerator();
    // Renders the markup of `input` in blocks of the text the cells were cut
    // from, or after cells changed only the blocks of their rows again, when
    // the table and the settings allow; false when they do not, with
    // nothing changed.
    bool renderInBlocks(const kalupa::GeneratorInput& input);
    // The do-all pipeline; false when a step failed and the rest was skipped.
    bool runPipeline();
    // Brings a tab to the front as a command does: the Cells menu keeps its state.
    void showPage(QWidget* page);
    void tabChanged();
    void fitTabContents();
    void syncCellsView();
    // Sizes the cell grid's columns to their texts, up to a cap.
    void fitCellColumns();
    void syncColumnsView();
    void setCaption(const QString& caption);
    // Shows the output as a file of the current encoding holds it.
    void showFileEncoding();
    // Brings bounds from a parameter file that do not fit a screen into one.
    void fitIntoScreen();
    // The window's bounds into the document, and from it.
    void storeBounds();
    void applyBounds();
    // The input text with LF line breaks, shown in the input, or for a large
    // text in a view that keeps its bytes; the view shows its start, where
    // the cursor goes.
    void showInput(std::string lfBytes);
    void showInput(std::shared_ptr<const std::string> lfBytes);
    bool largeInput() const;
    // The input text as the conversion takes it (LF line breaks); a large
    // input's is the text its view shows, shared.
    std::shared_ptr<const std::string> inputForConversion() const;
    // A key that edits a large input: the text moves into the input, with the
    // view's selection, and the key goes on there.
    void editLargeInput(QKeyEvent* event);

    std::unique_ptr<Ui::MainWindow> ui;
    kalupa::MainForm form_;
    kalupa::AppState state_;
    kalupa::Document document_;
    // The own settings file's keys and values, those of no setting included.
    kalupa::OwnSettings ownFile_;
    // The parameter file was not loaded whole: keep it as ".bak" before the
    // first save overwrites it.
    bool backUpBeforeSave_ = false;
    // The own settings file was read whole, or there is none: a save may
    // write it.
    bool ownFileKept_ = true;
    // Why the parameter file was left unread (too large), so that no save
    // writes over it; empty when a save may.
    std::string paramFileLeft_;
    QString settingsDir_;
    QStringList arguments_;
    kalupa::SettingsBinding* binding_ = nullptr;
    kalupa::CellGridModel* cellsModel_ = nullptr;
    kalupa::CellGridModel* columnsModel_ = nullptr;
    QMenu* cellsMenu_ = nullptr;
    bool commandChangesPage_ = false;
    bool syncingCurrentCell_ = false;
    bool pressReported_ = false;
    // Set while the window takes its widgets down: events of half-destroyed
    // children are not looked at.
    bool destroying_ = false;
    QWidget* cellsViewport_ = nullptr;
    bool shown_ = false;
    bool closing_ = false;
    // The close asks nothing when a settings file cannot be saved.
    bool closeUnasked_ = false;
    // The close waits for the clipboard's hand-over, its event loop running.
    bool handingOver_ = false;
    // While the batch mode runs its pipeline: the clipboard is reached without
    // the focus, and a clipboard that cannot be reached ends the program.
    bool unattended_ = false;
    int exitCode_ = 0;
    QWidget* columnsCorner_ = nullptr;
    // Stands in for the input while the input is large.
    kalupa::LinesView* inputView_ = nullptr;
    QUndoStack* history_ = nullptr;
    kalupa::RecentFiles recent_;
    kalupa::LivePreview* livePreview_ = nullptr;
    QAction* previewToggle_ = nullptr;
    QTimer* previewTimer_ = nullptr;
    QFileSystemWatcher* styleWatcher_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    // The parts of the last snapshot that still hold; a part is dropped when
    // what it keeps changes.
    kalupa::WindowSnapshot current_;
    // The markup the output shows, as it was last rendered in blocks, and
    // everything it was rendered from besides the cells, so that after an
    // edit of cells only their blocks are rendered again.
    struct BlockRendered {
        std::shared_ptr<std::string> markup;
        std::uint64_t cellsChange = 0;
        std::uint64_t columnsChange = 0;
        std::pair<int, int> columnsCounts;
        kalupa::Settings settings;
        std::string alignment;
        std::string headerRows;
        std::string groupSize;
        std::shared_ptr<const std::string> cutText;
    };
    std::optional<BlockRendered> blockRendered_;
    std::unique_ptr<kalupa::BlockMarkup> blockMarkup_;
    bool restoring_ = false;
};
