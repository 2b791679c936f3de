/*
 * Turns one grid cell at a time into th or td markup. The constructor resolves the settings into
 * ready-made styles, by alignment code and row kind, and again for each data column that has
 * overrides. RenderCell then picks a style and either appends prepared texts around the cell text
 * or, when the markup depends on the content or a colspan, builds the cell step by step in a
 * shared scratch string. Because of that scratch string and the cached length limit, one renderer
 * must not be used by two threads at once.
 */
#include "html/render_cell.h"

#include "html/column_table.h"
#include "html/escape_markup.h"
#include "html/merge.h"
#include "platform/letter_case.h"
#include "platform/str_to_int.h"

namespace kalupa {
namespace {

constexpr std::string_view kValignTop = " valign=\"top\"";

// Indents up to this size are copied into the ready-made texts of each style;
// a larger one would be copied a dozen times for nothing.
constexpr std::size_t kCopiedPrefixMax = 4096;

int kindIndex(RowKind kind) {
    return static_cast<int>(kind);
}

// "<BR>" in any letter case.
bool containsBreak(std::string_view content) {
    // Adding 4 to i, rather than subtracting it from size(), avoids unsigned wrap-around for texts
    // shorter than four bytes. The OR with 0x20 folds ASCII capitals, so 'B' (0x42) compares as
    // 'b' (0x62).
    for (std::size_t i = 0; i + 4 <= content.size(); ++i) {
        if (content[i] == '<' && (content[i + 1] | 0x20) == 'b' && (content[i + 2] | 0x20) == 'r' &&
            content[i + 3] == '>') {
            return true;
        }
    }
    return false;
}

}  // namespace

int AlignmentIndex(char code) {
    return code == 'S' ? 1 : code == 'P' ? 2 : 0;
}

CellRenderer::CellRenderer(const JSettings& settings, std::string_view columnAlignment,
                           const JCellGrid& columnTable, std::string_view linePrefix,
                           std::string_view lineSuffix)
    : s_(settings),
      columnAlignment_(columnAlignment),
      columnTable_(columnTable),
      linePrefix_(linePrefix),
      lineSuffix_(lineSuffix) {
    // filler_ and restricted_ must be set before the first makeStyle call, which copies the filler
    // into the plain texts and uses restricted_ to decide whether a style is plain.
    filler_ = s_.rbNbsp ? std::string("&nbsp;") : s_.eJine;
    restricted_ = s_.chbVAlignBR || s_.chbVAlignMax;
    for (int code = 0; code < 3; ++code) {
        for (int kind = 0; kind < 4; ++kind) {
            byCode_[static_cast<std::size_t>(code)][static_cast<std::size_t>(kind)] =
                makeStyle(static_cast<RowKind>(kind), code, 0);
        }
    }
    // Only rows of the column table that hold an override need styles of their
    // own; every other column takes the tab settings by its code.
    const int rows = columnTable_.WrittenRowCount();
    // Indexed directly by data column, which counts from 1, so slot 0 stays empty. The size is at
    // least 1 even for a column table without rows.
    byColumn_.resize(static_cast<std::size_t>(std::max(rows, 1)));
    for (int b = 1; b < rows; ++b) {
        bool overrides = false;
        for (int c = kColTH; c <= kColCaseDirection && !overrides; ++c) {
            overrides = !columnTable_.Cells(c, b).empty();
        }
        if (!overrides) {
            continue;
        }
        // Column b has its code at position b - 1. A column beyond the end of the alignment text
        // is treated as "L".
        const char code = static_cast<std::size_t>(b) <= columnAlignment_.size()
                              ? columnAlignment_[static_cast<std::size_t>(b - 1)]
                              : 'L';
        KindStyles styles;
        for (int kind = 0; kind < 4; ++kind) {
            styles[static_cast<std::size_t>(kind)] =
                makeStyle(static_cast<RowKind>(kind), AlignmentIndex(code), b);
        }
        byColumn_[static_cast<std::size_t>(b)] = std::move(styles);
    }
}

// Builds the style for one row kind and alignment index. A dataColumn of 0 means no particular
// column: the tab settings then apply and the column table is not consulted.
CellRenderer::Style CellRenderer::makeStyle(RowKind kind, int codeIndex, int dataColumn) const {
    struct KindSettings {
        const char* tag;
        std::array<const std::string*, 3> attributes;
        std::array<const std::string*, 3> before;
        std::array<const std::string*, 3> after;
        int attributeColumn;
        bool convert;
        bool upper;
    };
    // The order of the entries must follow RowKind, whose value is used as the index. Header and
    // last row have null before and after pointers, so these may be dereferenced for Style1 and
    // Style2 only.
    const KindSettings settings[4] = {
        {"th", {&s_.eZL, &s_.eZS, &s_.eZP}, {}, {}, kColTH, s_.chbKonTH, s_.rbKonTHV},
        {"td",
         {&s_.e1L, &s_.e1S, &s_.e1P},
         {&s_.e1LP, &s_.e1SP, &s_.e1PP},
         {&s_.e1LZ, &s_.e1SZ, &s_.e1PZ},
         kColTD1,
         s_.chbKonTD1,
         s_.rbKonTD1V},
        {"td",
         {&s_.e2L, &s_.e2S, &s_.e2P},
         {&s_.e2LP, &s_.e2SP, &s_.e2PP},
         {&s_.e2LZ, &s_.e2SZ, &s_.e2PZ},
         kColTD2,
         s_.chbKonTD2,
         s_.rbKonTD2V},
        {"td",
         {&s_.ePosL, &s_.ePosS, &s_.ePosP},
         {},
         {},
         kColLastRow,
         s_.chbKonTDPos,
         s_.rbKonTDPosV},
    };
    const KindSettings& k = settings[kindIndex(kind)];
    const auto code = static_cast<std::size_t>(codeIndex);
    auto override = [&](int column, std::string_view fallback) {
        return dataColumn > 0 ? ColumnOverride(columnTable_, column, dataColumn, fallback)
                              : fallback;
    };

    Style style;
    std::string tag = k.tag;
    if (s_.chbTagyVelky) {
        AnsiUpperCaseInPlace(tag.data(), tag.size());
    }
    const std::string_view attributes = override(k.attributeColumn, *k.attributes[code]);
    style.openTag = "<" + tag;
    if (!attributes.empty()) {
        style.openTag += ' ';
        style.openTag += attributes;
    }
    style.closeTag = "</" + tag + ">";
    style.convert = k.convert;
    style.upper = k.upper;
    if (kind == RowKind::Style1 || kind == RowKind::Style2) {
        style.before = override(kColTextBefore, *k.before[code]);
        style.after = override(kColTextAfter, *k.after[code]);
        // The column table can turn the direction, never the conversion itself.
        const std::string_view token = override(kColCaseDirection, k.upper ? "V" : "M");
        // Exactly "V" selects upper case; any other token selects lower case.
        style.upper = token == "V";
    }
    style.valignCandidate = s_.chbValignTop && kind != RowKind::Header;
    // A plain style's markup can be fixed in advance. Letter case and a restricted valign both
    // need the finished content, so they rule it out; a colspan varies by cell and is checked in
    // RenderCell instead.
    style.plain = !style.convert && !(style.valignCandidate && restricted_) &&
                  linePrefix_.size() <= kCopiedPrefixMax;
    if (style.plain) {
        style.plainOpen = std::string(linePrefix_) + style.openTag;
        if (style.valignCandidate) {
            style.plainOpen += kValignTop;
        }
        style.plainOpen += '>';
        // Taken while plainOpen ends at ">", before the text before is appended, because the
        // filler stands alone in the cell. Swapping these lines would put that text in front of
        // the filler.
        style.plainFiller = style.plainOpen + filler_ + style.closeTag + std::string(lineSuffix_);
        style.plainOpen += style.before;
        style.plainClose = style.after + style.closeTag + std::string(lineSuffix_);
    }
    return style;
}

// Works after construction without rebuilding styles, since they hold no cell text. The texts
// before and after may contain markup and are never escaped; only appendText looks at the flag.
void CellRenderer::EscapeContent(std::string_view kept) {
    escape_ = true;
    kept_ = kept;
}

void CellRenderer::appendText(std::string_view text, std::string& out) const {
    if (escape_) {
        AppendEscapedMarkup(text, kept_, out);
    } else {
        out += text;
    }
}

// A column's own styles win over those chosen by its alignment code. The reference stays valid
// because neither table changes after construction.
const CellRenderer::Style& CellRenderer::styleFor(RowKind kind, int col) const {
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
    return byCode_[static_cast<std::size_t>(AlignmentIndex(code))][kind_];
}

// With both restrictions on, meeting either one is enough. The content is the finished one, so the
// texts around it and any entities count towards its length.
bool CellRenderer::qualifiesForValign(std::string_view content) {
    const bool byBreak = s_.chbVAlignBR && !containsBreak(content);
    // Read on every qualifying test, as the field may be empty only the first
    // time: then it becomes "1".
    if (!vAlignMax_) {
        // The number is kept for the rest of the run. An empty field gives 1, which only empty
        // content is below; a filled field is parsed only if the length limit is on, so a bad
        // number cannot stop a run that does not use it.
        if (s_.eVAlignMax.empty()) {
            eVAlignMaxWrittenBack_ = true;
            vAlignMax_ = 1;
        } else if (s_.chbVAlignMax) {
            vAlignMax_ = StrToInt(s_.eVAlignMax);
        }
    }
    // The size is compared as a signed number; as unsigned, a limit of -1 would become huge and
    // let every content pass. With a limit of 10, nine bytes qualify and ten do not.
    const bool byLength =
        s_.chbVAlignMax && vAlignMax_ && static_cast<long long>(content.size()) < *vAlignMax_;
    return byBreak || byLength;
}

void CellRenderer::RenderCell(const JCellGrid& grid, int row, int col, RowKind kind, int span,
                              std::string& out) {
    const Style& style = styleFor(kind, col);
    // With merging on, a cell holding just "~" becomes empty here and is then treated like any
    // other empty cell.
    const std::string_view text = StripMergeMarker(grid.Cells(col, row), s_.chbSlucovatBunky);
    if (style.plain && span == 0) {
        if (text.empty() && s_.chbVkladat) {
            out += style.plainFiller;
        } else {
            out += style.plainOpen;
            appendText(text, out);
            out += style.plainClose;
        }
        return;
    }
    renderGeneral(style, text, span, out);
}

void CellRenderer::renderGeneral(const Style& style, std::string_view text, int span,
                                 std::string& out) {
    content_.clear();
    if (text.empty() && s_.chbVkladat) {
        // The filler skips both the surrounding texts and the letter case. Upper case would turn
        // "&nbsp;" into "&NBSP;", which HTML does not know.
        content_ = filler_;
    } else {
        // The letter case converts the entities' names too; HTML knows
        // "&AMP;", "&LT;" and "&GT;" as well.
        content_ += style.before;
        appendText(text, content_);
        content_ += style.after;
        if (style.convert) {
            (style.upper ? AnsiUpperCaseInPlace : AnsiLowerCaseInPlace)(content_.data(),
                                                                        content_.size());
        }
    }

    // Decided before anything is written: reading eVAlignMax may stop the run.
    const bool valign = style.valignCandidate && (!restricted_ || qualifiesForValign(content_));
    out += linePrefix_;
    out += style.openTag;
    if (valign) {
        out += kValignTop;
    }
    // A span of 1 is written too: MergeSpan returns it for a text ending in "~" whose right
    // neighbour is not empty.
    if (span >= 1) {
        out += " colspan=\"";
        out += IntToStr(span);
        out += '"';
    }
    out += '>';
    out += content_;
    out += style.closeTag;
    out += lineSuffix_;
}

}  // namespace kalupa
