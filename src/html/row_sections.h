#pragma once

#include <algorithm>

namespace kalupa {

// Where the data rows of one run stand: the header rows (<thead>), the body
// (<tbody>, one for each group of rows when group bodies are on) and the
// footer rows (<tfoot>). A row span never leaves its section.
struct RowSections {
    int rows = 0;         // data rows
    int headerRows = 0;   // as read: 0, negative (no sections) or beyond the rows
    int footerStart = 1;  // the first footer row; rows + 1 when there is none
    int groupRows = 0;    // rows of each body group in a <tbody> of its own; 0: one body

    // `footerRows` is taken from the body rows only; groups need the body's
    // section tags (thead/tbody on and a header count of 0 or more).
    static RowSections Of(int rows, int headerRows, int footerRows, int groupRows) {
        RowSections s;
        s.rows = rows;
        s.headerRows = headerRows;
        const int bodyRows = rows - std::clamp(headerRows, 0, rows);
        s.footerStart = rows + 1 - std::clamp(footerRows, 0, bodyRows);
        s.groupRows = headerRows >= 0 ? std::max(groupRows, 0) : 0;
        return s;
    }

    bool isHeader(int row) const { return row <= headerRows; }
    bool isFooter(int row) const { return row >= footerStart; }
    int firstBodyRow() const { return std::max(headerRows, 0) + 1; }

    // A body row other than the first that starts a group of its own.
    bool startsGroup(int row) const {
        const int first = firstBodyRow();
        return groupRows > 0 && row > first && row < footerStart && (row - first) % groupRows == 0;
    }
    // Whether `row` is the first row of its section.
    bool startsSection(int row) const {
        return row == 1 || row == firstBodyRow() || row == footerStart || startsGroup(row);
    }
    // The last row of the section that holds `row`.
    int sectionEnd(int row) const {
        if (isHeader(row)) {
            return std::min(headerRows, rows);
        }
        if (isFooter(row)) {
            return rows;
        }
        if (groupRows > 0) {
            const int first = firstBodyRow();
            const long long groupEnd =
                first + (static_cast<long long>((row - first) / groupRows) + 1) * groupRows - 1;
            return static_cast<int>(std::min<long long>(groupEnd, footerStart - 1));
        }
        return footerStart - 1;
    }
};

}  // namespace kalupa
