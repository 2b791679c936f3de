#pragma once

#include <algorithm>
#include <string_view>

#include "cells/row_labels.h"
#include "document/settings.h"
#include "html/row_sections.h"

namespace kalupa {

// The section lines of one run's markup as a renderer writes them (in its
// encoding): the head's, the body's (and each group's) and the footer's
// opening and closing lines.
struct SectionLines {
    std::string_view headOpen, headClose, bodyOpen, bodyClose, footOpen, footClose;
};

// How the data rows of one run follow each other, whichever renderer writes
// them: the kind of each row (a header row, a body row in style 1 or 2 by its
// group, the last row, a footer row) and the section lines between them
// (<thead>, <tbody> for the body or for each group of it, <tfoot>). Known
// from the settings and the row count alone, so that a block of rows is
// written knowing nothing but the number of its first row.
class RowPlan {
public:
    // `headerRows` as read (an empty count reads as 1 before), `footerRows`
    // and `groupSize` as read from their texts, 0 and 1 when empty.
    RowPlan(const Settings& s, long long rows, long long headerRows, long long footerRows,
            int groupSize)
        : headAndBody_(s.headAndBody),
          lastRowStyle_(s.lastRowStyle),
          groupSize_(groupSize),
          rows_(rows),
          // Beyond the rows, or below 0, a count makes no further difference.
          headerRows_(std::clamp(headerRows, -1LL, std::max(rows, -1LL))) {
        // The footer is taken from the body rows only.
        const long long bodyRows = rows - std::clamp(headerRows_, 0LL, std::max(rows, 0LL));
        footerStart_ = rows + 1 - std::clamp(footerRows, 0LL, std::max(bodyRows, 0LL));
        // Groups need the body's section tags: thead/tbody on and a header
        // count of 0 or more.
        groupRows_ =
            s.groupBodies && s.headAndBody && headerRows_ >= 0 ? std::max(groupSize, 1) : 0;
    }

    long long rows() const { return rows_; }
    long long headerRows() const { return headerRows_; }
    long long footerStart() const { return footerStart_; }
    long long firstBodyRow() const { return std::max(headerRows_, 0LL) + 1; }
    // Rows of each body group in a tbody of its own; 0: one body.
    long long groupRows() const { return groupRows_; }
    bool isHeader(long long row) const { return row <= headerRows_; }
    bool isFooter(long long row) const { return row >= footerStart_; }
    bool hasFooter() const { return footerStart_ <= rows_; }

    // A body row other than the first that starts a group of its own.
    bool startsGroup(long long row) const {
        const long long first = firstBodyRow();
        // Groups of one row, the most common, take no division.
        return groupRows_ > 0 && row > first && row < footerStart_ &&
               (groupRows_ == 1 || (row - first) % groupRows_ == 0);
    }

    // The last row of the section that holds `row`, as RowSections says.
    long long sectionEnd(long long row) const {
        if (isHeader(row)) {
            return std::min(headerRows_, rows_);
        }
        if (isFooter(row)) {
            return rows_;
        }
        if (groupRows_ > 0) {
            const long long first = firstBodyRow();
            return std::min(first + ((row - first) / groupRows_ + 1) * groupRows_ - 1,
                            footerStart_ - 1);
        }
        return footerStart_ - 1;
    }

    // The sections as the span layout of the cell grid reads them; the grid
    // holds fewer rows than an int counts.
    RowSections sections() const {
        RowSections s;
        s.rows = static_cast<int>(rows_);
        s.headerRows = static_cast<int>(headerRows_);
        s.footerStart = static_cast<int>(footerStart_);
        s.groupRows = static_cast<int>(groupRows_);
        return s;
    }

    // The row styles as they stand after the rows before data row `first`.
    RowStyleCounter stylesBefore(long long first) const {
        return RowStyleCounter::After(groupSize_,
                                      std::max(0LL, first - 1 - std::max(headerRows_, 0LL)));
    }

    // The kind of data row `row`, the next after those `styles` counted. The
    // kind is fixed before the row's tag and holds for its cells.
    RowKind kindOf(long long row, RowStyleCounter& styles) const {
        if (row <= headerRows_) {
            return RowKind::Header;
        }
        const int style = styles.next();
        return isFooter(row) || (row == rows_ && lastRowStyle_) ? RowKind::LastRow
               : style == 1                                     ? RowKind::Style1
                                                                : RowKind::Style2;
    }

    // Calls put(line) for each section line before data row `row`.
    template <typename Put>
    void linesBefore(long long row, const SectionLines& lines, Put&& put) const {
        const long long h = headerRows_;
        const bool footer = row == footerStart_;
        if (headAndBody_) {
            if (row == 1 && h >= 1) {
                put(lines.headOpen);
            }
            if (row == h + 1 && h >= 1) {
                put(lines.headClose);
            }
            if (row == h + 1 && !footer) {
                put(lines.bodyOpen);
            } else if (startsGroup(row)) {
                put(lines.bodyClose);
                put(lines.bodyOpen);
            }
            if (footer && h >= 0 && row > h + 1) {
                put(lines.bodyClose);
            }
        }
        if (footer) {
            put(lines.footOpen);
        }
    }

    // Calls put(line) for the section still open after the last row, if any:
    // the footer; or the head when every row is a header row, the body when
    // there are body rows after a header count of 0 or more.
    template <typename Put>
    void linesAfterLast(const SectionLines& lines, Put&& put) const {
        if (rows_ < 1) {
            return;
        }
        if (hasFooter()) {
            put(lines.footClose);
            return;
        }
        if (!headAndBody_) {
            return;
        }
        if (headerRows_ >= 1 && rows_ <= headerRows_) {
            put(lines.headClose);
        } else if (headerRows_ >= 0 && rows_ >= headerRows_ + 1) {
            put(lines.bodyClose);
        }
    }

private:
    bool headAndBody_;
    bool lastRowStyle_;
    int groupSize_;
    long long rows_;
    long long headerRows_;
    long long footerStart_ = 1;
    long long groupRows_ = 0;
};

}  // namespace kalupa
