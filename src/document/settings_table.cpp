/*
 * Holds one constant row per setting, which ties its key, file line, control, command-line option,
 * help and default to a pair of functions that read and write the value in a Document. The
 * functions at the end find a row by key, control, option or SettingKey, and callers then reach
 * the value through the row's access member. Values live in four places of the Document: its
 * settings, cells, columns and window bounds; the accessors hide which. A row's kind decides which
 * accessor pair is filled, so the two have to agree. A compile-time check keeps rows and
 * SettingKey in one order.
 */
#include "document/settings_table.h"

#include <array>
#include <cstdlib>
#include <iterator>

#include "document/document.h"
#include "platform/str_to_int.h"

namespace kalupa {
namespace {

// Accessors of the values a descriptor reaches.

// A text comes by value, as SettingAccess::setText takes it, so that a
// setter can move it where it is kept; the check that would have a text
// member's setter take a reference cannot see the move through the member
// pointer, and a bound's setter only reads it.

template <auto Member>
constexpr SettingAccess textMember() {
    // The lambda's return type is deduced without a reference, so the caller gets a copy of the
    // text that a later setText does not change. Member is a template argument and needs no
    // capture, which lets the accessor be built as a constant. Number texts such as indentSpaces
    // go through here too: "2" is kept as the text "2" and nothing checks that it is a number.
    return {.text = [](const Document& d) { return d.settings().*Member; },
            // NOLINTNEXTLINE(performance-unnecessary-value-param)
            .setText = [](Document& d, std::string v) { d.settings().*Member = std::move(v); }};
}

// Serves rows of kind Flag, whose members are bool. It fills only flag and setFlag, so code that
// holds a descriptor has to look at kind before it picks an accessor; the text and choice pairs
// are not given here.
template <auto Member>
constexpr SettingAccess flagMember() {
    // Reading and writing use the same Member, so a row can't show one flag and change another.
    // The setter writes straight into the settings, with no step that tells the window or the own
    // settings file; code that needs those has to go through the document's operations.
    return {.flag = [](const Document& d) { return d.settings().*Member; },
            .setFlag = [](Document& d, bool on) { d.settings().*Member = on; }};
}

// Serves rows of kind Choice, which callers handle as a number: 0 for the first option, 1 for the
// second. That fits enumerations whose enumerators stand in the order of the buttons, so
// reordering Filler, IndentUnit or CaseDirection would change what a stored number selects. For
// fillers, 0 is Nbsp and 1 is Text.
template <auto Member>
constexpr SettingAccess choiceMember() {
    // Gives 2 for the enumerators named Neither, so a reader of a choice must be ready for more
    // than 0 and 1. A bool member, as englishNumbers is, gives only 0 or 1.
    return {.choice = [](const Document& d) { return static_cast<int>(d.settings().*Member); },
            .setChoice =
                [](Document& d, int option) {
                    using Value = std::remove_cvref_t<decltype(d.settings().*Member)>;
                    // The type of the expression is a reference to the member, and an int can't be
                    // cast to that, so Value strips it first. One cast then serves both sorts of
                    // member: option 1 becomes Filler::Text for filler and true for
                    // englishNumbers, and 2 becomes Filler::Neither or again true. The number
                    // isn't checked against the enumerators, so the caller keeps it in range.
                    d.settings().*Member = static_cast<Value>(option);
                }};
}

// Serves the four counts that the document's cells keep themselves: rows, columns, header rows and
// group size. Settings has no members for them, so two equal Settings objects can belong to tables
// of different sizes, and copying a Settings doesn't carry them along.
template <CountField Field>
constexpr SettingAccess count() {
    // Both directions go through the cells' own functions and not through a member pointer, so the
    // cells take part in each change of a count. The count travels as text, like every Number row,
    // and Field picks the same count for reading and writing.
    return {
        .text = [](const Document& d) { return d.cells().countText(Field); },
        .setText = [](Document& d, std::string v) { d.cells().setCountText(Field, std::move(v)); }};
}

// Not a template, as a single row, columnTableRows, uses it. This is the row count of the column
// table, which is separate from the "columns" count that count() reaches in the cells: setting one
// here does not set the other.
constexpr SettingAccess columnRows() {
    // Goes through the columns object for both directions, so that object sees the new count as
    // text. As in count(), the text is moved on and not copied, since setText already owns its
    // argument.
    return {
        .text = [](const Document& d) { return d.columns().rowCountText(); },
        .setText = [](Document& d, std::string v) { d.columns().setRowCountText(std::move(v)); }};
}

// Serves the four window bounds, the only Number rows kept as int and not as text. The template
// parameter accepts nothing but int members of WindowBounds, so a bound of another type would fail
// to compile here and need an accessor of its own.
template <int WindowBounds::*Member>
constexpr SettingAccess bound() {
    // Converts on both ways, so what is read back is the stored number written anew and need not
    // be the text that was set. Code that compares a bound with a text has to allow for that; the
    // other Number rows have no such conversion in this table.
    return {.text = [](const Document& d) { return IntToStr(d.bounds().*Member); },
            // NOLINTNEXTLINE(performance-unnecessary-value-param)
            .setText = [](Document& d, std::string v) { d.bounds().*Member = StrToInt(v); }};
}

using K = SettingKind;
using P = SettingPlace;
using T = TextPathUse;

// Lines 6 to 71 of the parameter file hold these in this order; the window's
// bounds stand before them, the memos after the column table's rows.
// clang-format off
constexpr std::array kSettings = {
    SettingDescriptor{.key = "windowTop", .kind = K::Number, .paramLine = 2, .place = P::None,
        .defaultValue = "0", .textPath = T::NotRead,
        .access = bound<&WindowBounds::top>()},
    SettingDescriptor{.key = "windowLeft", .kind = K::Number, .paramLine = 3, .place = P::None,
        .defaultValue = "0", .textPath = T::NotRead,
        .access = bound<&WindowBounds::left>()},
    SettingDescriptor{.key = "windowWidth", .kind = K::Number, .paramLine = 4, .place = P::None,
        .defaultValue = "0", .textPath = T::NotRead,
        .access = bound<&WindowBounds::width>()},
    SettingDescriptor{.key = "windowHeight", .kind = K::Number, .paramLine = 5, .place = P::None,
        .defaultValue = "0", .textPath = T::NotRead,
        .access = bound<&WindowBounds::height>()},

    SettingDescriptor{.key = "rows", .kind = K::Number, .paramLine = 6, .control = "eRa",
        .maxLength = 5, .digitsOnly = true, .defaultValue = "1",
        .toolTip = "Počet řádků tabulky (bez řádku se šipkami)",
        .textPath = T::NotRead,
        .access = count<CountField::Rows>()},
    SettingDescriptor{.key = "columns", .kind = K::Number, .paramLine = 7, .control = "eSl",
        .maxLength = 5, .digitsOnly = true, .defaultValue = "1",
        .toolTip = "Počet sloupců tabulky", .textPath = T::NotRead,
        .access = count<CountField::Columns>()},
    SettingDescriptor{.key = "headerRows", .kind = K::Number, .paramLine = 8, .control = "eZahlavi",
        .maxLength = 5, .digitsOnly = true, .defaultValue = "1",
        .toolTip = "Kolik prvních řádků je záhlaví (buňky TH)",
        .option = "header-rows",
        .help = "the first N rows are the head: <th> cells",
        .helpCzech = "prvních N řádků je záhlaví: buňky <th>",
        .textPath = T::Streamed,
        .access = count<CountField::HeaderRows>()},
    SettingDescriptor{.key = "groupSize", .kind = K::Number, .paramLine = 9, .control = "eSkupina",
        .maxLength = 5, .digitsOnly = true, .defaultValue = "1",
        .toolTip = "Po kolika řádcích se střídají styly Řádek 1 a Řádek 2",
        .option = "group-size",
        .help = "style 1 and style 2 take turns every N rows",
        .helpCzech = "styly řádek 1 a řádek 2 se střídají po N řádcích",
        .textPath = T::Streamed,
        .access = count<CountField::GroupSize>()},

    SettingDescriptor{.key = "headerCellLeft", .kind = K::Text, .paramLine = 10, .control = "eZL",
        .maxLength = 100,
        .option = "header-cell-left",
        .help = "the attributes of header cells aligned left",
        .helpCzech = "atributy buněk záhlaví zarovnaných vlevo",
        .textPath = T::Streamed,
        .access = textMember<&Settings::headerCellLeft>()},
    SettingDescriptor{.key = "headerCellCentre", .kind = K::Text, .paramLine = 11, .control = "eZS",
        .maxLength = 100,
        .option = "header-cell-centre",
        .help = "the attributes of header cells centred",
        .helpCzech = "atributy buněk záhlaví zarovnaných na střed",
        .textPath = T::Streamed,
        .access = textMember<&Settings::headerCellCentre>()},
    SettingDescriptor{.key = "headerCellRight", .kind = K::Text, .paramLine = 12, .control = "eZP",
        .maxLength = 100,
        .option = "header-cell-right",
        .help = "the attributes of header cells aligned right",
        .helpCzech = "atributy buněk záhlaví zarovnaných vpravo",
        .textPath = T::Streamed,
        .access = textMember<&Settings::headerCellRight>()},
    SettingDescriptor{.key = "style1CellLeft", .kind = K::Text, .paramLine = 13, .control = "e1L",
        .maxLength = 100,
        .defaultValue = "class=rs",
        .option = "style1-cell-left",
        .help = "the attributes of style 1 cells aligned left",
        .helpCzech = "atributy buněk stylu 1 zarovnaných vlevo",
        .textPath = T::Streamed,
        .access = textMember<&Settings::style1CellLeft>()},
    SettingDescriptor{.key = "style1CellCentre", .kind = K::Text, .paramLine = 14, .control = "e1S",
        .maxLength = 100,
        .defaultValue = "class=rsc",
        .option = "style1-cell-centre",
        .help = "the attributes of style 1 cells centred",
        .helpCzech = "atributy buněk stylu 1 zarovnaných na střed",
        .textPath = T::Streamed,
        .access = textMember<&Settings::style1CellCentre>()},
    SettingDescriptor{.key = "style1CellRight", .kind = K::Text, .paramLine = 15, .control = "e1P",
        .maxLength = 100,
        .defaultValue = "class=rsr",
        .option = "style1-cell-right",
        .help = "the attributes of style 1 cells aligned right",
        .helpCzech = "atributy buněk stylu 1 zarovnaných vpravo",
        .textPath = T::Streamed,
        .access = textMember<&Settings::style1CellRight>()},
    SettingDescriptor{.key = "style2CellLeft", .kind = K::Text, .paramLine = 16, .control = "e2L",
        .maxLength = 100,
        .defaultValue = "class=rt",
        .option = "style2-cell-left",
        .help = "the attributes of style 2 cells aligned left",
        .helpCzech = "atributy buněk stylu 2 zarovnaných vlevo",
        .textPath = T::Streamed,
        .access = textMember<&Settings::style2CellLeft>()},
    SettingDescriptor{.key = "style2CellCentre", .kind = K::Text, .paramLine = 17, .control = "e2S",
        .maxLength = 100,
        .defaultValue = "class=rtc",
        .option = "style2-cell-centre",
        .help = "the attributes of style 2 cells centred",
        .helpCzech = "atributy buněk stylu 2 zarovnaných na střed",
        .textPath = T::Streamed,
        .access = textMember<&Settings::style2CellCentre>()},
    SettingDescriptor{.key = "style2CellRight", .kind = K::Text, .paramLine = 18, .control = "e2P",
        .maxLength = 100,
        .defaultValue = "class=rtr",
        .option = "style2-cell-right",
        .help = "the attributes of style 2 cells aligned right",
        .helpCzech = "atributy buněk stylu 2 zarovnaných vpravo",
        .textPath = T::Streamed,
        .access = textMember<&Settings::style2CellRight>()},
    SettingDescriptor{.key = "lastRowCellLeft", .kind = K::Text, .paramLine = 19, .control = "ePosL",
        .maxLength = 100,
        .defaultValue = "class=rt",
        .option = "last-row-cell-left",
        .help = "the attributes of the last row's cells aligned left",
        .helpCzech = "atributy buněk posledního řádku zarovnaných vlevo",
        .textPath = T::Streamed,
        .access = textMember<&Settings::lastRowCellLeft>()},
    SettingDescriptor{.key = "lastRowCellCentre", .kind = K::Text, .paramLine = 20, .control = "ePosS",
        .maxLength = 100,
        .defaultValue = "class=rtc",
        .option = "last-row-cell-centre",
        .help = "the attributes of the last row's cells centred",
        .helpCzech = "atributy buněk posledního řádku zarovnaných na střed",
        .textPath = T::Streamed,
        .access = textMember<&Settings::lastRowCellCentre>()},
    SettingDescriptor{.key = "lastRowCellRight", .kind = K::Text, .paramLine = 21, .control = "ePosP",
        .maxLength = 100,
        .defaultValue = "class=rtr",
        .option = "last-row-cell-right",
        .help = "the attributes of the last row's cells aligned right",
        .helpCzech = "atributy buněk posledního řádku zarovnaných vpravo",
        .textPath = T::Streamed,
        .access = textMember<&Settings::lastRowCellRight>()},

    SettingDescriptor{.key = "style1BeforeLeft", .kind = K::Text, .paramLine = 22, .control = "e1LP",
        .maxLength = 200,
        .option = "style1-before-left",
        .help = "the text before the content of style 1 cells aligned left",
        .helpCzech = "text před obsahem buněk stylu 1 zarovnaných vlevo",
        .textPath = T::Streamed,
        .access = textMember<&Settings::style1BeforeLeft>()},
    SettingDescriptor{.key = "style1AfterLeft", .kind = K::Text, .paramLine = 23, .control = "e1LZ",
        .maxLength = 200,
        .option = "style1-after-left",
        .help = "the text after the content of style 1 cells aligned left",
        .helpCzech = "text za obsahem buněk stylu 1 zarovnaných vlevo",
        .textPath = T::Streamed,
        .access = textMember<&Settings::style1AfterLeft>()},
    SettingDescriptor{.key = "style1BeforeCentre", .kind = K::Text, .paramLine = 24, .control = "e1SP",
        .maxLength = 200,
        .option = "style1-before-centre",
        .help = "the text before the content of style 1 cells centred",
        .helpCzech = "text před obsahem buněk stylu 1 zarovnaných na střed",
        .textPath = T::Streamed,
        .access = textMember<&Settings::style1BeforeCentre>()},
    SettingDescriptor{.key = "style1AfterCentre", .kind = K::Text, .paramLine = 25, .control = "e1SZ",
        .maxLength = 200,
        .option = "style1-after-centre",
        .help = "the text after the content of style 1 cells centred",
        .helpCzech = "text za obsahem buněk stylu 1 zarovnaných na střed",
        .textPath = T::Streamed,
        .access = textMember<&Settings::style1AfterCentre>()},
    SettingDescriptor{.key = "style1BeforeRight", .kind = K::Text, .paramLine = 26, .control = "e1PP",
        .maxLength = 200,
        .option = "style1-before-right",
        .help = "the text before the content of style 1 cells aligned right",
        .helpCzech = "text před obsahem buněk stylu 1 zarovnaných vpravo",
        .textPath = T::Streamed,
        .access = textMember<&Settings::style1BeforeRight>()},
    SettingDescriptor{.key = "style1AfterRight", .kind = K::Text, .paramLine = 27, .control = "e1PZ",
        .maxLength = 200,
        .option = "style1-after-right",
        .help = "the text after the content of style 1 cells aligned right",
        .helpCzech = "text za obsahem buněk stylu 1 zarovnaných vpravo",
        .textPath = T::Streamed,
        .access = textMember<&Settings::style1AfterRight>()},
    SettingDescriptor{.key = "style2BeforeLeft", .kind = K::Text, .paramLine = 28, .control = "e2LP",
        .maxLength = 200,
        .option = "style2-before-left",
        .help = "the text before the content of style 2 cells aligned left",
        .helpCzech = "text před obsahem buněk stylu 2 zarovnaných vlevo",
        .textPath = T::Streamed,
        .access = textMember<&Settings::style2BeforeLeft>()},
    SettingDescriptor{.key = "style2AfterLeft", .kind = K::Text, .paramLine = 29, .control = "e2LZ",
        .maxLength = 200,
        .option = "style2-after-left",
        .help = "the text after the content of style 2 cells aligned left",
        .helpCzech = "text za obsahem buněk stylu 2 zarovnaných vlevo",
        .textPath = T::Streamed,
        .access = textMember<&Settings::style2AfterLeft>()},
    SettingDescriptor{.key = "style2BeforeCentre", .kind = K::Text, .paramLine = 30, .control = "e2SP",
        .maxLength = 200,
        .option = "style2-before-centre",
        .help = "the text before the content of style 2 cells centred",
        .helpCzech = "text před obsahem buněk stylu 2 zarovnaných na střed",
        .textPath = T::Streamed,
        .access = textMember<&Settings::style2BeforeCentre>()},
    SettingDescriptor{.key = "style2AfterCentre", .kind = K::Text, .paramLine = 31, .control = "e2SZ",
        .maxLength = 200,
        .option = "style2-after-centre",
        .help = "the text after the content of style 2 cells centred",
        .helpCzech = "text za obsahem buněk stylu 2 zarovnaných na střed",
        .textPath = T::Streamed,
        .access = textMember<&Settings::style2AfterCentre>()},
    SettingDescriptor{.key = "style2BeforeRight", .kind = K::Text, .paramLine = 32, .control = "e2PP",
        .maxLength = 200,
        .option = "style2-before-right",
        .help = "the text before the content of style 2 cells aligned right",
        .helpCzech = "text před obsahem buněk stylu 2 zarovnaných vpravo",
        .textPath = T::Streamed,
        .access = textMember<&Settings::style2BeforeRight>()},
    SettingDescriptor{.key = "style2AfterRight", .kind = K::Text, .paramLine = 33, .control = "e2PZ",
        .maxLength = 200,
        .option = "style2-after-right",
        .help = "the text after the content of style 2 cells aligned right",
        .helpCzech = "text za obsahem buněk stylu 2 zarovnaných vpravo",
        .textPath = T::Streamed,
        .access = textMember<&Settings::style2AfterRight>()},

    SettingDescriptor{.key = "indent", .kind = K::Flag, .paramLine = 34, .control = "chbOdskoky",
        .defaultValue = "0",
        .option = "indent",
        .help = "indent the markup's lines by their depth",
        .helpCzech = "odsazovat řádky značek podle hloubky",
        .textPath = T::Streamed,
        .access = flagMember<&Settings::indent>()},
    SettingDescriptor{.key = "rowOnOneLine", .kind = K::Flag, .paramLine = 35, .control = "chbTdDoRady",
        .defaultValue = "0", .toolTip = "Buňky jednoho řádku psát za sebou na jeden řádek",
        .option = "row-on-one-line",
        .help = "the cells of a row on one line",
        .helpCzech = "buňky řádku za sebou na jednom řádku",
        .textPath = T::Streamed,
        .access = flagMember<&Settings::rowOnOneLine>()},
    SettingDescriptor{.key = "tableTag", .kind = K::Flag, .paramLine = 36, .control = "chbTable",
        .defaultValue = "1",
        .option = "table-tag",
        .help = "write <table> and </table>",
        .helpCzech = "psát <table> a </table>",
        .textPath = T::Streamed,
        .access = flagMember<&Settings::tableTag>()},
    SettingDescriptor{.key = "fillEmptyCells", .kind = K::Flag, .paramLine = 37, .control = "chbVkladat",
        .defaultValue = "1", .toolTip = "Do prázdných buněk vložit výplň zvolenou níže",
        .option = "fill-empty-cells",
        .help = "put the filler into empty cells",
        .helpCzech = "do prázdných buněk vložit výplň",
        .textPath = T::Streamed,
        .access = flagMember<&Settings::fillEmptyCells>()},
    SettingDescriptor{.key = "filler", .kind = K::Choice, .paramLine = 38, .control = "rbNbsp",
        .secondControl = "rbJine",
        .defaultValue = "0",
        .option = "filler",
        .optionValues = "nbsp|text",
        .help = "the filler of empty cells: nbsp (&nbsp;) or text (--filler-text)",
        .helpCzech = "výplň prázdných buněk: nbsp (&nbsp;) nebo text (--filler-text)",
        .textPath = T::Streamed,
        .access = choiceMember<&Settings::filler>()},
    SettingDescriptor{.key = "fillerText", .kind = K::Text, .paramLine = 40, .control = "eJine",
        .maxLength = 50,
        .defaultValue = "<BR>",
        .option = "filler-text",
        .help = "the filler with --filler text",
        .helpCzech = "výplň s --filler text",
        .textPath = T::Streamed,
        .access = textMember<&Settings::fillerText>()},
    SettingDescriptor{.key = "centreTable", .kind = K::Flag, .paramLine = 41, .control = "chbCentrovat",
        .defaultValue = "1",
        .option = "centre-table",
        .help = "the table inside <center>",
        .helpCzech = "tabulka uvnitř <center>",
        .textPath = T::Streamed,
        .access = flagMember<&Settings::centreTable>()},
    SettingDescriptor{.key = "upperCaseTags", .kind = K::Flag, .paramLine = 42, .control = "chbTagyVelky",
        .defaultValue = "0",
        .option = "tag-case",
        .optionValues = "lower|upper",
        .help = "the case of the tags' names: lower or upper",
        .helpCzech = "velikost písmen názvů značek: lower (malá) nebo upper (velká)",
        .textPath = T::Streamed,
        .access = flagMember<&Settings::upperCaseTags>()},
    SettingDescriptor{.key = "valignTop", .kind = K::Flag, .paramLine = 43, .control = "chbValignTop",
        .defaultValue = "0",
        .option = "valign-top",
        .help = "valign=\"top\" on the cells",
        .helpCzech = "valign=\"top\" u buněk",
        .textPath = T::Streamed,
        .access = flagMember<&Settings::valignTop>()},
    SettingDescriptor{.key = "indentUnit", .kind = K::Choice, .paramLine = 44, .control = "rbTab",
        .secondControl = "rbMezery", .defaultValue = "0",
        .option = "indent-unit",
        .optionValues = "tab|spaces",
        .help = "one indent: tab or spaces (--indent-spaces)",
        .helpCzech = "jeden odskok: tab (tabulátor) nebo spaces (mezery, --indent-spaces)",
        .textPath = T::Streamed,
        .access = choiceMember<&Settings::indentUnit>()},
    SettingDescriptor{.key = "indentSpaces", .kind = K::Number, .paramLine = 46, .control = "eMezeraPocet",
        .maxLength = 5, .digitsOnly = true, .defaultValue = "2",
        .toolTip = "Počet mezer jednoho odskoku",
        .option = "indent-spaces",
        .help = "the spaces of one indent with --indent-unit spaces",
        .helpCzech = "počet mezer jednoho odskoku s --indent-unit spaces",
        .textPath = T::Streamed,
        .access = textMember<&Settings::indentSpaces>()},
    SettingDescriptor{.key = "headAndBody", .kind = K::Flag, .paramLine = 47, .control = "chbTHeadBody",
        .defaultValue = "1",
        .option = "head-and-body",
        .help = "write <thead> and <tbody>",
        .helpCzech = "psát <thead> a <tbody>",
        .textPath = T::Streamed,
        .access = flagMember<&Settings::headAndBody>()},
    SettingDescriptor{.key = "allOnOneLine", .kind = K::Flag, .paramLine = 48,
        .control = "chbVseDoJedneRadky", .defaultValue = "0",
        .option = "all-on-one-line",
        .help = "the whole markup on one line, without a line break",
        .helpCzech = "celé značky na jednom řádku, bez konce řádku",
        .textPath = T::Streamed,
        .access = flagMember<&Settings::allOnOneLine>()},
    SettingDescriptor{.key = "lastRowStyle", .kind = K::Flag, .paramLine = 49, .control = "chbPosRadek",
        .defaultValue = "0",
        .toolTip = "Poslední řádek tabulky dostane vlastní styl (Řádek Pos.)",
        .option = "last-row-style",
        .help = "the last row in its own style (the last-row options)",
        .helpCzech = "poslední řádek ve vlastním stylu (volby last-row)",
        .textPath = T::Streamed,
        .access = flagMember<&Settings::lastRowStyle>()},
    SettingDescriptor{.key = "mergeCells", .kind = K::Flag, .paramLine = 50,
        .control = "chbSlucovatBunky", .defaultValue = "0",
        .option = "merge-cells",
        .help = "a cell of just ~ joins the cell to its left (colspan)",
        .helpCzech = "buňka, jejímž textem je jen ~, se spojí s buňkou vlevo (colspan)",
        .textPath = T::Streamed,
        .access = flagMember<&Settings::mergeCells>()},
    SettingDescriptor{.key = "valignWithoutBreak", .kind = K::Flag, .paramLine = 51,
        .control = "chbVAlignBR", .defaultValue = "0",
        .option = "valign-without-break",
        .help = "valign=\"top\" without a line break in the cell",
        .helpCzech = "valign=\"top\" bez konce řádku v buňce",
        .textPath = T::Streamed,
        .access = flagMember<&Settings::valignWithoutBreak>()},
    SettingDescriptor{.key = "valignShort", .kind = K::Flag, .paramLine = 52, .control = "chbVAlignMax",
        .defaultValue = "0",
        .option = "valign-short",
        .help = "valign=\"top\" only on cells of at most --valign-max-length characters",
        .helpCzech = "valign=\"top\" jen u buněk s nejvýš --valign-max-length znaky",
        .textPath = T::Streamed,
        .access = flagMember<&Settings::valignShort>()},
    SettingDescriptor{.key = "valignMaxLength", .kind = K::Number, .paramLine = 53,
        .control = "eVAlignMax", .maxLength = 5,
        .toolTip = "Nejvyšší počet znaků buňky, která dostane valign=\"top\"",
        .option = "valign-max-length",
        .help = "the longest cell that gets valign=\"top\" with --valign-short",
        .helpCzech = "nejdelší buňka, která s --valign-short dostane valign=\"top\"",
        .textPath = T::Streamed,
        .access = textMember<&Settings::valignMaxLength>()},

    SettingDescriptor{.key = "tableAttributes", .kind = K::Text, .paramLine = 54, .control = "eTable",
        .maxLength = 100,
        .option = "table-attributes",
        .help = "the attributes of <table>",
        .helpCzech = "atributy značky <table>",
        .textPath = T::Streamed,
        .access = textMember<&Settings::tableAttributes>()},
    SettingDescriptor{.key = "headerRowAttributes", .kind = K::Text, .paramLine = 55, .control = "eTRTH",
        .maxLength = 100,
        .option = "header-row-attributes",
        .help = "the attributes of the header rows' <tr>",
        .helpCzech = "atributy <tr> řádků záhlaví",
        .textPath = T::Streamed,
        .access = textMember<&Settings::headerRowAttributes>()},
    SettingDescriptor{.key = "style1RowAttributes", .kind = K::Text, .paramLine = 56, .control = "eTRTD1",
        .maxLength = 100,
        .option = "style1-row-attributes",
        .help = "the attributes of style 1 rows' <tr>",
        .helpCzech = "atributy <tr> řádků stylu 1",
        .textPath = T::Streamed,
        .access = textMember<&Settings::style1RowAttributes>()},
    SettingDescriptor{.key = "style2RowAttributes", .kind = K::Text, .paramLine = 57, .control = "eTRTD2",
        .maxLength = 100,
        .option = "style2-row-attributes",
        .help = "the attributes of style 2 rows' <tr>",
        .helpCzech = "atributy <tr> řádků stylu 2",
        .textPath = T::Streamed,
        .access = textMember<&Settings::style2RowAttributes>()},
    SettingDescriptor{.key = "lastRowAttributes", .kind = K::Text, .paramLine = 58,
        .control = "eTRPosRadku", .maxLength = 100,
        .option = "last-row-attributes",
        .help = "the attributes of the last row's <tr>",
        .helpCzech = "atributy <tr> posledního řádku",
        .textPath = T::Streamed,
        .access = textMember<&Settings::lastRowAttributes>()},

    SettingDescriptor{.key = "convertHeaderCase", .kind = K::Flag, .paramLine = 59, .control = "chbKonTH",
        .defaultValue = "0", .toolTip = "Převést písmena buněk záhlaví (TH)",
        .option = "header-case",
        .help = "convert the letters of header cells (--header-case-direction)",
        .helpCzech = "převést písmena buněk záhlaví (--header-case-direction)",
        .textPath = T::Streamed,
        .access = flagMember<&Settings::convertHeaderCase>()},
    SettingDescriptor{.key = "convertStyle1Case", .kind = K::Flag, .paramLine = 60, .control = "chbKonTD1",
        .defaultValue = "0", .toolTip = "Převést písmena buněk řádků stylu 1 (TD1)",
        .option = "style1-case",
        .help = "convert the letters of style 1 cells (--style1-case-direction)",
        .helpCzech = "převést písmena buněk stylu 1 (--style1-case-direction)",
        .textPath = T::Streamed,
        .access = flagMember<&Settings::convertStyle1Case>()},
    SettingDescriptor{.key = "convertStyle2Case", .kind = K::Flag, .paramLine = 61, .control = "chbKonTD2",
        .defaultValue = "0", .toolTip = "Převést písmena buněk řádků stylu 2 (TD2)",
        .option = "style2-case",
        .help = "convert the letters of style 2 cells (--style2-case-direction)",
        .helpCzech = "převést písmena buněk stylu 2 (--style2-case-direction)",
        .textPath = T::Streamed,
        .access = flagMember<&Settings::convertStyle2Case>()},
    SettingDescriptor{.key = "convertLastRowCase", .kind = K::Flag, .paramLine = 62,
        .control = "chbKonTDPos", .defaultValue = "0",
        .toolTip = "Převést písmena buněk posledního řádku (TD pos.)",
        .option = "last-row-case",
        .help = "convert the letters of the last row's cells (--last-row-case-direction)",
        .helpCzech = "převést písmena buněk posledního řádku (--last-row-case-direction)",
        .textPath = T::Streamed,
        .access = flagMember<&Settings::convertLastRowCase>()},
    SettingDescriptor{.key = "headerCaseDirection", .kind = K::Choice, .paramLine = 63,
        .control = "rbKonTHV", .secondControl = "rbKonTHM", .defaultValue = "0",
        .option = "header-case-direction",
        .optionValues = "upper|lower",
        .help = "which way --header-case converts: upper or lower",
        .helpCzech = "jak převádí --header-case: upper (na velká) nebo lower (na malá)",
        .textPath = T::Streamed,
        .access = choiceMember<&Settings::headerCaseDirection>()},
    SettingDescriptor{.key = "style1CaseDirection", .kind = K::Choice, .paramLine = 65,
        .control = "rbKonTD1V", .secondControl = "rbKonTD1M", .defaultValue = "0",
        .option = "style1-case-direction",
        .optionValues = "upper|lower",
        .help = "which way --style1-case converts: upper or lower",
        .helpCzech = "jak převádí --style1-case: upper (na velká) nebo lower (na malá)",
        .textPath = T::Streamed,
        .access = choiceMember<&Settings::style1CaseDirection>()},
    SettingDescriptor{.key = "style2CaseDirection", .kind = K::Choice, .paramLine = 67,
        .control = "rbKonTD2V", .secondControl = "rbKonTD2M", .defaultValue = "0",
        .option = "style2-case-direction",
        .optionValues = "upper|lower",
        .help = "which way --style2-case converts: upper or lower",
        .helpCzech = "jak převádí --style2-case: upper (na velká) nebo lower (na malá)",
        .textPath = T::Streamed,
        .access = choiceMember<&Settings::style2CaseDirection>()},
    SettingDescriptor{.key = "lastRowCaseDirection", .kind = K::Choice, .paramLine = 69,
        .control = "rbKonTDPosV", .secondControl = "rbKonTDPosM", .defaultValue = "0",
        .option = "last-row-case-direction",
        .optionValues = "upper|lower",
        .help = "which way --last-row-case converts: upper or lower",
        .helpCzech = "jak převádí --last-row-case: upper (na velká) nebo lower (na malá)",
        .textPath = T::Streamed,
        .access = choiceMember<&Settings::lastRowCaseDirection>()},

    SettingDescriptor{.key = "columnTableRows", .kind = K::Number, .paramLine = 71,
        .paramTextAsWritten = true, .control = "ePocetSloupcu", .maxLength = 5, .digitsOnly = true,
        .defaultValue = "1",
        .toolTip = "Počet řádků tabulky parametrů, jeden na každý sloupec buněk",
        .textPath = T::Streamed,
        .access = columnRows()},

    SettingDescriptor{.key = "previewBefore", .kind = K::Memo, .paramLine = kAfterColumnRows,
        .control = "memoTestPred", .textPath = T::NotRead,
        .access = textMember<&Settings::previewBefore>()},
    SettingDescriptor{.key = "previewAfter", .kind = K::Memo, .paramLine = kAfterColumnRows,
        .control = "memoTestZa", .textPath = T::NotRead,
        .access = textMember<&Settings::previewAfter>()},

    SettingDescriptor{.key = "spreadsheetCells", .kind = K::Flag, .ownFile = true,
        .place = P::OptionsDialog, .control = "chbBunkyTabulkovehoProcesoru", .defaultValue = "0",
        .toolTip = "„Konverze do buněk“ čte buňky v uvozovkách tak, jak je kopíruje Excel nebo "
                   "Tabulky Google: buňka, která začíná uvozovkou a jejíž uzavírací uvozovka ji "
                   "končí, sahá přes tabulátory i konce řádků, a \"\" v ní je jedna uvozovka. "
                   "Jiná uvozovka je obyčejný znak.",
        .caption = "Buňky z tabulkového procesoru", .option = "spreadsheet",
        .help = "read cells as spreadsheets copy them: a cell that starts with a double "
                "quote whose closing quote ends the cell runs to it, across tabs and line "
                "breaks, and \"\" in it is one quote; any other quote is text",
        .helpCzech = "číst buňky tak, jak je kopírují tabulkové procesory: buňka začínající "
                     "uvozovkou, jejíž uzavírací uvozovka buňku končí, sahá k ní přes "
                     "tabulátory i konce řádků, a \"\" v ní je jedna uvozovka; jiná uvozovka "
                     "je text",
        .textPath = T::Streamed,
        .access = flagMember<&Settings::spreadsheetCells>()},
    SettingDescriptor{.key = "cellBreak", .kind = K::Text, .ownFile = true, .place = P::OptionsDialog,
        .control = "eZalomeniVBunce", .maxLength = 50, .defaultValue = "<br>",
        .toolTip = "Text, kterým se nahradí konec řádku uvnitř buňky v uvozovkách a zalomení "
                   "v buňce tabulky z HTML.",
        .caption = "Zalomení v buňce:", .option = "cell-break",
        .enabledBy = "spreadsheetCells|htmlPaste",
        .help = "what a line break inside such a cell becomes; <br> unless set",
        .helpCzech = "čím se nahradí konec řádku uvnitř takové buňky; <br>, není-li zadán",
        .textPath = T::Streamed,
        .access = textMember<&Settings::cellBreak>()},
    SettingDescriptor{.key = "escapeMarkup", .kind = K::Flag, .ownFile = true,
        .place = P::OptionsDialog, .control = "chbEntity", .defaultValue = "0",
        .toolTip = "V textu buněk a v titulku se & zapíše jako &amp;, < jako &lt; a > jako "
                   "&gt;, takže je prohlížeč ukáže jako znaky. Texty před a za obsahem, parametry "
                   "a výplň prázdných buněk zůstávají, jak jsou.",
        .caption = "Převést < > & na entity", .option = "escape",
        .help = "write & < > of cell texts and the caption as &amp; &lt; &gt; (numeric "
                "references such as &#8594; stay)",
        .helpCzech = "zapsat & < > v textu buněk a v titulku jako &amp; &lt; &gt; (číselné "
                     "odkazy jako &#8594; zůstanou)",
        .textPath = T::Streamed,
        .access = flagMember<&Settings::escapeMarkup>()},
    SettingDescriptor{.key = "caption", .kind = K::Text, .ownFile = true, .place = P::OptionsDialog,
        .control = "eTitulek", .maxLength = 200,
        .toolTip = "Když není prázdný, zapíše se jako <caption> hned za značku <table>.",
        .caption = "Titulek tabulky:", .option = "caption",
        .help = "a <caption> after the table tag; \"\" for none",
        .helpCzech = "<caption> za značkou tabulky; \"\" pro žádný",
        .textPath = T::Streamed,
        .access = textMember<&Settings::caption>()},
    SettingDescriptor{.key = "rowSpans", .kind = K::Flag, .ownFile = true, .place = P::OptionsDialog,
        .control = "chbSlucovatSvisle", .defaultValue = "0",
        .toolTip = "Buňka, jejímž textem je jen ^, se spojí s buňkou nad sebou (rowspan); se "
                   "Slučovat buňky i s buňkou přes více sloupců. Spojení končí na hranici záhlaví, "
                   "těla a zápatí.",
        .caption = "Slučovat svisle", .option = "row-spans",
        .help = "a cell that is just ^ joins the cell above it (rowspan); with --merge-cells "
                "rectangles too; a span ends where the head, a body or the footer ends",
        .helpCzech = "buňka, jejímž textem je jen ^, se spojí s buňkou nad sebou (rowspan); "
                     "s --merge-cells i obdélníky; spojení končí na konci záhlaví, těla či "
                     "zápatí",
        .textPath = T::Streamed,
        .access = flagMember<&Settings::rowSpans>()},
    SettingDescriptor{.key = "rememberAlignment", .kind = K::Flag, .ownFile = true,
        .place = P::OptionsDialog, .control = "chbPamatovatZarovnani", .defaultValue = "0",
        .toolTip = "Zarovnání sloupců se uloží a při příští „Konverzi do buněk“ tabulky se stejným "
                   "počtem sloupců se použije znovu, i po novém spuštění.",
        .caption = "Pamatovat zarovnání sloupců", .option = "remember-alignment",
        .help = "the column alignment the window kept (\"Pamatovat zarovnání sloupců\") "
                "applies when the table has as many columns; --align still wins",
        .helpCzech = "zarovnání sloupců, které si zapamatovalo okno („Pamatovat zarovnání "
                     "sloupců“), platí, když má tabulka stejný počet sloupců; --align má "
                     "přednost",
        .textPath = T::NotRead,
        .access = flagMember<&Settings::rememberAlignment>()},
    SettingDescriptor{.key = "accessibleHeaders", .kind = K::Flag, .ownFile = true,
        .place = P::OptionsDialog, .control = "chbPristupnaZahlavi", .defaultValue = "0",
        .toolTip = "Buňky záhlaví dostanou scope, podle kterého čtečky obrazovky přiřadí buňky "
                   "k záhlavím: col v řádcích záhlaví (i přes více sloupců), row ve sloupcích "
                   "záhlaví (rowgroup, když spojení sahá na konec skupiny řádků). Prázdná buňka "
                   "záhlaví scope nedostane; prázdný roh nad záhlavími řádků je <td></td>.",
        .caption = "Přístupná záhlaví", .option = "accessible-headers",
        .help = "scope on header cells: col in header rows (over several columns too), row "
                "in header columns (rowgroup when its span reaches the end of its row group); "
                "none on an empty header cell, and the empty corner above the row headers is "
                "<td></td>",
        .helpCzech = "scope u buněk záhlaví: col v řádcích záhlaví (i přes více sloupců), row "
                     "ve sloupcích záhlaví (rowgroup, když spojení sahá na konec skupiny "
                     "řádků); prázdná buňka záhlaví žádný a prázdný roh nad záhlavími řádků "
                     "je <td></td>",
        .textPath = T::Streamed,
        .access = flagMember<&Settings::accessibleHeaders>()},
    SettingDescriptor{.key = "headerColumns", .kind = K::Number, .ownFile = true,
        .place = P::OptionsDialog, .control = "eSloupcuZahlavi", .maxLength = 5,
        .digitsOnly = true, .defaultValue = "0",
        .toolTip = "Kolik prvních buněk každého řádku těla a zápatí tabulky je záhlaví řádku "
                   "(TH s parametry záhlaví), například názvy zboží; 0 žádné.",
        .caption = "Sloupců záhlaví:", .option = "header-columns",
        .help = "the first N cells of each body and footer row are row headers: <th> with "
                "the header cells' parameters; 0: none",
        .helpCzech = "prvních N buněk každého řádku těla a zápatí je záhlaví řádku: <th> s "
                     "parametry buněk záhlaví; 0: žádné",
        .textPath = T::Streamed,
        .access = textMember<&Settings::headerColumns>()},
    SettingDescriptor{.key = "headerIds", .kind = K::Flag, .ownFile = true,
        .place = P::OptionsDialog, .control = "chbIdHeaders", .defaultValue = "0",
        .toolTip = "Každá buňka záhlaví dostane id a každá datová buňka headers se seznamem "
                   "svých záhlaví z řádků i sloupců záhlaví, pro tabulky s více úrovněmi "
                   "záhlaví.",
        .caption = "Záhlaví s id a headers", .option = "header-ids",
        .help = "an id on each header cell (its row and column after the prefix) and on each "
                "data cell headers naming its headers",
        .helpCzech = "id u každé buňky záhlaví (za předponou její řádek a sloupec) a u každé "
                     "datové buňky headers s jejími záhlavími",
        .textPath = T::Streamed,
        .access = flagMember<&Settings::headerIds>()},
    SettingDescriptor{.key = "headerIdPrefix", .kind = K::Text, .ownFile = true,
        .place = P::OptionsDialog, .control = "eIdPredpona", .maxLength = 50,
        .defaultValue = "t1-",
        .toolTip = "Začátek každého id (za ním řádek a sloupec buňky), aby id zůstala jedinečná "
                   "i na stránce s více tabulkami. Mezery a uvozovky se vynechají.",
        .caption = "Předpona id:", .option = "id-prefix", .enabledBy = "headerIds",
        .help = "what every id starts with, so that ids stay unique on a page; blanks and "
                "quotes are left out; t1- unless set",
        .helpCzech = "čím začíná každé id, aby byla id na stránce jedinečná; mezery a "
                     "uvozovky se vynechají; t1-, není-li zadána",
        .textPath = T::NotRead,
        .access = textMember<&Settings::headerIdPrefix>()},
    SettingDescriptor{.key = "footerRows", .kind = K::Number, .ownFile = true,
        .place = P::OptionsDialog, .control = "eRadkuZapati", .maxLength = 5,
        .digitsOnly = true, .defaultValue = "0",
        .toolTip = "Kolik posledních řádků tabulky se zapíše do <tfoot> se stylem posledního "
                   "řádku (Řádek Pos.), například součty; 0 žádné zápatí.",
        .caption = "Řádků zápatí:", .option = "footer-rows",
        .help = "the last N rows in <tfoot>, in the last row's style; 0: none",
        .helpCzech = "posledních N řádků v <tfoot> se stylem posledního řádku; 0: žádné",
        .textPath = T::Streamed,
        .access = textMember<&Settings::footerRows>()},
    SettingDescriptor{.key = "groupBodies", .kind = K::Flag, .ownFile = true,
        .place = P::OptionsDialog, .control = "chbSkupinyTbody", .defaultValue = "0",
        .toolTip = "Každá skupina řádků těla (viz Skupina) dostane vlastní <tbody>; svislé "
                   "slučování končí na hranici skupiny. Jen se zapnutými <thead> a <tbody>.",
        .caption = "Skupiny řádků ve vlastních <tbody>", .option = "group-bodies",
        .help = "each group of body rows (the group size) in a <tbody> of its own, with "
                "<thead> and <tbody> on",
        .helpCzech = "každá skupina řádků těla (velikost skupiny) ve vlastním <tbody>, se "
                     "zapnutými <thead> a <tbody>",
        .textPath = T::Streamed,
        .access = flagMember<&Settings::groupBodies>()},
    SettingDescriptor{.key = "htmlPaste", .kind = K::Flag, .ownFile = true, .place = P::OptionsDialog,
        .control = "chbVkladatHtml", .defaultValue = "1",
        .toolTip = "„Vložit“ vezme tabulku z HTML, které schránka nabízí vedle textu (Calc, Excel, "
                   "Tabulky Google, prohlížeče): se sloučenými buňkami, se zalomeními v buňkách a s "
                   "pevnými mezerami. Když HTML tabulku nemá, nebo je volba vypnutá, vloží se "
                   "text.",
        .caption = "Vkládat tabulku z HTML",
        .textPath = T::NotRead,
        .access = flagMember<&Settings::htmlPaste>()},
    SettingDescriptor{.key = "keepCellMarkup", .kind = K::Flag, .ownFile = true,
        .place = P::OptionsDialog, .control = "chbZnackyZHtml", .defaultValue = "0",
        .toolTip = "Značky uvnitř buněk tabulky z HTML (<b>, <a href=...>) zůstanou v textu buněk, "
                   "jak jsou zapsány; jinak se vypustí a zůstane jen jejich text. Zalomení se "
                   "vždy nahradí textem „Zalomení v buňce“.",
        .caption = "Ponechat značky v buňkách z HTML", .option = "keep-markup",
        .help = "with --input html: keep the tags inside cells as they are written (off: "
                "drop them, keep their text)",
        .helpCzech = "s --input html: ponechat značky uvnitř buněk, jak jsou zapsané "
                     "(vypnuto: vypustit je, ponechat text)",
        .textPath = T::NotRead,
        .access = flagMember<&Settings::keepCellMarkup>()},
    SettingDescriptor{.key = "htmlAlignment", .kind = K::Flag, .ownFile = true,
        .place = P::OptionsDialog, .control = "chbZarovnaniZHtml", .defaultValue = "1",
        .toolTip = "Tabulka z HTML (Calc, Excel, Tabulky Google, prohlížeče) dá sloupci "
                   "zarovnání, které většina jeho buněk těla uvádí (align=\"right\", "
                   "text-align: center), například ceny vpravo.",
        .caption = "Převzít zarovnání z HTML", .option = "html-alignment",
        .help = "with --input html: give a column the alignment most of its body cells ask "
                "for (align, text-align)",
        .helpCzech = "s --input html: dát sloupci zarovnání, které uvádí většina jeho buněk "
                     "těla (align, text-align)",
        .textPath = T::NotRead,
        .access = flagMember<&Settings::htmlAlignment>()},
    SettingDescriptor{.key = "previewStyleSheet", .kind = K::Text, .ownFile = true,
        .place = P::OptionsDialog, .control = "eStylNahledu", .maxLength = 1000,
        .toolTip = "Cesta k souboru CSS (například stylu vašeho webu), který náhled v okně "
                   "použije po stylu stránky; změna souboru se v náhledu hned projeví. "
                   "Prázdné: žádný.",
        .caption = "Styl stránky pro náhled:",
        .textPath = T::NotRead,
        .access = textMember<&Settings::previewStyleSheet>()},
    SettingDescriptor{.key = "csvSeparator", .kind = K::Text, .ownFile = true,
        .place = P::OptionsDialog, .control = "eOddelovacCsv", .maxLength = 3,
        .toolTip = "Znak mezi buňkami souboru CSV. Prázdné: zjistí se z prvních řádků souboru "
                   "(; , nebo tabulátor). \\t znamená tabulátor.",
        .caption = "Oddělovač v CSV:", .option = "separator",
        .help = "with --input csv: the character between cells; \\t for a tab, \"\" to find "
                "it from the file",
        .helpCzech = "s --input csv: znak mezi buňkami; \\t pro tabulátor, \"\" pro zjištění "
                     "ze souboru",
        .textPath = T::NotRead,
        .access = textMember<&Settings::csvSeparator>()},
    SettingDescriptor{.key = "dataLabels", .kind = K::Flag, .ownFile = true,
        .place = P::OptionsDialog, .control = "chbPopiskyBunek", .defaultValue = "0",
        .toolTip = "Každá buňka těla a zápatí dostane data-label s textem záhlaví svého sloupce "
                   "(z více řádků záhlaví spojeným \" – \", i přes sloučené buňky), aby ji styl "
                   "na úzké obrazovce mobilu mohl ukázat jako řádek „popisek: hodnota“.",
        .caption = "Popisky buněk pro mobil", .option = "data-labels",
        .help = "data-label on each body and footer cell: its column's header texts, joined with \" – \", for a style sheet that shows a row on a phone as \"label: value\" lines",
        .helpCzech = "data-label u každé buňky těla a zápatí: texty záhlaví jejího sloupce spojené \" – \", aby styl ukázal řádek na mobilu jako řádky „popisek: hodnota“",
        .textPath = T::Streamed,
        .access = flagMember<&Settings::dataLabels>()},
    SettingDescriptor{.key = "englishNumbers", .kind = K::Choice, .ownFile = true,
        .place = P::OptionsDialog, .control = "rbCeskaCisla", .secondControl = "rbAnglickaCisla",
        .defaultValue = "0",
        .toolTip = "Jak sloupce zarovnané Č čtou a píší čísla: český formát 1 234,50 (desetinná "
                   "čárka, mezery mezi tisíci), nebo anglický 1,234.50 (desetinná tečka, čárky "
                   "mezi tisíci).",
        .caption = "Formát čísel:", .firstCaption = "český 1 234,50",
        .secondCaption = "anglický 1,234.50", .option = "number-format",
        // Written as the flag it once was, so that a file of an earlier
        // release reads the same and an earlier release reads this one's.
        .firstValue = "0", .secondValue = "1",
        .optionValues = "czech|english",
        .help = "how number columns read and write numbers: czech (1 234,50) or english (1,234.50); the earlier --english-numbers is english, --no-english-numbers czech",
        .helpCzech = "jak číselné sloupce čtou a píší čísla: czech (1 234,50) nebo english (1,234.50); dřívější --english-numbers je english, --no-english-numbers czech",
        .textPath = T::Streamed,
        .access = choiceMember<&Settings::englishNumbers>()},
    SettingDescriptor{.key = "narrowGroupSpace", .kind = K::Flag, .ownFile = true,
        .place = P::OptionsDialog, .control = "chbUzkaMezera", .defaultValue = "0",
        .toolTip = "V českém formátu čísel oddělí tisíce úzká pevná mezera (U+202F) místo "
                   "pevné mezery (U+00A0).",
        .caption = "Tisíce oddělit úzkou mezerou", .option = "narrow-group-space",
        .help = "Czech thousands grouped by U+202F, not U+00A0",
        .helpCzech = "tisíce v českém formátu oddělí U+202F, ne U+00A0",
        .textPath = T::Streamed,
        .access = flagMember<&Settings::narrowGroupSpace>()},
    SettingDescriptor{.key = "alignDecimalComma", .kind = K::Flag, .ownFile = true,
        .place = P::OptionsDialog, .control = "chbDesetinnaCarka", .defaultValue = "0",
        .toolTip = "Čísla ve sloupcích zarovnaných Č se doplní číslicovými mezerami (U+2007) na "
                   "nejdelší desetinnou část sloupce, takže desetinné čárky stojí pod sebou.",
        .caption = "Zarovnat na desetinnou čárku", .option = "align-decimal",
        .help = "fractions of number columns padded with figure spaces to the column's longest, so that the decimal signs line up (needs the whole table in memory)",
        .helpCzech = "desetinné části číselných sloupců doplněné číslicovými mezerami na nejdelší ve sloupci, aby desetinné čárky stály pod sebou (potřebuje celou tabulku v paměti)",
        .textPath = T::NeedsCells,
        .access = flagMember<&Settings::alignDecimalComma>()},
    SettingDescriptor{.key = "columnGroups", .kind = K::Flag, .ownFile = true,
        .place = P::OptionsDialog, .control = "chbColgroup", .defaultValue = "0",
        .toolTip = "Za titulek tabulky se zapíše <colgroup> s jedním <col> za každý sloupec, "
                   "s třídou (class) z Parametrů TD1 v tabulce Sloupce; sousední sloupce se "
                   "stejnou třídou spojí span. Sloupce pak lze stylovat bez tříd v buňkách.",
        .caption = "Zapisovat COLGROUP", .option = "column-groups",
        .help = "a <colgroup> with a <col> for each run of columns of the same class, the class from the column's Parametry TD1",
        .helpCzech = "<colgroup> s jedním <col> za každou řadu sloupců se stejnou třídou, třída z Parametrů TD1 sloupce",
        .textPath = T::Streamed,
        .access = flagMember<&Settings::columnGroups>()},
    SettingDescriptor{.key = "autoDirection", .kind = K::Flag, .ownFile = true,
        .place = P::OptionsDialog, .control = "chbSmerTextu", .defaultValue = "0",
        .toolTip = "Buňka, jejíž text začíná písmenem psaným zprava doleva (hebrejština, "
                   "arabština), dostane dir=\"auto\", aby ji prohlížeč ukázal správným směrem.",
        .caption = "Směr textu podle písma (dir=\"auto\")", .option = "auto-direction",
        .help = "dir=\"auto\" on cells whose text starts with a Hebrew or Arabic letter",
        .helpCzech = "dir=\"auto\" u buněk, jejichž text začíná hebrejským nebo arabským písmenem",
        .textPath = T::Streamed,
        .access = flagMember<&Settings::autoDirection>()},
    SettingDescriptor{.key = "fileEncoding", .kind = K::Choice, .ownFile = true, .place = P::FileMenu,
        .control = "mmSouKodovaniWin1250", .secondControl = "mmSouKodovaniUtf8",
        .defaultValue = "0", .firstValue = "windows-1250", .secondValue = "utf-8",
        .textPath = T::NotRead,
        .access = choiceMember<&Settings::fileEncoding>()},
    SettingDescriptor{.key = "markdownOutput", .kind = K::Flag, .ownFile = true,
        .control = "chbMarkdown", .defaultValue = "0",
        .toolTip = "„Konverze do TABLE“ zapíše tabulku Markdownu se svislítky, jak ji zná GitHub, "
                   "zarovnanou podle zarovnání sloupců, se znaky | a konci řádků v buňkách "
                   "zapsanými tak, aby zůstaly v buňce. Tabulka se sloučenými buňkami se zapíše "
                   "jako HTML.",
        .textPath = T::NotRead, .access = flagMember<&Settings::markdownOutput>()},
};
// clang-format on

// The keys the code names stand in the table's order, each at its row.
constexpr std::string_view kKeyNames[] = {
#define KALUPA_SETTING_KEY_NAME(name) #name,
    KALUPA_SETTING_KEYS(KALUPA_SETTING_KEY_NAME)
#undef KALUPA_SETTING_KEY_NAME
};
// Compares the names made from KALUPA_SETTING_KEYS with the key of each row, position by position,
// while compiling. Both the enumerators and kKeyNames come from the same macro, so a match here
// proves that the number of a SettingKey is the index of its row. It also proves that keys are
// unique, because an enumeration can't hold the same name twice. Nothing else in a row is
// compared: kind against access, option names and control names remain the care of whoever edits
// the table.
constexpr bool keysMatchTheRows() {
    // Comes before the loop because the loop counts by the table alone. If the list had one name
    // more than the table, each compared pair could still match, and the last SettingKey would
    // index past the end of kSettings. If it had one fewer, the loop would read past kKeyNames.
    if (std::size(kKeyNames) != kSettings.size()) {
        return false;
    }
    // The index stands for a SettingKey's number: 0 is windowTop, 1 is windowLeft, and 4 is rows,
    // after the four bounds.
    for (std::size_t i = 0; i < kSettings.size(); ++i) {
        // Both sides are compared by their characters and with letter case, so "headerIds" and
        // "headerIDs" differ. Two rows that changed places fail at the first of them, even though
        // the set of keys is still complete.
        if (kSettings[i].key != kKeyNames[i]) {
            return false;
        }
    }
    // Reached only when the sizes agree and each position has the same name on both sides, which
    // is what Setting() relies on to index without a search.
    return true;
}
// Has to follow both arrays, since it evaluates them. To add a setting, put its name in
// setting_keys.h and its row at the same position here, with an accessor that suits its kind;
// doing just one of the two stops the build at this line. A renamed key also has to be changed by
// hand where enabledBy names it, as the rows of cellBreak and headerIdPrefix do, because those
// texts are not compared.
static_assert(keysMatchTheRows(), "setting_keys.h names every row of the table, in its order");

}  // namespace

// Gives the whole table to code that handles settings alike, without naming them. Rows come in
// SettingKey order. Those with a numbered line in the parameter file come first, by rising line:
// the number grows by one from row to row and by two after a Choice, so filler at 38 is followed
// by fillerText at 40. The two memos follow with kAfterColumnRows, and then the rows marked
// ownFile, which have no paramLine. A new row for the own settings file therefore belongs at the
// end.
std::span<const SettingDescriptor> SettingsTable() {
    // The span only points at the array, which is a constant of the whole program, so callers may
    // keep it, or pointers to its rows, for as long as they like. They can't change a row through
    // it.
    return kSettings;
}

// Finds a row from a key that arrives as text, where no SettingKey is at hand. Code that knows its
// setting while compiling should use Setting(), which needs no search and no test for null.
const SettingDescriptor* SettingWithKey(std::string_view key) {
    // Walks the rows by reference: the address returned below has to be that of the table's row,
    // and a copy in the loop would be gone after the return.
    for (const SettingDescriptor& s : kSettings) {
        // The match is exact, letter case included: "rows" finds its row and "Rows" finds none. At
        // most one row can match, as the compile-time check rules out a repeated key. An empty key
        // needs no test of its own here, because no setting has an empty name.
        if (s.key == key) {
            return &s;
        }
    }
    // An unknown key is an ordinary answer and not an error, so the caller decides what to do with
    // it and has to test for null before using the row.
    return nullptr;
}

// Leads from a control of the window, a menu or the options dialog to its setting. A Choice has a
// control for each of its two options and both lead to the same row, so the result does not tell
// which one was asked for; a caller that needs the option compares the name with control and
// secondControl itself.
const SettingDescriptor* SettingWithControl(std::string_view control) {
    // Stops at the first row that matches. The compile-time check looks at keys only, so a control
    // name given to two settings would always lead to the earlier one; a new row needs names that
    // no other row uses.
    for (const SettingDescriptor& s : kSettings) {
        // The test for an empty name is needed because many rows leave a name out: the window's
        // bounds have no control, and rows other than choices have no secondControl. Without it,
        // asking for an unnamed control would match such a row by its missing name. With it,
        // "rbMezery" finds indentUnit through secondControl, just as "rbTab" does through control.
        if (!control.empty() && (s.control == control || s.secondControl == control)) {
            return &s;
        }
    }
    // Also the answer for an empty name. A control that belongs to no setting ends here, so
    // callers can pass the name of whatever control they have and take null as "not a setting".
    return nullptr;
}

// Leads from a command-line option to its setting. Option names are not the keys in another
// spelling: "separator" belongs to csvSeparator, "tag-case" to upperCaseTags and "escape" to
// escapeMarkup, so one can't be worked out from the other and this search is needed.
const SettingDescriptor* SettingWithOption(std::string_view option) {
    // The first match wins here as well, and no check guards against an option name used twice, so
    // a new row's name has to differ from those already in the table.
    for (const SettingDescriptor& s : kSettings) {
        // The table holds names without the leading dashes that the help texts show, so the caller
        // removes them: "indent" matches and "--indent" does not. The empty name is turned away
        // because several rows, such as rows, columns and htmlPaste, have no option and must not
        // be found by it.
        if (!option.empty() && s.option == option) {
            return &s;
        }
    }
    // Other spellings that a command line may accept end here too. "no-indent" is not in the
    // table, and neither is the earlier "english-numbers", whose setting now has the option
    // "number-format"; whoever accepts such forms has to translate them before or after this
    // search.
    return nullptr;
}

// The direct way to a row for code that names its setting. It returns a reference and not a
// pointer, as a SettingKey that is one of the enumerators has a row in every build that compiles.
// The reference stays valid for the whole run of the program.
const SettingDescriptor& Setting(SettingKey key) {
    // Works because enumerators count from 0 in the order of the rows: SettingKey::rows is 4, and
    // kSettings[4] has the key "rows". The index is not checked, so a SettingKey must come from
    // its enumerators and not from a cast of some number.
    return kSettings[static_cast<std::size_t>(key)];
}

// Writes each row's default into the document, in table order, so running it twice gives the same
// result as running it once. It covers every row, including the window's bounds and the table's
// sizes: rows and columns go back to "1". For a document in use, ApplyDefaultParameters is the
// function that leaves those alone and goes through the document's operations. The accessors reach
// into the settings, cells, columns and bounds, so all four have to be constructed before this is
// called.
void ApplyDefaults(Document& document) {
    // Straight through the accessors: a default is nothing the own settings
    // file keeps, and nobody is told of it.
    for (const SettingDescriptor& s : kSettings) {
        // Which of its functions may be called depends on the row, since each accessor maker fills
        // just one pair. The switch below is what keeps the call to the pair that exists.
        const SettingAccess& a = s.access;
        // Has no default label, so that a compiler which warns of unhandled enumerators points
        // here when SettingKind gains a new one. Without a case for it, rows of the new kind would
        // silently keep their old values.
        switch (s.kind) {
            // Three kinds share one branch because their accessors all take text. The differences
            // between them matter elsewhere: here a Number is handed over as the digits the table
            // holds, and a bound's setter turns them into an int by itself.
            case SettingKind::Text:
            case SettingKind::Number:
            case SettingKind::Memo:
                // Makes a string of its own from the table's constant, which setText takes by
                // value and can move into place. A row that states no defaultValue is set as well,
                // so a text the document held before does not survive. Examples are "<BR>" for
                // fillerText, "<br>" for cellBreak and "t1-" for headerIdPrefix.
                a.setText(document, std::string(s.defaultValue));
                break;
            case SettingKind::Flag:
                // Only the exact text "1" switches a flag on; any other text, "true" among them,
                // switches it off. Flags are assigned in both cases, so one that was on and has
                // the default "0" is cleared.
                a.setFlag(document, s.defaultValue == "1");
                break;
            // A choice needs its own branch although its default looks like a flag's, because
            // choiceMember fills setChoice and not setFlag. That holds for englishNumbers too,
            // whose member is a bool but whose row is a Choice.
            case SettingKind::Choice:
                // "1" selects the second option and any other text the first, so a default can't
                // be Neither, which would be 2. The default is written as an option's number and
                // not as the word a file uses for it: for fileEncoding, "1" would select the
                // second option, while "utf-8", its secondValue, would select the first.
                a.setChoice(document, s.defaultValue == "1" ? 1 : 0);
                break;
        }
    }
}

}  // namespace kalupa
