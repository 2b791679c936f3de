/*
 * Picks the attribute and wrapping texts for a table row or cell by two switches, row kind first
 * and alignment second, and builds default settings from a new Document. The choosers return
 * references into the Settings object itself, or to one shared empty string, so a result holds
 * only while that object lives and its text is unchanged.
 */
#include "document/settings.h"

#include "document/document.h"

namespace kalupa {
namespace {

// Hands back one of its own arguments by reference, so callers pass members, not temporaries.
// Number columns take the right-hand text; left is also the fallback after the switch.
const std::string& byAlign(Align align, const std::string& left, const std::string& centre,
                           const std::string& right) {
    switch (align) {
        case Align::Centre:
            return centre;
        case Align::Right:
        case Align::Number:
            return right;
        case Align::Left:
            break;
    }
    return left;
}

// Lets textBefore and textAfter return a reference where a row kind has no texts.
const std::string kNone;

}  // namespace

const std::string& Settings::cellAttributes(RowKind kind, Align align) const {
    switch (kind) {
        case RowKind::Header:
            return byAlign(align, headerCellLeft, headerCellCentre, headerCellRight);
        case RowKind::Style1:
            return byAlign(align, style1CellLeft, style1CellCentre, style1CellRight);
        case RowKind::Style2:
            return byAlign(align, style2CellLeft, style2CellCentre, style2CellRight);
        case RowKind::LastRow:
            break;
    }
    return byAlign(align, lastRowCellLeft, lastRowCellCentre, lastRowCellRight);
}

const std::string& Settings::textBefore(RowKind kind, Align align) const {
    switch (kind) {
        case RowKind::Style1:
            return byAlign(align, style1BeforeLeft, style1BeforeCentre, style1BeforeRight);
        case RowKind::Style2:
            return byAlign(align, style2BeforeLeft, style2BeforeCentre, style2BeforeRight);
        case RowKind::Header:
        case RowKind::LastRow:
            break;
    }
    return kNone;
}

const std::string& Settings::textAfter(RowKind kind, Align align) const {
    switch (kind) {
        case RowKind::Style1:
            return byAlign(align, style1AfterLeft, style1AfterCentre, style1AfterRight);
        case RowKind::Style2:
            return byAlign(align, style2AfterLeft, style2AfterCentre, style2AfterRight);
        case RowKind::Header:
        case RowKind::LastRow:
            break;
    }
    return kNone;
}

const std::string& Settings::rowAttributes(RowKind kind) const {
    switch (kind) {
        case RowKind::Header:
            return headerRowAttributes;
        case RowKind::Style1:
            return style1RowAttributes;
        case RowKind::Style2:
            return style2RowAttributes;
        case RowKind::LastRow:
            break;
    }
    return lastRowAttributes;
}

// With escaping on, "<br>" gives a line feed; an empty cellBreak stays empty even then, so no
// break appears.
std::string Settings::readingCellBreak() const {
    return escapeMarkup && !cellBreak.empty() ? std::string("\n") : cellBreak;
}

// Returns by value, since the local Document ends here. Document's constructor can't call this
// without endless recursion.
Settings DefaultSettings() {
    const Document defaults;
    return defaults.settings();
}

}  // namespace kalupa
