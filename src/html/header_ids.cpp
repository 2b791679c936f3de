/*
 * Works out in the constructor which header cells lie over each data column and which row headers
 * belong to each row, so that the const append methods only look up and write text. Column headers
 * go through addColumnHeader, which keeps the list of anchors and the ready text of each column in
 * step. appendHeaders copies the ready text for a cell one column wide and merges the anchors for
 * a wider one. The constructor that takes a bare prefix leaves inRow_ empty, so with it the row
 * header text must come from the caller and cells must be one row high.
 */
#include "html/header_ids.h"

#include <algorithm>
#include <charconv>

#include "html/span_layout.h"
#include "platform/str_to_int.h"

namespace kalupa {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

}  // namespace

// A blank would split an id in two inside the blank-separated headers list, and a quote would end
// the attribute early. The prefix `my "t" ` becomes `myt`.
std::string HeaderIds::IdPrefix(std::string_view prefix) {
    std::string out;
    for (const char c : prefix) {
        if (!isBlank(c) && c != '"') {
            out += c;
        }
    }
    return out;
}

// headerColumns_ is clamped against dataColumns_, so dataColumns_ must stay declared before it in
// the class.
HeaderIds::HeaderIds(std::string_view prefix, int dataColumns, int headerColumns)
    : prefix_(IdPrefix(prefix)),
      dataColumns_(std::max(dataColumns, 0)),
      headerColumns_(std::clamp(headerColumns, 0, dataColumns_)) {
    // One slot more than there are columns, so that a data column number is the index itself: 3
    // columns give the slots 0 to 3.
    overColumn_.resize(static_cast<std::size_t>(dataColumns_) + 1);
    overColumnText_.resize(overColumn_.size());
}

void HeaderIds::addColumnHeader(int row, int col, int width) {
    // A width below 1 counts as one column, and the end is cut at the last data column. With 5
    // data columns, col 3 and width 4, last is min(6, 5) = 5. A col past the last data column
    // makes the loop run zero times.
    const int last = std::min(col + std::max(width, 1) - 1, dataColumns_);
    for (int c = col; c <= last; ++c) {
        overColumn_[static_cast<std::size_t>(c)].push_back({row, col});
        std::string& text = overColumnText_[static_cast<std::size_t>(c)];
        text += ' ';
        appendAnchor({row, col}, text);
    }
}

HeaderIds::HeaderIds(const GeneratorInput& in, const RowSections& sections, int headerColumns)
    : prefix_(IdPrefix(in.settings.headerIdPrefix)),
      dataColumns_(std::max(in.grid.columnCount() - 1, 0)),
      headerColumns_(std::clamp(headerColumns, 0, dataColumns_)) {
    overColumn_.resize(static_cast<std::size_t>(dataColumns_) + 1);
    overColumnText_.resize(overColumn_.size());
    const Settings& s = in.settings;
    const int rows = sections.rows;
    const int headerRows = std::clamp(sections.headerRows, 0, rows);
    // The marker is taken off first, so with merging on a cell holding just "~" counts as empty
    // and gets no anchor.
    auto hasText = [&](std::string_view text) {
        return !StripMergeMarker(text, s.mergeCells).empty();
    };
    // The header rows matter only where data rows follow them.
    if (headerRows < rows) {
        SpanLayout layout(in.grid, s.mergeCells, s.rowSpans);
        for (int j = 1; j <= headerRows; ++j) {
            layout.layRow(j, sections, dataColumns_,
                          [&](int b, int span, int, std::string_view text) {
                              if (hasText(text)) {
                                  addColumnHeader(j, b, span);
                              }
                          });
        }
    }
    if (headerColumns_ > 0) {
        const auto n = static_cast<std::size_t>(headerColumns_);
        // One flat table with room for row 0 too, so row numbers index it directly. Slots that
        // stay at {0, 0} mean that no row header covers that place.
        inRow_.resize((static_cast<std::size_t>(rows) + 1) * n);
        SpanLayout layout(in.grid, s.mergeCells, s.rowSpans);
        for (int j = sections.firstBodyRow(); j <= rows; ++j) {
            layout.layRow(
                j, sections, headerColumns_, [&](int b, int, int height, std::string_view text) {
                    if (!hasText(text)) {
                        return;
                    }
                    // A cell over several rows puts its starting anchor in each of them: one at
                    // row 5 with height 3 writes {5, b} for rows 5, 6 and 7. The rows must stay
                    // within the table's last row, where inRow_ ends.
                    for (int k = j; k < j + height; ++k) {
                        inRow_[static_cast<std::size_t>(k) * n + static_cast<std::size_t>(b - 1)] =
                            {j, b};
                    }
                });
        }
    }
}

void HeaderIds::appendAnchor(Anchor anchor, std::string& out) const {
    appendAnchorOf(anchor.row, anchor.col, out);
}

void HeaderIds::appendAnchorOf(long long row, int col, std::string& out) const {
    // Written for every row header of a streamed table: no text is made.
    char digits[48];
    // The longest long long takes 20 characters and the longest int 11, so with the dash 32 of the
    // 48 bytes are enough. to_chars therefore can't run out of room, and its error code needs no
    // check.
    char* at = std::to_chars(digits, digits + 24, row).ptr;
    *at++ = '-';
    at = std::to_chars(at, digits + sizeof digits, col).ptr;
    out += prefix_;
    out.append(digits, static_cast<std::size_t>(at - digits));
}

void HeaderIds::appendId(int row, int col, std::string& out) const {
    out += " id=\"";
    appendAnchor({row, col}, out);
    out += '"';
}

std::string HeaderIds::rowHeaderText(int row) const {
    std::string text;
    const auto n = static_cast<std::size_t>(headerColumns_);
    for (std::size_t i = 0; i < n; ++i) {
        // A header that started in an earlier row is found here too, under the row where it
        // started.
        const Anchor anchor = inRow_[static_cast<std::size_t>(row) * n + i];
        if (anchor.row != 0) {
            text += ' ';
            appendAnchor(anchor, text);
        }
    }
    return text;
}

void HeaderIds::appendHeaders(int row, int col, int width, int height, std::string_view rowText,
                              std::string& out) const {
    const std::size_t start = out.size();
    out += " headers=\"";
    const std::size_t listStart = out.size();
    if (width == 1) {
        out += overColumnText_[static_cast<std::size_t>(col)];
    } else {
        // A cell over several columns: each header over any of them once, in
        // the order of the header rows' cells.
        std::vector<Anchor> over;
        for (int c = col; c < col + width && c <= dataColumns_; ++c) {
            const std::vector<Anchor>& column = overColumn_[static_cast<std::size_t>(c)];
            over.insert(over.end(), column.begin(), column.end());
        }
        // std::unique drops only equal neighbours, so the sort must come first. A header over
        // columns 2 and 3 is collected twice for a cell that covers both.
        std::sort(over.begin(), over.end(), [](Anchor a, Anchor b) {
            return a.row != b.row ? a.row < b.row : a.col < b.col;
        });
        over.erase(std::unique(over.begin(), over.end()), over.end());
        for (const Anchor anchor : over) {
            out += ' ';
            appendAnchor(anchor, out);
        }
    }
    out += rowText;
    // A cell over several rows: the row headers of the rows below its first,
    // each row header once (one over several rows was named where it starts).
    const auto n = static_cast<std::size_t>(headerColumns_);
    // For a cell over rows 5 to 7 this looks at rows 6 and 7. A header {5, 1} that reaches down to
    // row 7 is skipped, being in rowText already, and {6, 2} is added at row 6 but not again at
    // row 7.
    for (int k = row + 1; k < row + height; ++k) {
        for (std::size_t i = 0; i < n; ++i) {
            const Anchor anchor = inRow_[static_cast<std::size_t>(k) * n + i];
            if (anchor.row == k) {
                out += ' ';
                appendAnchor(anchor, out);
            }
        }
    }
    if (out.size() == listStart) {
        out.resize(start);  // no header at all: no attribute
        return;
    }
    // The list starts right after the quote, not with a blank.
    out.erase(listStart, 1);
    out += '"';
}

}  // namespace kalupa
