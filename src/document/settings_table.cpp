#include "document/settings_table.h"

#include <array>
#include <cstdlib>

#include "document/document.h"
#include "platform/str_to_int.h"

namespace kalupa {
namespace {

// Accessors of the values a descriptor reaches.

template <auto Member>
constexpr SettingAccess textMember() {
    return {.text = [](const Document& d) { return d.settings().*Member; },
            .setText = [](Document& d, std::string v) { d.settings().*Member = std::move(v); }};
}

template <auto Member>
constexpr SettingAccess flagMember() {
    return {.flag = [](const Document& d) { return d.settings().*Member; },
            .setFlag = [](Document& d, bool on) { d.settings().*Member = on; }};
}

template <auto Member>
constexpr SettingAccess choiceMember() {
    return {.choice = [](const Document& d) { return static_cast<int>(d.settings().*Member); },
            .setChoice =
                [](Document& d, int option) {
                    using Value = std::remove_cvref_t<decltype(d.settings().*Member)>;
                    d.settings().*Member = static_cast<Value>(option);
                }};
}

template <CountField Field>
constexpr SettingAccess count() {
    return {
        .text = [](const Document& d) { return d.cells().countText(Field); },
        .setText = [](Document& d, std::string v) { d.cells().setCountText(Field, std::move(v)); }};
}

constexpr SettingAccess columnRows() {
    return {
        .text = [](const Document& d) { return d.columns().rowCountText(); },
        .setText = [](Document& d, std::string v) { d.columns().setRowCountText(std::move(v)); }};
}

template <int WindowBounds::*Member>
constexpr SettingAccess bound() {
    return {.text = [](const Document& d) { return IntToStr(d.bounds().*Member); },
            .setText = [](Document& d, std::string v) { d.bounds().*Member = StrToInt(v); }};
}

using K = SettingKind;
using P = SettingPlace;

// Lines 6 to 71 of the parameter file hold these in this order; the window's
// bounds stand before them, the memos after the column table's rows.
// clang-format off
constexpr std::array kSettings = {
    SettingDescriptor{.key = "windowTop", .kind = K::Number, .paramLine = 2, .place = P::None,
        .defaultValue = "0", .access = bound<&WindowBounds::top>()},
    SettingDescriptor{.key = "windowLeft", .kind = K::Number, .paramLine = 3, .place = P::None,
        .defaultValue = "0", .access = bound<&WindowBounds::left>()},
    SettingDescriptor{.key = "windowWidth", .kind = K::Number, .paramLine = 4, .place = P::None,
        .defaultValue = "0", .access = bound<&WindowBounds::width>()},
    SettingDescriptor{.key = "windowHeight", .kind = K::Number, .paramLine = 5, .place = P::None,
        .defaultValue = "0", .access = bound<&WindowBounds::height>()},

    SettingDescriptor{.key = "rows", .kind = K::Number, .paramLine = 6, .control = "eRa",
        .maxLength = 5, .digitsOnly = true, .defaultValue = "1",
        .toolTip = "Počet řádků tabulky (bez řádku se šipkami)",
        .access = count<CountField::Rows>()},
    SettingDescriptor{.key = "columns", .kind = K::Number, .paramLine = 7, .control = "eSl",
        .maxLength = 5, .digitsOnly = true, .defaultValue = "1",
        .toolTip = "Počet sloupců tabulky", .access = count<CountField::Columns>()},
    SettingDescriptor{.key = "headerRows", .kind = K::Number, .paramLine = 8, .control = "eZahlavi",
        .maxLength = 5, .digitsOnly = true, .defaultValue = "1",
        .toolTip = "Kolik prvních řádků je záhlaví (buňky TH)",
        .access = count<CountField::HeaderRows>()},
    SettingDescriptor{.key = "groupSize", .kind = K::Number, .paramLine = 9, .control = "eSkupina",
        .maxLength = 5, .digitsOnly = true, .defaultValue = "1",
        .toolTip = "Po kolika řádcích se střídají styly Řádek 1 a Řádek 2",
        .access = count<CountField::GroupSize>()},

    SettingDescriptor{.key = "headerCellLeft", .kind = K::Text, .paramLine = 10, .control = "eZL",
        .maxLength = 100, .access = textMember<&Settings::headerCellLeft>()},
    SettingDescriptor{.key = "headerCellCentre", .kind = K::Text, .paramLine = 11, .control = "eZS",
        .maxLength = 100, .access = textMember<&Settings::headerCellCentre>()},
    SettingDescriptor{.key = "headerCellRight", .kind = K::Text, .paramLine = 12, .control = "eZP",
        .maxLength = 100, .access = textMember<&Settings::headerCellRight>()},
    SettingDescriptor{.key = "style1CellLeft", .kind = K::Text, .paramLine = 13, .control = "e1L",
        .maxLength = 100, .defaultValue = "class=rs", .access = textMember<&Settings::style1CellLeft>()},
    SettingDescriptor{.key = "style1CellCentre", .kind = K::Text, .paramLine = 14, .control = "e1S",
        .maxLength = 100, .defaultValue = "class=rsc", .access = textMember<&Settings::style1CellCentre>()},
    SettingDescriptor{.key = "style1CellRight", .kind = K::Text, .paramLine = 15, .control = "e1P",
        .maxLength = 100, .defaultValue = "class=rsr", .access = textMember<&Settings::style1CellRight>()},
    SettingDescriptor{.key = "style2CellLeft", .kind = K::Text, .paramLine = 16, .control = "e2L",
        .maxLength = 100, .defaultValue = "class=rt", .access = textMember<&Settings::style2CellLeft>()},
    SettingDescriptor{.key = "style2CellCentre", .kind = K::Text, .paramLine = 17, .control = "e2S",
        .maxLength = 100, .defaultValue = "class=rtc", .access = textMember<&Settings::style2CellCentre>()},
    SettingDescriptor{.key = "style2CellRight", .kind = K::Text, .paramLine = 18, .control = "e2P",
        .maxLength = 100, .defaultValue = "class=rtr", .access = textMember<&Settings::style2CellRight>()},
    SettingDescriptor{.key = "lastRowCellLeft", .kind = K::Text, .paramLine = 19, .control = "ePosL",
        .maxLength = 100, .defaultValue = "class=rt", .access = textMember<&Settings::lastRowCellLeft>()},
    SettingDescriptor{.key = "lastRowCellCentre", .kind = K::Text, .paramLine = 20, .control = "ePosS",
        .maxLength = 100, .defaultValue = "class=rtc", .access = textMember<&Settings::lastRowCellCentre>()},
    SettingDescriptor{.key = "lastRowCellRight", .kind = K::Text, .paramLine = 21, .control = "ePosP",
        .maxLength = 100, .defaultValue = "class=rtr", .access = textMember<&Settings::lastRowCellRight>()},

    SettingDescriptor{.key = "style1BeforeLeft", .kind = K::Text, .paramLine = 22, .control = "e1LP",
        .maxLength = 200, .access = textMember<&Settings::style1BeforeLeft>()},
    SettingDescriptor{.key = "style1AfterLeft", .kind = K::Text, .paramLine = 23, .control = "e1LZ",
        .maxLength = 200, .access = textMember<&Settings::style1AfterLeft>()},
    SettingDescriptor{.key = "style1BeforeCentre", .kind = K::Text, .paramLine = 24, .control = "e1SP",
        .maxLength = 200, .access = textMember<&Settings::style1BeforeCentre>()},
    SettingDescriptor{.key = "style1AfterCentre", .kind = K::Text, .paramLine = 25, .control = "e1SZ",
        .maxLength = 200, .access = textMember<&Settings::style1AfterCentre>()},
    SettingDescriptor{.key = "style1BeforeRight", .kind = K::Text, .paramLine = 26, .control = "e1PP",
        .maxLength = 200, .access = textMember<&Settings::style1BeforeRight>()},
    SettingDescriptor{.key = "style1AfterRight", .kind = K::Text, .paramLine = 27, .control = "e1PZ",
        .maxLength = 200, .access = textMember<&Settings::style1AfterRight>()},
    SettingDescriptor{.key = "style2BeforeLeft", .kind = K::Text, .paramLine = 28, .control = "e2LP",
        .maxLength = 200, .access = textMember<&Settings::style2BeforeLeft>()},
    SettingDescriptor{.key = "style2AfterLeft", .kind = K::Text, .paramLine = 29, .control = "e2LZ",
        .maxLength = 200, .access = textMember<&Settings::style2AfterLeft>()},
    SettingDescriptor{.key = "style2BeforeCentre", .kind = K::Text, .paramLine = 30, .control = "e2SP",
        .maxLength = 200, .access = textMember<&Settings::style2BeforeCentre>()},
    SettingDescriptor{.key = "style2AfterCentre", .kind = K::Text, .paramLine = 31, .control = "e2SZ",
        .maxLength = 200, .access = textMember<&Settings::style2AfterCentre>()},
    SettingDescriptor{.key = "style2BeforeRight", .kind = K::Text, .paramLine = 32, .control = "e2PP",
        .maxLength = 200, .access = textMember<&Settings::style2BeforeRight>()},
    SettingDescriptor{.key = "style2AfterRight", .kind = K::Text, .paramLine = 33, .control = "e2PZ",
        .maxLength = 200, .access = textMember<&Settings::style2AfterRight>()},

    SettingDescriptor{.key = "indent", .kind = K::Flag, .paramLine = 34, .control = "chbOdskoky",
        .defaultValue = "0", .access = flagMember<&Settings::indent>()},
    SettingDescriptor{.key = "rowOnOneLine", .kind = K::Flag, .paramLine = 35, .control = "chbTdDoRady",
        .defaultValue = "0", .toolTip = "Buňky jednoho řádku psát za sebou na jeden řádek",
        .access = flagMember<&Settings::rowOnOneLine>()},
    SettingDescriptor{.key = "tableTag", .kind = K::Flag, .paramLine = 36, .control = "chbTable",
        .defaultValue = "1", .access = flagMember<&Settings::tableTag>()},
    SettingDescriptor{.key = "fillEmptyCells", .kind = K::Flag, .paramLine = 37, .control = "chbVkladat",
        .defaultValue = "1", .toolTip = "Do prázdných buněk vložit výplň zvolenou níže",
        .access = flagMember<&Settings::fillEmptyCells>()},
    SettingDescriptor{.key = "filler", .kind = K::Choice, .paramLine = 38, .control = "rbNbsp",
        .secondControl = "rbJine", .defaultValue = "0", .access = choiceMember<&Settings::filler>()},
    SettingDescriptor{.key = "fillerText", .kind = K::Text, .paramLine = 40, .control = "eJine",
        .maxLength = 50, .defaultValue = "<BR>", .access = textMember<&Settings::fillerText>()},
    SettingDescriptor{.key = "centreTable", .kind = K::Flag, .paramLine = 41, .control = "chbCentrovat",
        .defaultValue = "1", .access = flagMember<&Settings::centreTable>()},
    SettingDescriptor{.key = "upperCaseTags", .kind = K::Flag, .paramLine = 42, .control = "chbTagyVelky",
        .defaultValue = "0", .access = flagMember<&Settings::upperCaseTags>()},
    SettingDescriptor{.key = "valignTop", .kind = K::Flag, .paramLine = 43, .control = "chbValignTop",
        .defaultValue = "0", .access = flagMember<&Settings::valignTop>()},
    SettingDescriptor{.key = "indentUnit", .kind = K::Choice, .paramLine = 44, .control = "rbTab",
        .secondControl = "rbMezery", .defaultValue = "0",
        .access = choiceMember<&Settings::indentUnit>()},
    SettingDescriptor{.key = "indentSpaces", .kind = K::Number, .paramLine = 46, .control = "eMezeraPocet",
        .maxLength = 5, .digitsOnly = true, .defaultValue = "2",
        .toolTip = "Počet mezer jednoho odskoku", .access = textMember<&Settings::indentSpaces>()},
    SettingDescriptor{.key = "headAndBody", .kind = K::Flag, .paramLine = 47, .control = "chbTHeadBody",
        .defaultValue = "1", .access = flagMember<&Settings::headAndBody>()},
    SettingDescriptor{.key = "allOnOneLine", .kind = K::Flag, .paramLine = 48,
        .control = "chbVseDoJedneRadky", .defaultValue = "0",
        .access = flagMember<&Settings::allOnOneLine>()},
    SettingDescriptor{.key = "lastRowStyle", .kind = K::Flag, .paramLine = 49, .control = "chbPosRadek",
        .defaultValue = "0",
        .toolTip = "Poslední řádek tabulky dostane vlastní styl (Řádek Pos.)",
        .access = flagMember<&Settings::lastRowStyle>()},
    SettingDescriptor{.key = "mergeCells", .kind = K::Flag, .paramLine = 50,
        .control = "chbSlucovatBunky", .defaultValue = "0",
        .access = flagMember<&Settings::mergeCells>()},
    SettingDescriptor{.key = "valignWithoutBreak", .kind = K::Flag, .paramLine = 51,
        .control = "chbVAlignBR", .defaultValue = "0",
        .access = flagMember<&Settings::valignWithoutBreak>()},
    SettingDescriptor{.key = "valignShort", .kind = K::Flag, .paramLine = 52, .control = "chbVAlignMax",
        .defaultValue = "0", .access = flagMember<&Settings::valignShort>()},
    SettingDescriptor{.key = "valignMaxLength", .kind = K::Number, .paramLine = 53,
        .control = "eVAlignMax", .maxLength = 5,
        .toolTip = "Nejvyšší počet znaků buňky, která dostane valign=\"top\"",
        .access = textMember<&Settings::valignMaxLength>()},

    SettingDescriptor{.key = "tableAttributes", .kind = K::Text, .paramLine = 54, .control = "eTable",
        .maxLength = 100, .access = textMember<&Settings::tableAttributes>()},
    SettingDescriptor{.key = "headerRowAttributes", .kind = K::Text, .paramLine = 55, .control = "eTRTH",
        .maxLength = 100, .access = textMember<&Settings::headerRowAttributes>()},
    SettingDescriptor{.key = "style1RowAttributes", .kind = K::Text, .paramLine = 56, .control = "eTRTD1",
        .maxLength = 100, .access = textMember<&Settings::style1RowAttributes>()},
    SettingDescriptor{.key = "style2RowAttributes", .kind = K::Text, .paramLine = 57, .control = "eTRTD2",
        .maxLength = 100, .access = textMember<&Settings::style2RowAttributes>()},
    SettingDescriptor{.key = "lastRowAttributes", .kind = K::Text, .paramLine = 58,
        .control = "eTRPosRadku", .maxLength = 100,
        .access = textMember<&Settings::lastRowAttributes>()},

    SettingDescriptor{.key = "convertHeaderCase", .kind = K::Flag, .paramLine = 59, .control = "chbKonTH",
        .defaultValue = "0", .toolTip = "Převést písmena buněk záhlaví (TH)",
        .access = flagMember<&Settings::convertHeaderCase>()},
    SettingDescriptor{.key = "convertStyle1Case", .kind = K::Flag, .paramLine = 60, .control = "chbKonTD1",
        .defaultValue = "0", .toolTip = "Převést písmena buněk řádků stylu 1 (TD1)",
        .access = flagMember<&Settings::convertStyle1Case>()},
    SettingDescriptor{.key = "convertStyle2Case", .kind = K::Flag, .paramLine = 61, .control = "chbKonTD2",
        .defaultValue = "0", .toolTip = "Převést písmena buněk řádků stylu 2 (TD2)",
        .access = flagMember<&Settings::convertStyle2Case>()},
    SettingDescriptor{.key = "convertLastRowCase", .kind = K::Flag, .paramLine = 62,
        .control = "chbKonTDPos", .defaultValue = "0",
        .toolTip = "Převést písmena buněk posledního řádku (TD pos.)",
        .access = flagMember<&Settings::convertLastRowCase>()},
    SettingDescriptor{.key = "headerCaseDirection", .kind = K::Choice, .paramLine = 63,
        .control = "rbKonTHV", .secondControl = "rbKonTHM", .defaultValue = "0",
        .access = choiceMember<&Settings::headerCaseDirection>()},
    SettingDescriptor{.key = "style1CaseDirection", .kind = K::Choice, .paramLine = 65,
        .control = "rbKonTD1V", .secondControl = "rbKonTD1M", .defaultValue = "0",
        .access = choiceMember<&Settings::style1CaseDirection>()},
    SettingDescriptor{.key = "style2CaseDirection", .kind = K::Choice, .paramLine = 67,
        .control = "rbKonTD2V", .secondControl = "rbKonTD2M", .defaultValue = "0",
        .access = choiceMember<&Settings::style2CaseDirection>()},
    SettingDescriptor{.key = "lastRowCaseDirection", .kind = K::Choice, .paramLine = 69,
        .control = "rbKonTDPosV", .secondControl = "rbKonTDPosM", .defaultValue = "0",
        .access = choiceMember<&Settings::lastRowCaseDirection>()},

    SettingDescriptor{.key = "columnTableRows", .kind = K::Number, .paramLine = 71,
        .paramTextAsWritten = true, .control = "ePocetSloupcu", .maxLength = 5, .digitsOnly = true,
        .defaultValue = "1",
        .toolTip = "Počet řádků tabulky parametrů, jeden na každý sloupec buněk",
        .access = columnRows()},

    SettingDescriptor{.key = "previewBefore", .kind = K::Memo, .paramLine = kAfterColumnRows,
        .control = "memoTestPred", .access = textMember<&Settings::previewBefore>()},
    SettingDescriptor{.key = "previewAfter", .kind = K::Memo, .paramLine = kAfterColumnRows,
        .control = "memoTestZa", .access = textMember<&Settings::previewAfter>()},

    SettingDescriptor{.key = "spreadsheetCells", .kind = K::Flag, .ownFile = true,
        .place = P::OptionsDialog, .control = "chbBunkyTabulkovehoProcesoru", .defaultValue = "0",
        .toolTip = "„Konverze do buněk“ čte buňky v uvozovkách tak, jak je kopíruje Excel nebo "
                   "Tabulky Google: buňka, která začíná uvozovkou a jejíž uzavírací uvozovka ji "
                   "končí, sahá přes tabulátory i konce řádků, a \"\" v ní je jedna uvozovka. "
                   "Jiná uvozovka je obyčejný znak.",
        .caption = "Buňky z tabulkového procesoru", .option = "spreadsheet",
        .access = flagMember<&Settings::spreadsheetCells>()},
    SettingDescriptor{.key = "cellBreak", .kind = K::Text, .ownFile = true, .place = P::OptionsDialog,
        .control = "eZalomeniVBunce", .maxLength = 50, .defaultValue = "<br>",
        .toolTip = "Text, kterým se nahradí konec řádku uvnitř buňky v uvozovkách a zalomení "
                   "v buňce tabulky z HTML.",
        .caption = "Zalomení v buňce:", .option = "cell-break",
        .enabledBy = "spreadsheetCells|htmlPaste",
        .access = textMember<&Settings::cellBreak>()},
    SettingDescriptor{.key = "escapeMarkup", .kind = K::Flag, .ownFile = true,
        .place = P::OptionsDialog, .control = "chbEntity", .defaultValue = "0",
        .toolTip = "V textu buněk a v titulku se & zapíše jako &amp;, < jako &lt; a > jako "
                   "&gt;, takže je prohlížeč ukáže jako znaky. Texty před a za obsahem, parametry "
                   "a výplň prázdných buněk zůstávají, jak jsou.",
        .caption = "Převést < > & na entity", .option = "escape",
        .access = flagMember<&Settings::escapeMarkup>()},
    SettingDescriptor{.key = "caption", .kind = K::Text, .ownFile = true, .place = P::OptionsDialog,
        .control = "eTitulek", .maxLength = 200,
        .toolTip = "Když není prázdný, zapíše se jako <caption> hned za značku <table>.",
        .caption = "Titulek tabulky:", .option = "caption",
        .access = textMember<&Settings::caption>()},
    SettingDescriptor{.key = "rowSpans", .kind = K::Flag, .ownFile = true, .place = P::OptionsDialog,
        .control = "chbSlucovatSvisle", .defaultValue = "0",
        .toolTip = "Buňka, jejímž textem je jen ^, se spojí s buňkou nad sebou (rowspan); se "
                   "Slučovat buňky i s buňkou přes více sloupců. Spojení končí na hranici záhlaví, "
                   "těla a zápatí.",
        .caption = "Slučovat svisle", .option = "row-spans",
        .access = flagMember<&Settings::rowSpans>()},
    SettingDescriptor{.key = "rememberAlignment", .kind = K::Flag, .ownFile = true,
        .place = P::OptionsDialog, .control = "chbPamatovatZarovnani", .defaultValue = "0",
        .toolTip = "Zarovnání sloupců se uloží a při příští „Konverzi do buněk“ tabulky se stejným "
                   "počtem sloupců se použije znovu, i po novém spuštění.",
        .caption = "Pamatovat zarovnání sloupců", .option = "remember-alignment",
        .access = flagMember<&Settings::rememberAlignment>()},
    SettingDescriptor{.key = "accessibleHeaders", .kind = K::Flag, .ownFile = true,
        .place = P::OptionsDialog, .control = "chbPristupnaZahlavi", .defaultValue = "0",
        .toolTip = "Buňky záhlaví dostanou scope, podle kterého čtečky obrazovky přiřadí buňky "
                   "k záhlavím: col v řádcích záhlaví (colgroup, když spojuje sloupce), row ve "
                   "sloupcích záhlaví (rowgroup, když spojuje řádky). Prázdná buňka záhlaví "
                   "scope nedostane.",
        .caption = "Přístupná záhlaví", .option = "accessible-headers",
        .access = flagMember<&Settings::accessibleHeaders>()},
    SettingDescriptor{.key = "headerColumns", .kind = K::Number, .ownFile = true,
        .place = P::OptionsDialog, .control = "eSloupcuZahlavi", .maxLength = 5,
        .digitsOnly = true, .defaultValue = "0",
        .toolTip = "Kolik prvních buněk každého řádku těla a zápatí tabulky je záhlaví řádku "
                   "(TH s parametry záhlaví), například názvy zboží; 0 žádné.",
        .caption = "Sloupců záhlaví:", .option = "header-columns",
        .access = textMember<&Settings::headerColumns>()},
    SettingDescriptor{.key = "headerIds", .kind = K::Flag, .ownFile = true,
        .place = P::OptionsDialog, .control = "chbIdHeaders", .defaultValue = "0",
        .toolTip = "Každá buňka záhlaví dostane id a každá datová buňka headers se seznamem "
                   "svých záhlaví z řádků i sloupců záhlaví, pro tabulky s více úrovněmi "
                   "záhlaví.",
        .caption = "Záhlaví s id a headers", .option = "header-ids",
        .access = flagMember<&Settings::headerIds>()},
    SettingDescriptor{.key = "headerIdPrefix", .kind = K::Text, .ownFile = true,
        .place = P::OptionsDialog, .control = "eIdPredpona", .maxLength = 50,
        .defaultValue = "t1-",
        .toolTip = "Začátek každého id (za ním řádek a sloupec buňky), aby id zůstala jedinečná "
                   "i na stránce s více tabulkami. Mezery a uvozovky se vynechají.",
        .caption = "Předpona id:", .option = "id-prefix", .enabledBy = "headerIds",
        .access = textMember<&Settings::headerIdPrefix>()},
    SettingDescriptor{.key = "footerRows", .kind = K::Number, .ownFile = true,
        .place = P::OptionsDialog, .control = "eRadkuZapati", .maxLength = 5,
        .digitsOnly = true, .defaultValue = "0",
        .toolTip = "Kolik posledních řádků tabulky se zapíše do <tfoot> se stylem posledního "
                   "řádku (Řádek Pos.), například součty; 0 žádné zápatí.",
        .caption = "Řádků zápatí:", .option = "footer-rows",
        .access = textMember<&Settings::footerRows>()},
    SettingDescriptor{.key = "groupBodies", .kind = K::Flag, .ownFile = true,
        .place = P::OptionsDialog, .control = "chbSkupinyTbody", .defaultValue = "0",
        .toolTip = "Každá skupina řádků těla (viz Skupina) dostane vlastní <tbody>; svislé "
                   "slučování končí na hranici skupiny. Jen se zapnutými <thead> a <tbody>.",
        .caption = "Skupiny řádků ve vlastních <tbody>", .option = "group-bodies",
        .access = flagMember<&Settings::groupBodies>()},
    SettingDescriptor{.key = "htmlPaste", .kind = K::Flag, .ownFile = true, .place = P::OptionsDialog,
        .control = "chbVkladatHtml", .defaultValue = "1",
        .toolTip = "„Vložit“ vezme tabulku z HTML, které schránka nabízí vedle textu (Calc, Excel, "
                   "Tabulky Google, prohlížeče): se sloučenými buňkami, se zalomeními v buňkách a s "
                   "pevnými mezerami. Když HTML tabulku nemá, nebo je volba vypnutá, vloží se "
                   "text.",
        .caption = "Vkládat tabulku z HTML",
        .access = flagMember<&Settings::htmlPaste>()},
    SettingDescriptor{.key = "keepCellMarkup", .kind = K::Flag, .ownFile = true,
        .place = P::OptionsDialog, .control = "chbZnackyZHtml", .defaultValue = "0",
        .toolTip = "Značky uvnitř buněk tabulky z HTML (<b>, <a href=...>) zůstanou v textu buněk, "
                   "jak jsou zapsány; jinak se vypustí a zůstane jen jejich text. Zalomení se "
                   "vždy nahradí textem „Zalomení v buňce“.",
        .caption = "Ponechat značky v buňkách z HTML", .option = "keep-markup",
        .access = flagMember<&Settings::keepCellMarkup>()},
    SettingDescriptor{.key = "htmlAlignment", .kind = K::Flag, .ownFile = true,
        .place = P::OptionsDialog, .control = "chbZarovnaniZHtml", .defaultValue = "1",
        .toolTip = "Tabulka z HTML (Calc, Excel, Tabulky Google, prohlížeče) dá sloupci "
                   "zarovnání, které většina jeho buněk těla uvádí (align=\"right\", "
                   "text-align: center), například ceny vpravo.",
        .caption = "Převzít zarovnání z HTML", .option = "html-alignment",
        .access = flagMember<&Settings::htmlAlignment>()},
    SettingDescriptor{.key = "previewStyleSheet", .kind = K::Text, .ownFile = true,
        .place = P::OptionsDialog, .control = "eStylNahledu", .maxLength = 1000,
        .toolTip = "Cesta k souboru CSS (například stylu vašeho webu), který náhled v okně "
                   "použije po stylu stránky; změna souboru se v náhledu hned projeví. "
                   "Prázdné: žádný.",
        .caption = "Styl stránky pro náhled:",
        .access = textMember<&Settings::previewStyleSheet>()},
    SettingDescriptor{.key = "csvSeparator", .kind = K::Text, .ownFile = true,
        .place = P::OptionsDialog, .control = "eOddelovacCsv", .maxLength = 3,
        .toolTip = "Znak mezi buňkami souboru CSV. Prázdné: zjistí se z prvních řádků souboru "
                   "(; , nebo tabulátor). \\t znamená tabulátor.",
        .caption = "Oddělovač v CSV:", .option = "separator",
        .access = textMember<&Settings::csvSeparator>()},
    SettingDescriptor{.key = "fileEncoding", .kind = K::Choice, .ownFile = true, .place = P::FileMenu,
        .control = "mmSouKodovaniWin1250", .secondControl = "mmSouKodovaniUtf8",
        .defaultValue = "0", .firstValue = "windows-1250", .secondValue = "utf-8",
        .access = choiceMember<&Settings::fileEncoding>()},
};
// clang-format on

}  // namespace

std::span<const SettingDescriptor> SettingsTable() {
    return kSettings;
}

const SettingDescriptor* SettingWithKey(std::string_view key) {
    for (const SettingDescriptor& s : kSettings) {
        if (s.key == key) {
            return &s;
        }
    }
    return nullptr;
}

const SettingDescriptor* SettingWithControl(std::string_view control) {
    for (const SettingDescriptor& s : kSettings) {
        if (!control.empty() && (s.control == control || s.secondControl == control)) {
            return &s;
        }
    }
    return nullptr;
}

const SettingDescriptor* SettingWithOption(std::string_view option) {
    for (const SettingDescriptor& s : kSettings) {
        if (!option.empty() && s.option == option) {
            return &s;
        }
    }
    return nullptr;
}

const SettingDescriptor& Setting(std::string_view key) {
    const SettingDescriptor* setting = SettingWithKey(key);
    if (setting == nullptr) {
        std::abort();  // a key of the code's own that the table lacks
    }
    return *setting;
}

void ApplyDefaults(Document& document) {
    // Straight through the accessors: a default is nothing the own settings
    // file keeps, and nobody is told of it.
    for (const SettingDescriptor& s : kSettings) {
        const SettingAccess& a = s.access;
        switch (s.kind) {
            case SettingKind::Text:
            case SettingKind::Number:
            case SettingKind::Memo:
                a.setText(document, std::string(s.defaultValue));
                break;
            case SettingKind::Flag:
                a.setFlag(document, s.defaultValue == "1");
                break;
            case SettingKind::Choice:
                a.setChoice(document, s.defaultValue == "1" ? 1 : 0);
                break;
        }
    }
}

}  // namespace kalupa
