#include "html/generator.h"

#include "cells/row_labels.h"
#include "html/merge.h"
#include "html/render_cell.h"
#include "platform/error.h"
#include "platform/letter_case.h"
#include "platform/str_to_int.h"

namespace kalupa {
namespace {

constexpr std::size_t kSinkPiece = std::size_t{1} << 20;

int numberOr(std::string_view text, int empty) { return text.empty() ? empty : StrToInt(text); }

// Writes the output line by line, handing full pieces to the sink.
class LineWriter {
public:
    LineWriter(std::string& out, OutputSink* sink, bool oneLine)
        : out_(out), sink_(sink), breaks_(!oneLine) {}

    std::string& buffer() { return out_; }
    void endLine() {
        if (breaks_) {
            out_ += "\r\n";
        }
        if (sink_ != nullptr && out_.size() >= kSinkPiece) {
            sink_->write(out_);
            out_.clear();
        }
    }
    void line(std::string_view indent1, std::string_view indent2, std::string_view text) {
        out_ += indent1;
        out_ += indent2;
        out_ += text;
        endLine();
    }
    void finish() {
        if (sink_ != nullptr && !out_.empty()) {
            sink_->write(out_);
            out_.clear();
        }
    }

private:
    std::string& out_;
    OutputSink* sink_;
    bool breaks_;
};

}  // namespace

std::string TagCase(const JSettings& settings, std::string_view text) {
    return settings.chbTagyVelky ? AnsiUpperCase(text) : std::string(text);
}

std::string SpacedAttributes(std::string_view attributes) {
    if (attributes.empty()) {
        return {};
    }
    if (attributes.front() == ' ') {
        return std::string(attributes);
    }
    return " " + std::string(attributes);
}

bool GeneratorNumbersValid(const GeneratorInput& in) {
    auto valid = [](std::string_view text) { return text.empty() || TryStrToInt(text); };
    return valid(in.eSkupina) && valid(in.eZahlavi) && valid(in.settings.eMezeraPocet) &&
           valid(in.settings.eVAlignMax);
}

GeneratorResult GenerateTable(const GeneratorInput& in, std::string& output, OutputSink* sink) {
    const JSettings& s = in.settings;
    GeneratorResult result;
    const int rows = in.grid.RowCount() - 1;
    const int cols = in.grid.ColCount() - 1;

    try {
        // 1., 2. Numbers read before the output is touched.
        const int groupSize = numberOr(in.eSkupina, 1);
        std::string unit;
        if (s.chbOdskoky) {
            const int spaces = numberOr(s.eMezeraPocet, 2);
            // A negative count gives no blanks rather than a broken unit.
            unit = s.rbTab ? std::string("\t") : std::string(static_cast<std::size_t>(std::max(spaces, 0)), ' ');
        }
        const std::string section = s.chbTHeadBody ? unit : std::string();
        const std::string sectionRow = section + unit;
        const std::string cellIndent = sectionRow + unit;

        // 3.
        output.clear();
        result.outputReplaced = true;
        LineWriter w(output, sink, s.chbVseDoJedneRadky);

        // 4.
        if (s.chbCentrovat) {
            w.line({}, {}, TagCase(s, "<center>"));
        }
        if (s.chbTable) {
            w.line({}, {}, TagCase(s, "<table" + SpacedAttributes(s.eTable) + ">"));
        }

        const std::string headOpen = TagCase(s, "<thead>");
        const std::string headClose = TagCase(s, "</thead>");
        const std::string bodyOpen = TagCase(s, "<tbody>");
        const std::string bodyClose = TagCase(s, "</tbody>");
        const std::string rowClose = TagCase(s, "</tr>");
        const std::string rowOpen[4] = {
            TagCase(s, "<tr" + SpacedAttributes(s.eTRTH) + ">"),
            TagCase(s, "<tr" + SpacedAttributes(s.eTRTD1) + ">"),
            TagCase(s, "<tr" + SpacedAttributes(s.eTRTD2) + ">"),
            TagCase(s, "<tr" + SpacedAttributes(s.eTRPosRadku) + ">"),
        };

        CellRenderer renderer(s, in.columnAlignment, in.columnTable);
        RowStyleCounter styles(groupSize);
        bool headOpened = false;
        bool bodyOpened = false;
        std::optional<int> headerRows;

        // 5.
        for (int j = 1; j <= rows; ++j) {
            // 5.1 The header count is read at the first row; an empty one
            // becomes "1", and nothing else changes it during the run.
            if (!headerRows) {
                if (in.eZahlavi.empty()) {
                    result.eZahlaviWrittenBack = true;
                    headerRows = 1;
                } else {
                    headerRows = StrToInt(in.eZahlavi);
                }
            }
            const int h = *headerRows;
            // 5.2
            if (s.chbTHeadBody) {
                if (j == 1 && h >= 1) {
                    w.line(unit, {}, headOpen);
                    headOpened = true;
                }
                if (j == h + 1 && h >= 1) {
                    w.line(unit, {}, headClose);
                    headOpened = false;
                }
                if (j == h + 1) {
                    w.line(unit, {}, bodyOpen);
                    bodyOpened = true;
                }
            }
            // 5.3
            RowKind kind = RowKind::Header;
            if (j > h) {
                const int style = styles.next();
                kind = (j == rows && s.chbPosRadek) ? RowKind::LastRow
                       : style == 1                 ? RowKind::Style1
                                                    : RowKind::Style2;
            }
            // 5.4
            w.line(sectionRow, {}, rowOpen[static_cast<int>(kind)]);
            // 5.5
            std::string& out = w.buffer();
            if (s.chbTdDoRady || cols == 0) {
                out += cellIndent;
            }
            for (int b = 1; b <= cols;) {
                const int span = MergeSpan(in.grid, s.chbSlucovatBunky, j, b, cols);
                if (!s.chbTdDoRady) {
                    out += cellIndent;
                }
                renderer.RenderCell(in.grid, j, b, kind, span, out);
                if (!s.chbTdDoRady) {
                    w.endLine();
                }
                b += span >= 1 ? span : 1;
            }
            if (s.chbTdDoRady || cols == 0) {
                if (cols == 0) {
                    // No cells: one empty line stands in their place.
                    out.resize(out.size() - cellIndent.size());
                }
                w.endLine();
            }
            // 5.6
            w.line(sectionRow, {}, rowClose);
            result.eVAlignMaxWrittenBack = renderer.eVAlignMaxWrittenBack();
        }

        // 6.
        if (s.chbTHeadBody) {
            if (headOpened) {
                w.line(unit, {}, headClose);
            } else if (bodyOpened) {
                w.line(unit, {}, bodyClose);
            }
        }
        // 7., 8.
        if (s.chbTable) {
            w.line({}, {}, TagCase(s, "</table>"));
        }
        if (s.chbCentrovat) {
            w.line({}, {}, TagCase(s, "</center>"));
        }
        w.finish();
    } catch (const EConvertError& e) {
        result.error = e.what();
    }
    return result;
}

}  // namespace kalupa
