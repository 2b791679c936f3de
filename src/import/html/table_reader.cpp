#include "import/html/table_reader.h"

#include <algorithm>

#include "import/html/plain_scan.h"
#include "platform/ascii.h"
#include "platform/error.h"

namespace kalupa::html_reader {

void TableReader::startRow() {
    endRow();
    inRow_ = true;
    rowSection_ = section_;
    nextCol_ = 0;
    heldCursor_ = 0;
    // Cells of rows above that end before this row let their columns go.
    charge(held_.size() + 1);
    std::erase_if(held_, [this](const Held& h) { return h.until <= row_; });
}

CellAttributes ReadCellAttributes(std::string_view attributes) {
    CellAttributes cell;
    std::optional<std::string_view> align;
    std::optional<std::string_view> textAlign;
    ForEachAttribute(attributes, [&](const Attribute& a) {
        if (a.name.size() != 7 && a.name.size() != 5) {
            return;  // class=..., width=..., and the like
        }
        if (EqualsIgnoringAsciiCase(a.name, "scope")) {
            cell.rowScope = EqualsIgnoringAsciiCase(a.value, "row") ||
                            EqualsIgnoringAsciiCase(a.value, "rowgroup");
        } else if (EqualsIgnoringAsciiCase(a.name, "align")) {
            align = a.value;
        } else if (EqualsIgnoringAsciiCase(a.name, "colspan")) {
            cell.colspan = std::max<std::uint32_t>(NumberOf(a.value, 1, kMaxColspan), 1);
        } else if (EqualsIgnoringAsciiCase(a.name, "rowspan")) {
            cell.rowspan = NumberOf(a.value, 1, kMaxRowspan);
        } else if (EqualsIgnoringAsciiCase(a.name, "style")) {
            cell.rule = WhiteSpaceOf(a.value);
            const std::optional<std::string_view> ignore = StyleValue(a.value, "mso-ignore");
            cell.overflowOnly = ignore && EqualsIgnoringAsciiCase(*ignore, "colspan");
            textAlign = StyleValue(a.value, "text-align");
        }
    });
    cell.align = CellAlignment(align, textAlign);
    return cell;
}

const CellAttributes& TableReader::attributesOf(std::string_view attributes) {
    // A table's cells repeat a few start tags ("<td align=\"left\">"): each is
    // read once.
    for (const RecentAttributes& recent : recent_) {
        if (recent.source.size() == attributes.size() &&
            SameBytes(recent.source.data(), attributes.data(), attributes.size())) {
            return recent.read;
        }
    }
    RecentAttributes& slot = recent_[nextRecent_];
    nextRecent_ = (nextRecent_ + 1) % recent_.size();
    slot = {attributes, ReadCellAttributes(attributes)};
    return slot.read;
}

void TableReader::startCell(bool header, std::string_view attributes) {
    const CellAttributes cell = attributesOf(attributes);
    cellAlign_ = cell.align;
    placeCell(header, cell.colspan, cell.rowspan, cell.rule, cell.overflowOnly, cell.rowScope);
}

void TableReader::placeCell(bool header, std::uint32_t colspan, std::uint32_t rowspan,
                            std::optional<WhiteSpace> rule, bool overflowOnly, bool rowScope) {
    endCell();
    // A row's header makes no header row of its row.
    cellRowScope_ = rowScope;
    if (!inRow_) {
        startRow();
    }
    // The cell starts in the first column no cell above holds, and spans up to
    // the next one held.
    std::uint32_t col = nextCol_;
    while (heldCursor_ < held_.size() && held_[heldCursor_].end <= col) {
        ++heldCursor_;
    }
    while (heldCursor_ < held_.size() && held_[heldCursor_].col <= col) {
        col = held_[heldCursor_].end;
        ++heldCursor_;
    }
    if (heldCursor_ < held_.size()) {
        colspan = std::min(colspan, held_[heldCursor_].col - col);
    }
    const std::uint32_t limit = static_cast<std::uint32_t>(CellGrid::kMaxCount);
    if (col >= limit) {
        throw TableTooLarge();
    }
    colspan = std::min(colspan, limit - col);
    cellCol_ = col;
    cellColspan_ = colspan;
    cellOverflowOnly_ = overflowOnly;
    cellHeader_ = header;
    alignment_.cell(col, colspan, header, cellAlign_);
    cellAlign_.reset();
    nextCol_ = col + colspan;
    width_ = std::max(width_, col + 1);
    if (rowspan != 1) {
        // 0: to the end of the row group.
        const std::uint32_t until =
            rowspan == 0 ? UINT32_MAX : row_ + std::min(rowspan, UINT32_MAX - row_);
        added_.push_back({col, col + colspan, until, header, cellRowScope_});
    }
    cellSeen_ = true;
    inCell_ = true;
    switch (mode_) {
        case Mode::Full:
            text_.start(&result_.cells.text(), rule.value_or(WhiteSpace::Collapse));
            break;
        case Mode::Summary:
            // Only the first text is shown.
            if (summary_.firstText.empty()) {
                scratch_.clear();
                text_.start(&scratch_, rule.value_or(WhiteSpace::Collapse), kSummaryRead);
            }
            break;
        case Mode::Skip:
            break;
    }
}

void TableReader::endCell() {
    if (!inCell_) {
        return;
    }
    inCell_ = false;
    CellGrid::TextSpan span{0, 0};
    if (mode_ == Mode::Full) {
        std::string& block = result_.cells.text();
        const std::size_t begin = text_.begin();
        span = {static_cast<std::uint32_t>(begin),
                static_cast<std::uint32_t>(block.size() - begin)};
        text_.finish();
        if (span.size > 0 && emptyFiller_ != nullptr &&
            std::string_view(block).substr(begin) == *emptyFiller_) {
            block.resize(begin);
            span.size = 0;
        }
        if (block.size() > UINT32_MAX) {
            throw TableTooLarge();
        }
    } else if (mode_ == Mode::Summary && text_.active()) {
        text_.finish();
        if (summary_.firstText.empty() && !scratch_.empty() &&
            (emptyFiller_ == nullptr || scratch_ != *emptyFiller_)) {
            // Cut before a reference that would not fit whole.
            std::size_t cut = std::min(scratch_.size(), kSummaryText);
            const std::size_t amp = scratch_.rfind('&', cut);
            if (cut < scratch_.size() && amp != std::string::npos && amp + 10 > cut) {
                cut = amp;
            }
            summary_.firstText = scratch_.substr(0, cut);
        }
    }
    if (!added_.empty() && added_.back().col == cellCol_) {
        added_.back().empty = span.size == 0 && mode_ == Mode::Full;
    }
    rowCells_.push_back(
        {cellCol_, cellColspan_, cellOverflowOnly_, cellHeader_, cellRowScope_, span.size == 0});
    rowTexts_.push_back(span);
    plainRow_ = plainRow_ && cellColspan_ == 1;
}

void TableReader::endRow() {
    endCell();
    if (!inRow_) {
        return;
    }
    inRow_ = false;
    flushRow();
    ++row_;
    // This row's cells hold their columns in the rows below, in column order:
    // both lists are in it already.
    if (!added_.empty()) {
        const auto middle = static_cast<std::ptrdiff_t>(held_.size());
        held_.insert(held_.end(), added_.begin(), added_.end());
        std::inplace_merge(held_.begin(), held_.begin() + middle, held_.end(),
                           [](const Held& a, const Held& b) { return a.col < b.col; });
        added_.clear();
    }
}

bool TableReader::cellsOfAHeaderRow() const {
    bool header = false;
    auto fits = [&header](bool th, bool rowScope, bool empty) {
        if (th && !rowScope) {
            header = true;
            return true;
        }
        return empty && !th;
    };
    std::size_t own = 0;
    std::size_t held = 0;
    for (;;) {
        while (held < held_.size() && held_[held].until <= row_) {
            ++held;
        }
        const bool ownNext = own < rowCells_.size();
        if (!ownNext && held == held_.size()) {
            return header;
        }
        if (ownNext && (held == held_.size() || rowCells_[own].col < held_[held].col)) {
            const RowCell& c = rowCells_[own++];
            if (!fits(c.header, c.rowScope, c.empty)) {
                return false;
            }
        } else {
            const Held& h = held_[held++];
            if (!fits(h.header, h.rowScope, h.empty)) {
                return false;
            }
        }
    }
}

void TableReader::layOutRow(LeadingHeaders& leading) {
    CellRows& cells = result_.cells;
    // The row's own cells and the cells above that hold columns of it, by
    // column; a column neither holds is an empty cell.
    std::uint32_t col = 0;
    std::size_t own = 0;
    std::size_t heldAt = 0;
    // An empty cell that spans columns is "~" followed by empty cells,
    // which take every empty cell after them: an empty cell right after
    // it is "~" as well, so that it spans nothing.
    bool takesEmpty = false;
    for (;;) {
        while (heldAt < held_.size() && held_[heldAt].until <= row_) {
            ++heldAt;
        }
        const bool ownNext = own < rowCells_.size();
        const bool heldNext = heldAt < held_.size();
        if (!ownNext && !heldNext) {
            break;
        }
        const bool takeOwn = ownNext && (!heldNext || rowCells_[own].col < held_[heldAt].col);
        const std::uint32_t at = takeOwn ? rowCells_[own].col : held_[heldAt].col;
        charge(at - col);
        for (; col < at; ++col) {
            if (takesEmpty) {
                cells.addMarker('~');
            } else {
                cells.addCell({});
            }
            leading.gap();
        }
        if (takeOwn) {
            const CellGrid::TextSpan text = rowTexts_[own];
            const RowCell& cell = rowCells_[own++];
            charge(cell.colspan);
            leading.cell(cell.col, cell.col + cell.colspan, cell.header);
            const bool emptySpan = text.size == 0 && cell.colspan > 1 && !cell.overflowOnly;
            // Before an empty cell that spans ("~"), which "~" cells
            // after a text would join to it, a text ends with "~" and
            // its columns are empty cells.
            const bool beforeEmptySpan =
                text.size > 0 && !cell.overflowOnly && own < rowCells_.size() &&
                rowCells_[own].col == cell.col + cell.colspan && rowTexts_[own].size == 0 &&
                rowCells_[own].colspan > 1 && !rowCells_[own].overflowOnly;
            if (emptySpan || (takesEmpty && text.size == 0)) {
                cells.addMarker('~');
                result_.columnSpans = true;
                takesEmpty = true;
            } else if (beforeEmptySpan) {
                std::string ended(cells.cellText(text));
                ended += '~';
                cells.addCell(ended);
                result_.columnSpans = true;
                takesEmpty = false;
            } else {
                cells.addWritten(text);
                takesEmpty = false;
            }
            for (std::uint32_t k = 1; k < cell.colspan; ++k) {
                if (cell.overflowOnly || text.size == 0 || beforeEmptySpan) {
                    cells.addCell({});
                } else {
                    cells.addMarker('~');
                    result_.columnSpans = true;
                }
            }
            col = cell.col + cell.colspan;
        } else {
            takesEmpty = false;
            const Held& h = held_[heldAt++];
            leading.cell(h.col, h.end, h.header);
            charge(h.end - h.col);
            for (std::uint32_t k = h.col; k < h.end; ++k) {
                // Rows below an empty cell too: it spans them.
                if (k == h.col) {
                    cells.addMarker('^');
                    result_.rowSpans = true;
                    std::vector<std::size_t>& joining = result_.rowsJoiningAbove;
                    if (joining.empty() || joining.back() != row_) {
                        joining.push_back(row_);
                    }
                } else {
                    cells.addMarker('~');
                    result_.columnSpans = true;
                }
            }
            col = h.end;
        }
    }
    cells.endRow();
}

void TableReader::flushRow() {
    // A page that marks its sections says by them alone which rows are
    // header rows (those of <thead>); one that does not, by its first rows
    // of th cells.
    const bool header = rowSection_ == Section::Head || (!sectionsMarked_ && cellsOfAHeaderRow());
    alignment_.endRow(header, rowTexts_);
    if (countingHeader_ && header) {
        ++result_.headerRows;
    } else {
        countingHeader_ = false;
    }
    footRows_ = rowSection_ == Section::Foot ? footRows_ + 1 : 0;
    const bool countHeaderColumns = !countingHeader_ && mode_ == Mode::Full;
    LeadingHeaders leading;
    ++summary_.rows;
    charge(rowCells_.size());
    if (mode_ == Mode::Full && held_.empty() && plainRow_) {
        // Cells of one column each, side by side from the first: as they are.
        result_.cells.addRow(rowTexts_);
        for (const RowCell& cell : rowCells_) {
            leading.cell(cell.col, cell.col + 1, cell.header);
        }
    } else if (mode_ == Mode::Full) {
        layOutRow(leading);
    }
    if (countHeaderColumns) {
        headerColumnsAtLeast_ = std::max(headerColumnsAtLeast_, leading.header);
        headerColumnsAtMost_ = std::min(headerColumnsAtMost_.value_or(UINT32_MAX), leading.end);
    } else if (mode_ == Mode::Full) {
        // The empty cells of a header row among its th cells are the corner
        // above the row headers.
        for (std::size_t i = 0; i < rowCells_.size(); ++i) {
            const RowCell& cell = rowCells_[i];
            if (!cell.header && cell.empty) {
                headerColumnsAtLeast_ = std::max(headerColumnsAtLeast_, cell.col + 1);
            }
        }
    }
    rowCells_.clear();
    rowTexts_.clear();
    plainRow_ = true;
}

void TableReader::finish() {
    endCaption();
    endGroup();
    summary_.columns = width_;
    summary_.depth = depth_;
    if (caption_) {
        summary_.caption = *caption_;
        result_.caption = std::move(caption_);
    }
    // Spans end at the last column a cell starts in.
    result_.cells.limitColumns(width_);
    result_.columnAlignment = alignment_.codes(width_);
    if (!cellSeen_) {
        result_.headerRows = 0;
    }
    result_.footerRows = static_cast<int>(footRows_);
    // The fewest columns that every row allows; where the rows disagree,
    // the columns of row headers in every row.
    const std::uint32_t most = headerColumnsAtMost_.value_or(0);
    const std::uint32_t columns = headerColumnsAtLeast_ <= most ? headerColumnsAtLeast_ : most;
    result_.headerColumns = static_cast<int>(std::min(columns, width_));
}

}  // namespace kalupa::html_reader
