#pragma once

#include <span>
#include <string>
#include <string_view>

namespace kalupa {

// Every conversion option of the Parameters, Styles and Test tabs, one field per
// control and named after it, with the designed defaults. Texts are Windows-1250.
//
// Three groups of settings live with the operations they drive instead: the
// header and group counts eZahlavi and eSkupina with the cell grid they label
// (CellTable), and ePocetSloupcu with the column table it sizes (ColumnTable).
//
// A choice pair (rbNbsp/rbJine, ...) is decided by its first button alone; the
// second is kept for the parameter file, which can leave both off.
struct JSettings {
    // Parameters tab: texts before (P) and after (Z) the cell text of rows of
    // style 1 and 2, by the column's alignment (L, S, P).
    std::string e1LP, e1SP, e1PP;
    std::string e1LZ, e1SZ, e1PZ;
    std::string e2LP, e2SP, e2PP;
    std::string e2LZ, e2SZ, e2PZ;

    bool chbTdDoRady = false;
    bool chbTable = true;
    bool chbCentrovat = true;
    bool chbTHeadBody = true;
    bool chbVkladat = true;
    bool rbNbsp = true;
    bool rbJine = false;
    std::string eJine = "<BR>";
    bool chbVseDoJedneRadky = false;
    bool chbPosRadek = false;
    bool chbSlucovatBunky = false;

    bool chbValignTop = false;
    bool chbVAlignBR = false;
    bool chbVAlignMax = false;
    std::string eVAlignMax;  // number text
    bool chbOdskoky = false;
    bool rbTab = true;
    bool rbMezery = false;
    std::string eMezeraPocet = "2";  // number text
    bool chbTagyVelky = false;

    bool chbKonTH = false;
    bool rbKonTHV = true;
    bool rbKonTHM = false;
    bool chbKonTD1 = false;
    bool rbKonTD1V = true;
    bool rbKonTD1M = false;
    bool chbKonTD2 = false;
    bool rbKonTD2V = true;
    bool rbKonTD2M = false;
    bool chbKonTDPos = false;
    bool rbKonTDPosV = true;
    bool rbKonTDPosM = false;

    // Styles tab: attribute texts of the table and row tags...
    std::string eTable, eTRTH, eTRTD1, eTRTD2, eTRPosRadku;
    // ...and of the cells, by row kind and alignment.
    std::string eZL, eZS, eZP;
    std::string e1L = "class=rs", e1S = "class=rsc", e1P = "class=rsr";
    std::string e2L = "class=rt", e2S = "class=rtc", e2P = "class=rtr";
    std::string ePosL = "class=rt", ePosS = "class=rtc", ePosP = "class=rtr";

    // Test tab: the texts put before and after the table in the test page.
    std::string memoTestPred, memoTestZa;
};

// The fields by their control names, for code that reaches them by name: the
// parameter file and the window, whose widgets carry the same names.
struct SettingsTextField {
    std::string_view name;
    std::string JSettings::*member;
};
struct SettingsFlagField {
    std::string_view name;
    bool JSettings::*member;
};

// One-line texts and number texts.
std::span<const SettingsTextField> SettingsTextFields();
// Check boxes and radio buttons.
std::span<const SettingsFlagField> SettingsFlagFields();
// The two multi-line texts.
std::span<const SettingsTextField> SettingsMemoFields();

}  // namespace kalupa
