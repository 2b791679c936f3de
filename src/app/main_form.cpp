/*
 * Maps the generated form's widgets to their roles in the window; only pointers are copied, so
 * `setupUi` must have run first.
 */
#include "app/main_form.h"

#include "ui_main_window.h"

namespace kalupa {

MainForm FormParts(const Ui::MainWindow& ui) {
    // Each pointer starts null, so a part not assigned below stays null.
    MainForm form;
    form.tabs = ui.pcKarty;
    form.inputPage = ui.tsVstupText;
    form.cellsPage = ui.tsBunky;
    form.previewTextsPage = ui.tsTest;
    form.columnsPage = ui.tsSloupce;
    form.outputPage = ui.tsVystupText;
    form.input = ui.memoVstup;
    // `setUpInput` later adds the large input's view to this layout.
    form.inputLayout = ui.layVstup;
    form.cellGrid = ui.sgBunky;
    form.cellsToolbar = ui.layBunkyNahore;
    form.alignmentButtons = ui.bgZarovnat;
    form.alignLeft = ui.rbL;
    form.alignCentre = ui.rbS;
    form.alignRight = ui.rbP;
    form.alignNumber = ui.rbC;
    form.columnTable = ui.sgSloupce;
    form.output = ui.memoVystup;
    return form;
}

}  // namespace kalupa
