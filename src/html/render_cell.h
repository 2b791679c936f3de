#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cells/cell_grid.h"
#include "document/settings.h"
#include "html/number_cell.h"

namespace kalupa {

// What a cell's tag carries besides the attributes of its style: written
// after them in this order.
struct CellMarkup {
    int colSpan = 0;             // 0 or 1: no colspan
    int rowSpan = 1;             // 1: no rowspan
    std::string_view scope{};    // "col", "row", ...; empty for none
    std::string_view further{};  // attributes already written out (id, headers)
};

// What a run knows of each data column besides the settings, worked out from
// the table before its rows are written. Both are indexed by data column from
// 1; a column beyond them has neither.
struct ColumnCells {
    // The data-label attribute (with its leading blank) of the column's body
    // and footer cells; "" for none.
    std::vector<std::string> dataLabels;
    // A number column's longest fraction, to which its fractions are padded;
    // -1 (or no entry) pads nothing.
    std::vector<int> fractionWidths;
};

// Renders single cells for one run of the generator. The settings are resolved
// once per run: by row kind and alignment from the settings, and per data
// column where the column table overrides them.
// Adds the alignment to a cell's opening tag "<td attributes" as an inline
// text-align: into the tag's own style attribute when it has one, else as a
// style attribute of its own (left, center or right; a number is right).
void AddInlineAlignment(Align align, std::string& openTag);

// The longest text AddInlineAlignment adds.
inline constexpr std::size_t kInlineAlignmentBytes = 27;  // ' style="text-align:center"'

class CellRenderer {
public:
    // `columnAlignment`, `settings`, `columnTable` and the texts of the frame
    // must outlive the renderer. Every cell's markup is framed by `linePrefix`
    // and `lineSuffix` (the generator's indent and line break when each cell
    // stands on a line of its own), so that a plain cell is written in three
    // copies; a huge indent is written on its own instead of into every style.
    // `columnCells`, when given, must outlive the renderer too.
    CellRenderer(const Settings& settings, std::string_view columnAlignment,
                 const CellGrid& columnTable, std::string_view linePrefix = {},
                 std::string_view lineSuffix = {}, const ColumnCells* columnCells = nullptr,
                 bool inlineAlignment = false);

    // Appends the markup of the cell in data row `row`, data column `col` of
    // `grid`, between the frame: opening tag with attributes, content, closing
    // tag. `span` is the cell's colspan, 0 for none. Throws EConvertError when
    // valignMaxLength is read and is no whole number.
    void RenderCell(const CellGrid& grid, int row, int col, RowKind kind, int span,
                    std::string& out);
    // The same for a cell of data column `col` whose text (merge marker
    // included) is `cell`, with a rowspan, a scope and further attributes;
    // also for a renderer that reads the cells straight from the table's text.
    void RenderText(std::string_view cell, int col, RowKind kind, const CellMarkup& markup,
                    std::string& out);

    // An empty "<td></td>" with the spans of `markup`, between the frame: no
    // attributes of a style and no filler, for the corner above the row
    // headers that heads nothing.
    void RenderEmptyDataCell(const CellMarkup& markup, std::string& out);

    // The ready-made texts of the cells of data column `col` in rows of kind
    // `kind` when their markup depends on nothing but their text: `open`,
    // the text (escaped when EscapeContent was called), `close`; an empty
    // text with fillEmptyCells on is `filler` as a whole. None when such a
    // cell needs RenderText (letter case, a valign restriction, a huge indent,
    // a number column's body cells). A cell that starts right to left with
    // autoDirection on needs RenderText too: the caller looks at its text.
    struct PlainCell {
        std::string_view open;
        std::string_view close;
        std::string_view filler;
        // The letter case the cell's text takes (the texts above have it
        // already), or none.
        void (*convertCase)(char* text, std::size_t size) = nullptr;
        // Where the ">" of `open` (and of `filler`) stands: a cell with
        // further attributes (CellMarkup) has them put in before it.
        std::size_t tagEnd = 0;
    };
    std::optional<PlainCell> plainCell(RowKind kind, int col) const;

    // The data-label attribute of data column `col`'s body cells, "" for
    // none: what a row header written as a header cell carries besides.
    std::string_view dataLabel(int col) const;

    // From now on & < > in cell texts are written as entities (a numeric
    // character reference stays as it is), and each line feed as
    // `lineBreak`, after the escaping.
    void EscapeContent(std::string_view lineBreak);
    // From now on each line feed in cell texts is written as `lineBreak`: for
    // cells read with the line feeds that escaping takes, written unescaped.
    void BreakLines(std::string_view lineBreak);

    // Whether rendering found valignMaxLength empty and wrote "1" into it.
    bool valignMaxLengthWrittenBack() const { return valignMaxLengthWrittenBack_; }

private:
    struct Style {
        std::string openTag;   // "<td" plus " " and the attribute text, if any
        std::string closeTag;  // "</td>"
        std::string before;
        std::string after;
        bool convert = false;
        bool upper = true;
        bool valignCandidate = false;  // a td cell while valign="top" is on
        // The whole frame-to-content and content-to-frame texts for a cell
        // whose markup depends on nothing but its text: no valign
        // restriction, no span. `plain` says whether they apply. The letter
        // case maps byte by byte, so the texts before and after the content
        // are converted once here and the text of each cell by convertCase.
        bool plain = false;
        void (*convertCase)(char* text, std::size_t size) = nullptr;
        std::string plainOpen;        // prefix, open tag, valign, ">", text before
        std::size_t plainTagEnd = 0;  // where the ">" of plainOpen stands
        std::string plainClose;       // text after, close tag, suffix
        std::string plainFiller;      // the whole framed cell of an empty text
    };
    using KindStyles = std::array<Style, 4>;

    Style makeStyle(RowKind kind, Align align, int dataColumn) const;
    void renderGeneral(const Style& style, std::string_view text, const CellMarkup& markup,
                       std::string& out);
    // A cell with attributes besides its style's: plain texts or general.
    void renderMarked(const Style& style, std::string_view text, const CellMarkup& markup,
                      std::string& out);
    static void appendAttributes(const CellMarkup& markup, std::string& out);
    // Appends a cell's text, escaped when EscapeContent was called, its line
    // feeds broken when EscapeContent or BreakLines was.
    void appendText(std::string_view text, std::string& out) const;
    // The same, in the style's letter case.
    void appendConverted(const Style& style, std::string_view text, std::string& out) const;
    const Style& styleFor(RowKind kind, int col) const;
    bool isNumberColumn(int col) const;
    int fractionWidth(int col) const;
    const Style& lookUpStyle(RowKind kind, int col) const;
    bool qualifiesForValign(std::string_view content);

    const Settings& s_;
    std::string_view columnAlignment_;
    const CellGrid& columnTable_;
    std::string filler_;
    std::string_view linePrefix_;
    std::string_view lineSuffix_;
    std::array<KindStyles, 3> byAlign_;                // [IndexOf(align)][kind]
    std::vector<std::optional<KindStyles>> byColumn_;  // [data column], overrides only
    // Where each data column's styles are, looked up once: the index of its
    // alignment in byAlign_, or kOwnStyles for byColumn_.
    static constexpr std::uint8_t kOwnStyles = 3;
    std::vector<std::uint8_t> styleOf_;
    const ColumnCells* columnCells_ = nullptr;
    NumberFormat numberFormat_;
    std::string number_;   // scratch for a number cell's text
    std::string further_;  // scratch for the attributes with dir="auto"
    std::string content_;  // scratch for one cell's content
    bool restricted_ = false;
    bool escape_ = false;
    bool inlineAlignment_ = false;
    bool breakLines_ = false;
    std::string lineBreak_;
    std::optional<int> vAlignMax_;
    bool valignMaxLengthWrittenBack_ = false;
};

}  // namespace kalupa
