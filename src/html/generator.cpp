#include "html/generator.h"

#include "cells/row_labels.h"
#include "html/merge.h"
#include "html/render_cell.h"
#include "platform/error.h"
#include "platform/letter_case.h"
#include "platform/str_to_int.h"

#include <initializer_list>

namespace kalupa {
namespace {

constexpr std::size_t kSinkPiece = std::size_t{1} << 20;

int numberOr(std::string_view text, int empty) { return text.empty() ? empty : StrToInt(text); }

std::string joined(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (const std::string_view part : parts) {
        out += part;
    }
    return out;
}

}  // namespace

std::string TagCase(const JSettings& settings, std::string_view text) {
    return settings.chbTagyVelky ? AnsiUpperCase(text) : std::string(text);
}

std::string SpacedAttributes(std::string_view attributes) {
    if (attributes.empty() || attributes.front() == ' ') {
        return std::string(attributes);
    }
    return joined({" ", attributes});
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
    // Every line ends with CR LF, except in the one-line mode, where the lines
    // are joined with nothing between them.
    const std::string_view lineBreak = s.chbVseDoJedneRadky ? std::string_view() : "\r\n";
    auto line = [&](std::string_view indent, std::string_view text) {
        return joined({indent, text, lineBreak});
    };
    auto flush = [&] {
        if (sink != nullptr && output.size() >= kSinkPiece) {
            sink->write(output);
            output.clear();
        }
    };

    try {
        // 1., 2. Numbers read before the output is touched.
        const int groupSize = numberOr(in.eSkupina, 1);
        std::string unit;
        if (s.chbOdskoky) {
            const int spaces = numberOr(s.eMezeraPocet, 2);
            // A negative count gives no blanks rather than a broken unit.
            unit = s.rbTab ? std::string("\t")
                           : std::string(static_cast<std::size_t>(std::max(spaces, 0)), ' ');
        }
        const std::string section = s.chbTHeadBody ? unit : std::string();
        const std::string rowIndent = section + unit;
        const std::string cellIndent = rowIndent + unit;

        // 3.
        output.clear();
        result.outputReplaced = true;

        // 4.
        if (s.chbCentrovat) {
            output += line({}, TagCase(s, "<center>"));
        }
        if (s.chbTable) {
            output += line({}, TagCase(s, joined({"<table", SpacedAttributes(s.eTable), ">"})));
        }

        const std::string headOpen = line(unit, TagCase(s, "<thead>"));
        const std::string headClose = line(unit, TagCase(s, "</thead>"));
        const std::string bodyOpen = line(unit, TagCase(s, "<tbody>"));
        const std::string bodyClose = line(unit, TagCase(s, "</tbody>"));
        const std::string rowClose = line(rowIndent, TagCase(s, "</tr>"));
        auto rowTag = [&](const std::string& attributes) {
            return line(rowIndent, TagCase(s, joined({"<tr", SpacedAttributes(attributes), ">"})));
        };
        const std::string rowOpen[4] = {rowTag(s.eTRTH), rowTag(s.eTRTD1), rowTag(s.eTRTD2),
                                        rowTag(s.eTRPosRadku)};
        // A row without cells has one empty line in their place.
        const std::string noCells(lineBreak);

        // With one line per cell, each cell carries its indent and line break;
        // with a row on one line, the row line does.
        CellRenderer renderer(s, in.columnAlignment, in.columnTable,
                              s.chbTdDoRady ? std::string_view() : std::string_view(cellIndent),
                              s.chbTdDoRady ? std::string_view() : lineBreak);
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
                    output += headOpen;
                    headOpened = true;
                }
                if (j == h + 1 && h >= 1) {
                    output += headClose;
                    headOpened = false;
                }
                if (j == h + 1) {
                    output += bodyOpen;
                    bodyOpened = true;
                }
            }
            // 5.3 The kind is fixed before the row's tag and holds for its cells.
            RowKind kind = RowKind::Header;
            if (j > h) {
                const int style = styles.next();
                kind = (j == rows && s.chbPosRadek) ? RowKind::LastRow
                       : style == 1                 ? RowKind::Style1
                                                    : RowKind::Style2;
            }
            // 5.4
            output += rowOpen[static_cast<int>(kind)];
            // 5.5
            if (cols == 0) {
                output += noCells;
            } else {
                if (s.chbTdDoRady) {
                    output += cellIndent;
                }
                for (int b = 1; b <= cols;) {
                    const int span =
                        s.chbSlucovatBunky ? MergeSpan(in.grid, true, j, b, cols) : 0;
                    renderer.RenderCell(in.grid, j, b, kind, span, output);
                    b += span >= 1 ? span : 1;
                }
                if (s.chbTdDoRady) {
                    output += lineBreak;
                }
            }
            // 5.6
            output += rowClose;
            result.eVAlignMaxWrittenBack = renderer.eVAlignMaxWrittenBack();
            flush();
        }

        // 6.
        if (s.chbTHeadBody) {
            if (headOpened) {
                output += headClose;
            } else if (bodyOpened) {
                output += bodyClose;
            }
        }
        // 7., 8.
        if (s.chbTable) {
            output += line({}, TagCase(s, "</table>"));
        }
        if (s.chbCentrovat) {
            output += line({}, TagCase(s, "</center>"));
        }
        if (sink != nullptr && !output.empty()) {
            sink->write(output);
            output.clear();
        }
    } catch (const EConvertError& e) {
        result.error = e.what();
        if (s.chbVseDoJedneRadky && result.outputReplaced) {
            // The lines are joined only once the run is complete: a run that
            // stopped leaves its lines as they were written. The same run
            // without the join stops at the same place.
            JSettings separate = s;
            separate.chbVseDoJedneRadky = false;
            const GeneratorInput again{in.grid, in.columnAlignment, separate, in.eZahlavi,
                                       in.eSkupina, in.columnTable};
            return GenerateTable(again, output, nullptr);
        }
    }
    return result;
}

}  // namespace kalupa
