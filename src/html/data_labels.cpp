#include "html/data_labels.h"

#include <algorithm>

#include "html/escape_markup.h"
#include "html/merge.h"
#include "html/span_layout.h"

namespace kalupa {
namespace {

constexpr std::string_view kJoin = " \x96 ";  // " – "

// Whether a tag (from its "<") is a line break.
bool isBreakTag(std::string_view tag) {
    return tag.size() >= 4 && (tag[1] | 0x20) == 'b' && (tag[2] | 0x20) == 'r' &&
           (tag[3] == '>' || tag[3] == '/' || tag[3] == ' ' || tag[3] == '\t');
}

// The text a reader sees of a header: tags left out, a line break as a
// blank (so that "Cena<br>bez DPH" keeps its words apart), blanks and line
// feeds as one blank, none at the ends.
std::string visibleText(std::string_view text, bool markup) {
    std::string out;
    bool blank = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (markup && c == '<') {
            const std::size_t close = text.find('>', i);
            if (close != std::string_view::npos) {
                const bool lineBreak = isBreakTag(text.substr(i, close + 1 - i));
                i = close;
                if (!lineBreak) {
                    continue;
                }
                c = ' ';
            }
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            blank = !out.empty();
            continue;
        }
        if (blank) {
            out += ' ';
            blank = false;
        }
        out += c;
    }
    return out;
}

// Writes `text` for a double-quoted attribute. Markup keeps its entities and
// references; plain text has its & < > escaped (references stay).
void appendAttributeText(std::string_view text, bool markup, std::string& out) {
    std::string escaped;
    if (markup) {
        for (const char c : text) {
            if (c == '<') {
                escaped += "&lt;";  // a "<" no ">" closed
            } else {
                escaped += c;
            }
        }
    } else {
        AppendEscapedMarkup(text, {}, escaped);
    }
    for (const char c : escaped) {
        if (c == '"') {
            out += "&quot;";
        } else {
            out += c;
        }
    }
}

}  // namespace

DataLabels::DataLabels(int columns, bool escapeMarkup)
    : escape_(escapeMarkup), texts_(static_cast<std::size_t>(std::max(columns, 0) + 1)) {}

void DataLabels::addHeader(int col, int width, std::string_view text) {
    std::string visible = visibleText(text, !escape_);
    if (visible.empty()) {
        return;
    }
    const int last = std::min(col + std::max(width, 1), static_cast<int>(texts_.size()));
    for (int c = std::max(col, 1); c < last; ++c) {
        texts_[static_cast<std::size_t>(c)].push_back(visible);
    }
}

std::vector<std::string> DataLabels::attributes() const {
    std::vector<std::string> out(texts_.size());
    for (std::size_t c = 1; c < texts_.size(); ++c) {
        const std::vector<std::string>& parts = texts_[c];
        if (parts.empty()) {
            continue;
        }
        std::string joined;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            if (i > 0) {
                joined += kJoin;
            }
            joined += parts[i];
        }
        out[c] = " data-label=\"";
        appendAttributeText(joined, !escape_, out[c]);
        out[c] += '"';
    }
    return out;
}

std::vector<std::string> DataLabelsOf(const CellGrid& grid, int headerRows, const Settings& s) {
    const int columns = grid.columnCount() - 1;
    DataLabels labels(columns, s.escapeMarkup);
    const int rows = std::min(headerRows, grid.rowCount() - 1);
    if (rows >= 1) {
        // The head is a section of its own: its spans end where it ends.
        const RowSections head = RowSections::Of(rows, rows, 0, 0);
        SpanLayout layout(grid, s.mergeCells, s.rowSpans);
        for (int row = 1; row <= rows; ++row) {
            layout.layRow(row, head, columns,
                          [&](int col, int colSpan, int /*rowSpan*/, std::string_view text) {
                              labels.addHeader(col, colSpan >= 1 ? colSpan : 1,
                                               StripMergeMarker(text, s.mergeCells));
                          });
        }
    }
    return labels.attributes();
}

}  // namespace kalupa
