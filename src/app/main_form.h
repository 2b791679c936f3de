#pragma once

class QAbstractButton;
class QBoxLayout;
class QButtonGroup;
class QPlainTextEdit;
class QTabWidget;
class QTableView;
class QWidget;

namespace Ui {
class MainWindow;
}

namespace kalupa {

class LinesView;

// The parts of the window's form (main_window.ui) that the window's code works
// with, by what they are. The settings' controls are reached through the
// settings table instead (SettingsBinding).
struct MainForm {
    QTabWidget* tabs = nullptr;
    QWidget* inputPage = nullptr;
    QWidget* cellsPage = nullptr;
    QWidget* previewTextsPage = nullptr;
    QWidget* columnsPage = nullptr;
    QWidget* outputPage = nullptr;

    QPlainTextEdit* input = nullptr;
    QBoxLayout* inputLayout = nullptr;
    QTableView* cellGrid = nullptr;
    QBoxLayout* cellsToolbar = nullptr;
    QButtonGroup* alignmentButtons = nullptr;
    QAbstractButton* alignLeft = nullptr;
    QAbstractButton* alignCentre = nullptr;
    QAbstractButton* alignRight = nullptr;
    QAbstractButton* alignNumber = nullptr;
    QTableView* columnTable = nullptr;
    LinesView* output = nullptr;
};

// The parts of a form made by `ui.setupUi`.
MainForm FormParts(const Ui::MainWindow& ui);

}  // namespace kalupa
