#pragma once

// The names of the settings, one for each row of the settings table and in
// its order: the code names a setting by SettingKey, so that a key the table
// lacks fails to compile. A new row of the table is one line here.
// clang-format off
#define KALUPA_SETTING_KEYS(X) \
    X(windowTop) \
    X(windowLeft) \
    X(windowWidth) \
    X(windowHeight) \
    X(rows) \
    X(columns) \
    X(headerRows) \
    X(groupSize) \
    X(headerCellLeft) \
    X(headerCellCentre) \
    X(headerCellRight) \
    X(style1CellLeft) \
    X(style1CellCentre) \
    X(style1CellRight) \
    X(style2CellLeft) \
    X(style2CellCentre) \
    X(style2CellRight) \
    X(lastRowCellLeft) \
    X(lastRowCellCentre) \
    X(lastRowCellRight) \
    X(style1BeforeLeft) \
    X(style1AfterLeft) \
    X(style1BeforeCentre) \
    X(style1AfterCentre) \
    X(style1BeforeRight) \
    X(style1AfterRight) \
    X(style2BeforeLeft) \
    X(style2AfterLeft) \
    X(style2BeforeCentre) \
    X(style2AfterCentre) \
    X(style2BeforeRight) \
    X(style2AfterRight) \
    X(indent) \
    X(rowOnOneLine) \
    X(tableTag) \
    X(fillEmptyCells) \
    X(filler) \
    X(fillerText) \
    X(centreTable) \
    X(upperCaseTags) \
    X(valignTop) \
    X(indentUnit) \
    X(indentSpaces) \
    X(headAndBody) \
    X(allOnOneLine) \
    X(lastRowStyle) \
    X(mergeCells) \
    X(valignWithoutBreak) \
    X(valignShort) \
    X(valignMaxLength) \
    X(tableAttributes) \
    X(headerRowAttributes) \
    X(style1RowAttributes) \
    X(style2RowAttributes) \
    X(lastRowAttributes) \
    X(convertHeaderCase) \
    X(convertStyle1Case) \
    X(convertStyle2Case) \
    X(convertLastRowCase) \
    X(headerCaseDirection) \
    X(style1CaseDirection) \
    X(style2CaseDirection) \
    X(lastRowCaseDirection) \
    X(columnTableRows) \
    X(previewBefore) \
    X(previewAfter) \
    X(spreadsheetCells) \
    X(cellBreak) \
    X(escapeMarkup) \
    X(caption) \
    X(rowSpans) \
    X(rememberAlignment) \
    X(accessibleHeaders) \
    X(headerColumns) \
    X(headerIds) \
    X(headerIdPrefix) \
    X(footerRows) \
    X(groupBodies) \
    X(htmlPaste) \
    X(keepCellMarkup) \
    X(htmlAlignment) \
    X(previewStyleSheet) \
    X(csvSeparator) \
    X(dataLabels) \
    X(englishNumbers) \
    X(narrowGroupSpace) \
    X(alignDecimalComma) \
    X(columnGroups) \
    X(autoDirection) \
    X(fileEncoding) \
    X(markdownOutput) \
    /* a new key goes above this line */
// clang-format on

namespace kalupa {

enum class SettingKey {
#define KALUPA_SETTING_KEY_ENUMERATOR(name) name,
    KALUPA_SETTING_KEYS(KALUPA_SETTING_KEY_ENUMERATOR)
#undef KALUPA_SETTING_KEY_ENUMERATOR
};

}  // namespace kalupa
