/*
 * Writes table cells as HTML, doing as much of the work as it can once in the constructor. That
 * prepares a Style for each row kind and alignment, and more for columns with overrides or data
 * labels. RenderText then takes off the merge marker, formats numbers and picks a path: the
 * ready-made texts as they are, the same texts cut open for extra attributes, or renderGeneral,
 * which builds the cell piece by piece. EscapeContent or BreakLines must be called before the
 * cells they are meant for. The strings number_, further_ and content_ are reused from cell to
 * cell, so one renderer can't render two cells at the same time.
 */
#include "html/render_cell.h"

#include "document/column_table.h"
#include "html/escape_markup.h"
#include "html/merge.h"
#include "html/text_direction.h"
#include "platform/ascii.h"
#include "platform/letter_case.h"
#include "platform/str_to_int.h"
#include "platform/text_lines.h"

namespace kalupa {
namespace {

constexpr std::string_view kValignTop = " valign=\"top\"";

// Indents up to this size are copied into the ready-made texts of each style;
// a larger one would be copied a dozen times for nothing.
constexpr std::size_t kCopiedPrefixMax = 4096;

// The value serves as an array index, so the kinds must keep the order of settings[4] in
// makeStyle: header, style 1, style 2, last row.
int kindIndex(RowKind kind) {
    return static_cast<int>(kind);
}

// "<BR>" in any letter case.
bool containsBreak(std::string_view content) {
    for (std::size_t i = content.find('<'); i != std::string_view::npos;
         i = content.find('<', i + 1)) {
        if (StartsWithIgnoringAsciiCase(content.substr(i), "<br>")) {
            return true;
        }
    }
    return false;
}

}  // namespace

void AddInlineAlignment(Align align, std::string& openTag) {
    static constexpr std::array<std::string_view, 3> kDeclarations = {
        "text-align:left", "text-align:center", "text-align:right"};
    // IndexOf has to give 0, 1 or 2 in the order of the declarations above.
    const std::string_view declaration = kDeclarations[static_cast<std::size_t>(IndexOf(align))];
    // A style of the user's own keeps its place and gains the declaration
    // first: a second style attribute would be dropped by every reader.
    std::string lower = openTag;
    // The copy keeps its length, so a position found in it is valid in openTag, whose own letter
    // case stays untouched.
    AnsiLowerCaseInPlace(lower.data(), lower.size());
    for (const char quote : {'"', '\''}) {
        const std::string opening = std::string(" style=") + quote;
        const std::size_t at = lower.find(opening);
        if (at != std::string::npos) {
            // `<td style="color:red"` becomes `<td style="text-align:right;color:red"`. Standing
            // first, the declaration gives way to a text-align in the user's own style, as the
            // later one wins in CSS.
            openTag.insert(at + opening.size(), std::string(declaration) + ';');
            return;
        }
    }
    openTag += " style=\"";
    openTag += declaration;
    openTag += '"';
}

CellRenderer::CellRenderer(const Settings& settings, std::string_view columnAlignment,
                           const CellGrid& columnTable, std::string_view linePrefix,
                           std::string_view lineSuffix, const ColumnCells* columnCells,
                           bool inlineAlignment)
    : s_(settings),
      columnAlignment_(columnAlignment),
      columnTable_(columnTable),
      linePrefix_(linePrefix),
      lineSuffix_(lineSuffix),
      columnCells_(columnCells),
      numberFormat_{.english = settings.englishNumbers, .narrowGroups = settings.narrowGroupSpace},
      inlineAlignment_(inlineAlignment) {
    filler_ = (s_.filler == Filler::Nbsp) ? std::string("&nbsp;") : s_.fillerText;
    // When this is set, the valign attribute depends on each cell's content, so body cells that
    // may get it can't use ready-made texts.
    restricted_ = s_.valignWithoutBreak || s_.valignShort;
    for (const Align align : {Align::Left, Align::Centre, Align::Right}) {
        for (int kind = 0; kind < 4; ++kind) {
            // Data column 0 means no particular column: makeStyle then reads no overrides and adds
            // no data label.
            byAlign_[static_cast<std::size_t>(IndexOf(align))][static_cast<std::size_t>(kind)] =
                makeStyle(static_cast<RowKind>(kind), align, 0);
        }
    }
    // Only rows of the column table that hold an override, and columns with a
    // data label, need styles of their own; every other column takes the
    // settings of its alignment.
    const std::size_t labels = columnCells_ != nullptr ? columnCells_->dataLabels.size() : 0;
    // Row b of the column table and slot b of the data labels both belong to data column b. The
    // longer of the two sets the range, and slot 0 is never filled.
    const int rows = std::max(columnTable_.writtenRowCount(), static_cast<int>(labels));
    byColumn_.resize(static_cast<std::size_t>(std::max(rows, 1)));
    for (int b = 1; b < rows; ++b) {
        bool overrides = static_cast<std::size_t>(b) < labels &&
                         !columnCells_->dataLabels[static_cast<std::size_t>(b)].empty();
        // The scan relies on the override columns being numbered without a gap from kColTH to
        // kColCaseDirection. One outside that range would not give the column a style of its own.
        for (int c = kColTH; c <= kColCaseDirection && !overrides; ++c) {
            overrides = !columnTable_.cell(c, b).empty();
        }
        if (!overrides) {
            continue;
        }
        const char code = static_cast<std::size_t>(b) <= columnAlignment_.size()
                              ? columnAlignment_[static_cast<std::size_t>(b - 1)]
                              : 'L';
        KindStyles styles;
        for (int kind = 0; kind < 4; ++kind) {
            styles[static_cast<std::size_t>(kind)] =
                makeStyle(static_cast<RowKind>(kind), AlignOf(code), b);
        }
        byColumn_[static_cast<std::size_t>(b)] = std::move(styles);
    }
    // The styles of the columns with a code or an override of their own;
    // every later column takes the first alignment's.
    constexpr std::size_t kLookedUpColumns = std::size_t{1} << 16;
    // The 1 makes the last column number a valid index: 5 alignment codes and 3 rows in byColumn_
    // give 6 entries, 0 to 5. Columns past the table go through lookUpStyle, which finds the style
    // by the same rules.
    const std::size_t columns =
        std::min(std::max(columnAlignment_.size(), byColumn_.size()) + 1, kLookedUpColumns);
    styleOf_.resize(columns);
    for (std::size_t col = 1; col < columns; ++col) {
        if (col < byColumn_.size() && byColumn_[col]) {
            styleOf_[col] = kOwnStyles;
        } else {
            const char code = col <= columnAlignment_.size() ? columnAlignment_[col - 1] : 'L';
            // Stores an alignment index, so kOwnStyles must be a value that IndexOf never gives.
            styleOf_[col] = static_cast<std::uint8_t>(IndexOf(AlignOf(code)));
        }
    }
}

// Builds the opening and closing tag first, then, for a plain style, joins them with the line
// prefix and suffix, the texts around the cell and the filler. Later steps use what earlier ones
// set, so their order matters.
CellRenderer::Style CellRenderer::makeStyle(RowKind kind, Align align, int dataColumn) const {
    struct KindSettings {
        const char* tag;
        int attributeColumn;  // of the column table
        bool convert;
        CaseDirection direction;
    };
    const KindSettings settings[4] = {
        {"th", kColTH, s_.convertHeaderCase, s_.headerCaseDirection},
        {"td", kColTD1, s_.convertStyle1Case, s_.style1CaseDirection},
        {"td", kColTD2, s_.convertStyle2Case, s_.style2CaseDirection},
        {"td", kColLastRow, s_.convertLastRowCase, s_.lastRowCaseDirection},
    };
    const KindSettings& k = settings[kindIndex(kind)];
    auto override = [&](int column, std::string_view fallback) {
        return dataColumn > 0 ? ColumnOverride(columnTable_, column, dataColumn, fallback)
                              : fallback;
    };

    Style style;
    std::string tag = k.tag;
    if (s_.upperCaseTags) {
        AnsiUpperCaseInPlace(tag.data(), tag.size());
    }
    const std::string_view attributes = override(k.attributeColumn, s_.cellAttributes(kind, align));
    style.openTag = "<" + tag;
    if (!attributes.empty()) {
        style.openTag += ' ';
        style.openTag += attributes;
    }
    if (inlineAlignment_) {
        AddInlineAlignment(align, style.openTag);
    }
    if (kind != RowKind::Header && columnCells_ != nullptr && dataColumn > 0 &&
        static_cast<std::size_t>(dataColumn) < columnCells_->dataLabels.size()) {
        style.openTag += columnCells_->dataLabels[static_cast<std::size_t>(dataColumn)];
    }
    style.closeTag = "</" + tag + ">";
    style.convert = k.convert;
    style.upper = k.direction == CaseDirection::Upper;
    // Header and last rows get no texts before and after, and their case direction can't be
    // overridden by column.
    if (kind == RowKind::Style1 || kind == RowKind::Style2) {
        style.before = override(kColTextBefore, s_.textBefore(kind, align));
        style.after = override(kColTextAfter, s_.textAfter(kind, align));
        // The column table can turn the direction, never the conversion itself.
        const std::string_view token = override(kColCaseDirection, style.upper ? "V" : "M");
        // Any token other than "V" means lower case.
        style.upper = token == "V";
    }
    style.valignCandidate = s_.valignTop && kind != RowKind::Header;
    // A style is plain when nothing in its tag depends on the cell's text and the line prefix is
    // short enough to copy. Otherwise the plain texts stay unset and renderGeneral has to be used.
    style.plain = !(style.valignCandidate && restricted_) && linePrefix_.size() <= kCopiedPrefixMax;
    if (style.plain) {
        std::string before = style.before;
        std::string after = style.after;
        if (style.convert) {
            style.convertCase = style.upper ? AnsiUpperCaseInPlace : AnsiLowerCaseInPlace;
            // These texts are the same in every cell, so they are converted once here; the cell's
            // own text is converted in appendConverted. The tag and its attributes keep their
            // case.
            style.convertCase(before.data(), before.size());
            style.convertCase(after.data(), after.size());
        }
        style.plainOpen = std::string(linePrefix_) + style.openTag;
        if (style.valignCandidate) {
            style.plainOpen += kValignTop;
        }
        // Marks where the ">" goes, which is where renderMarked puts further attributes. With no
        // prefix and no cell attributes, `<td valign="top"` gives 16.
        style.plainTagEnd = style.plainOpen.size();
        style.plainOpen += '>';
        // The filler is written as it stands, never converted.
        style.plainFiller = style.plainOpen + filler_ + style.closeTag + std::string(lineSuffix_);
        // Added only after plainFiller was copied from plainOpen, so a filled empty cell doesn't
        // get the text before. renderGeneral leaves it out too.
        style.plainOpen += before;
        style.plainClose = after + style.closeTag + std::string(lineSuffix_);
    }
    return style;
}

void CellRenderer::EscapeContent(std::string_view lineBreak) {
    escape_ = true;
    lineBreak_ = lineBreak;
}

// Shares lineBreak_ with EscapeContent, so the later call sets the break text for both. If both
// were called, appendText escapes.
void CellRenderer::BreakLines(std::string_view lineBreak) {
    breakLines_ = true;
    lineBreak_ = lineBreak;
}

void CellRenderer::appendText(std::string_view text, std::string& out) const {
    if (escape_) {
        AppendEscapedMarkup(text, lineBreak_, out);
    } else if (breakLines_) {
        AppendWithLineBreaks(text, lineBreak_, out);
    } else {
        out += text;
    }
}

void CellRenderer::appendConverted(const Style& style, std::string_view text,
                                   std::string& out) const {
    // Only what is appended from here on is converted; out already holds the tag and earlier
    // cells, which must keep their case.
    const std::size_t from = out.size();
    appendText(text, out);
    if (style.convertCase != nullptr) {
        style.convertCase(out.data() + from, out.size() - from);
    }
}

// The quick way for columns within styleOf_. Column 0 and columns past its end take the slower
// lookUpStyle.
const CellRenderer::Style& CellRenderer::styleFor(RowKind kind, int col) const {
    if (col >= 1 && static_cast<std::size_t>(col) < styleOf_.size()) {
        const std::uint8_t where = styleOf_[static_cast<std::size_t>(col)];
        const auto k = static_cast<std::size_t>(kindIndex(kind));
        return where == kOwnStyles ? (*byColumn_[static_cast<std::size_t>(col)])[k]
                                   : byAlign_[where][k];
    }
    return lookUpStyle(kind, col);
}

// Looks for the column's own style first, then for that of its alignment code, and takes left
// alignment where the code text has ended. A negative col turns into a huge index and fails the
// range test.
const CellRenderer::Style& CellRenderer::lookUpStyle(RowKind kind, int col) const {
    const auto kind_ = static_cast<std::size_t>(kindIndex(kind));
    if (static_cast<std::size_t>(col) < byColumn_.size()) {
        const std::optional<KindStyles>& own = byColumn_[static_cast<std::size_t>(col)];
        if (own) {
            return (*own)[kind_];
        }
    }
    const char code = col >= 1 && static_cast<std::size_t>(col) <= columnAlignment_.size()
                          ? columnAlignment_[static_cast<std::size_t>(col - 1)]
                          : 'L';
    return byAlign_[static_cast<std::size_t>(IndexOf(AlignOf(code)))][kind_];
}

// Passing either test is enough. The content is the finished one, with the texts before and after
// and any escaping, so an "&amp;" counts as five characters.
bool CellRenderer::qualifiesForValign(std::string_view content) {
    const bool byBreak = s_.valignWithoutBreak && !containsBreak(content);
    // Read on every qualifying test, as the field may be empty only the first
    // time: then it becomes "1".
    if (!vAlignMax_) {
        if (s_.valignMaxLength.empty()) {
            valignMaxLengthWrittenBack_ = true;
            vAlignMax_ = 1;
        } else if (s_.valignShort) {
            // The number is read once and kept for the cells that follow.
            vAlignMax_ = StrToInt(s_.valignMaxLength);
        }
    }
    // The limit itself is excluded: with 10, a content of 9 bytes passes and one of 10 doesn't.
    // With the 1 that stands for an empty field, only an empty content passes.
    const bool byLength =
        s_.valignShort && vAlignMax_ && static_cast<long long>(content.size()) < *vAlignMax_;
    return byBreak || byLength;
}

void CellRenderer::RenderCell(const CellGrid& grid, int row, int col, RowKind kind, int span,
                              std::string& out) {
    RenderText(grid.cell(col, row), col, kind, CellMarkup{.colSpan = span}, out);
}

std::string_view CellRenderer::dataLabel(int col) const {
    if (columnCells_ == nullptr || col < 1 ||
        static_cast<std::size_t>(col) >= columnCells_->dataLabels.size()) {
        return {};
    }
    return columnCells_->dataLabels[static_cast<std::size_t>(col)];
}

bool CellRenderer::isNumberColumn(int col) const {
    return col >= 1 && static_cast<std::size_t>(col) <= columnAlignment_.size() &&
           IsNumberCode(columnAlignment_[static_cast<std::size_t>(col - 1)]);
}

// With -1 for an unknown column, AppendNumber adds no padding at all.
int CellRenderer::fractionWidth(int col) const {
    if (columnCells_ == nullptr || col < 1 ||
        static_cast<std::size_t>(col) >= columnCells_->fractionWidths.size()) {
        return -1;
    }
    return columnCells_->fractionWidths[static_cast<std::size_t>(col)];
}

// Gives the ready-made pieces to a caller that writes cells itself. Number columns are refused
// outside header rows, as their text has to pass through ReadNumber. Taking off the merge marker
// and adding the dir attribute are steps of RenderText and aren't part of the pieces.
std::optional<CellRenderer::PlainCell> CellRenderer::plainCell(RowKind kind, int col) const {
    const Style& style = styleFor(kind, col);
    if (!style.plain || (kind != RowKind::Header && isNumberColumn(col))) {
        return std::nullopt;
    }
    return PlainCell{style.plainOpen, style.plainClose, style.plainFiller, style.convertCase,
                     style.plainTagEnd};
}

void CellRenderer::RenderText(std::string_view cell, int col, RowKind kind,
                              const CellMarkup& markup, std::string& out) {
    const Style& style = styleFor(kind, col);
    std::string_view text = cell;
    if (s_.mergeCells && !text.empty() && text.back() == kMergeMarker) {
        text.remove_suffix(1);  // as StripMergeMarker, without a call for every cell
    }
    // A body cell of a number column that reads as a number is written in the
    // number format; any other text stays as it is.
    if (kind != RowKind::Header && isNumberColumn(col)) {
        // From here text may point into number_, which must not change until the cell is written.
        // In the Czech format with a fraction width of 2, "1234,5" becomes 1, a no-break space,
        // 234,5 and one figure space.
        if (const std::optional<NumberText> number = ReadNumber(text, numberFormat_)) {
            number_.clear();
            AppendNumber(*number, numberFormat_, fractionWidth(col), number_);
            text = number_;
        }
    }
    if (s_.autoDirection && MayStartRightToLeft(text)) {
        // Built in a member because directed.further only views it, and the text has to live until
        // renderMarked is done.
        further_ = markup.further;
        further_ += " dir=\"auto\"";
        CellMarkup directed = markup;
        directed.further = further_;
        renderMarked(style, text, directed, out);
        return;
    }
    if (style.plain && markup.colSpan == 0 && markup.rowSpan <= 1 && markup.scope.empty() &&
        markup.further.empty()) {
        // The marker is already gone here, so with merging on a cell of just "~" is filled like an
        // empty one.
        if (text.empty() && s_.fillEmptyCells) {
            out += style.plainFiller;
        } else {
            out += style.plainOpen;
            appendConverted(style, text, out);
            out += style.plainClose;
        }
        return;
    }
    renderMarked(style, text, markup, out);
}

void CellRenderer::renderMarked(const Style& style, std::string_view text, const CellMarkup& markup,
                                std::string& out) {
    if (style.plain) {
        // The ready-made texts with the attributes put in before the ">".
        const std::string_view open = style.plainOpen;
        out += open.substr(0, style.plainTagEnd);
        appendAttributes(markup, out);
        if (text.empty() && s_.fillEmptyCells) {
            // plainFiller starts with the same bytes as plainOpen up to the ">", so one offset
            // cuts both.
            out += std::string_view(style.plainFiller).substr(style.plainTagEnd);
        } else {
            out += open.substr(style.plainTagEnd);
            appendConverted(style, text, out);
            out += style.plainClose;
        }
        return;
    }
    renderGeneral(style, text, markup, out);
}

void CellRenderer::appendAttributes(const CellMarkup& markup, std::string& out) {
    // A span of one column is no span.
    if (markup.colSpan >= 2) {
        out += " colspan=\"";
        out += IntToStr(markup.colSpan);
        out += '"';
    }
    if (markup.rowSpan > 1) {
        out += " rowspan=\"";
        out += IntToStr(markup.rowSpan);
        out += '"';
    }
    if (!markup.scope.empty()) {
        out += " scope=\"";
        out += markup.scope;
        out += '"';
    }
    // Written as it stands, so it must bring its own leading blank, as the dir attribute does in
    // RenderText.
    out += markup.further;
}

// Uses no Style: the cell gets neither the column's attributes nor a filler, even when empty cells
// are filled.
void CellRenderer::RenderEmptyDataCell(const CellMarkup& markup, std::string& out) {
    const bool upper = s_.upperCaseTags;
    out += linePrefix_;
    out += upper ? "<TD" : "<td";
    appendAttributes(markup, out);
    out += upper ? "></TD>" : "></td>";
    out += lineSuffix_;
}

void CellRenderer::renderGeneral(const Style& style, std::string_view text,
                                 const CellMarkup& markup, std::string& out) {
    // Clearing keeps the buffer's memory, which spares an allocation for most cells.
    content_.clear();
    if (text.empty() && s_.fillEmptyCells) {
        content_ = filler_;
    } else {
        // The letter case converts the entities' names too; HTML knows
        // "&AMP;", "&LT;" and "&GT;" as well.
        content_ += style.before;
        appendText(text, content_);
        content_ += style.after;
        // Converts the texts before and after along with the cell, which matches what the plain
        // styles do in two steps. The filler is in the other branch and keeps its case.
        if (style.convert) {
            (style.upper ? AnsiUpperCaseInPlace : AnsiLowerCaseInPlace)(content_.data(),
                                                                        content_.size());
        }
    }

    // Decided before anything is written: reading valignMaxLength may stop the run.
    const bool valign = style.valignCandidate && (!restricted_ || qualifiesForValign(content_));
    out += linePrefix_;
    out += style.openTag;
    if (valign) {
        out += kValignTop;
    }
    // Must come before the ">", and in the same place as in renderMarked, so that both paths write
    // attributes in the same order.
    appendAttributes(markup, out);
    out += '>';
    out += content_;
    out += style.closeTag;
    out += lineSuffix_;
}

}  // namespace kalupa
