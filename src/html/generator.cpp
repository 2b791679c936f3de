#include "html/generator.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <vector>

#include "cells/row_labels.h"
#include "html/column_cells.h"
#include "html/column_groups.h"
#include "html/escape_markup.h"
#include "html/folded_columns.h"
#include "html/header_ids.h"
#include "html/merge.h"
#include "html/render_cell.h"
#include "html/row_cells.h"
#include "html/row_sections.h"
#include "html/span_layout.h"
#include "html/table_frame.h"
#include "platform/error.h"
#include "platform/letter_case.h"
#include "platform/ordered_blocks.h"
#include "platform/str_to_int.h"

namespace kalupa {
namespace {

constexpr std::size_t kSinkPiece = std::size_t{1} << 20;
constexpr int kBlockRows = 8192;

int numberOr(std::string_view text, int empty) {
    return text.empty() ? empty : StrToInt(text);
}

std::string joined(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (const std::string_view part : parts) {
        out += part;
    }
    return out;
}

// The section lines before data row `j`: the head's opening and closing, the
// body's (and each group's) and the footer's.
void writeSectionLines(const Settings& s, const TableFrame& frame, const RowSections& sections,
                       int j, std::string& out) {
    const int h = sections.headerRows;
    const bool footer = j == sections.footerStart;
    if (s.headAndBody) {
        if (j == 1 && h >= 1) {
            out += frame.headOpen;
        }
        if (j == h + 1 && h >= 1) {
            out += frame.headClose;
        }
        if (j == h + 1 && !footer) {
            out += frame.bodyOpen;
        } else if (sections.startsGroup(j)) {
            out += frame.bodyClose;
            out += frame.bodyOpen;
        }
        if (footer && h >= 0 && j > h + 1) {
            out += frame.bodyClose;
        }
    }
    if (footer) {
        out += frame.footOpen;
    }
}

// Writes data rows [first, last); `styles` stands as after the rows before
// `first`, and so do the spans of `cells`, which writes the cells unless they
// are plain (no row spans, no header markup). Calls afterRow() after each row.
template <typename AfterRow>
void writeRows(const GeneratorInput& in, const TableFrame& frame, const RowSections& sections,
               const FoldedColumns& folded, int first, int last, RowStyleCounter& styles,
               CellRenderer& renderer, RowCells* cells, std::string& out, AfterRow&& afterRow) {
    const Settings& s = in.settings;
    const int h = sections.headerRows;
    const int rows = sections.rows;
    const int cols = in.grid.columnCount() - 1;
    for (int j = first; j < last; ++j) {
        writeSectionLines(s, frame, sections, j, out);
        // The kind is fixed before the row's tag and holds for its cells.
        RowKind kind = RowKind::Header;
        if (j > h) {
            const int style = styles.next();
            kind = (sections.isFooter(j) || (j == rows && s.lastRowStyle)) ? RowKind::LastRow
                   : style == 1                                            ? RowKind::Style1
                                                                           : RowKind::Style2;
        }
        // A row that cells above cover whole is no row of the markup.
        if (cells != nullptr && cells->withoutCells(j)) {
            afterRow();
            continue;
        }
        out += frame.rowOpen[static_cast<int>(kind)];
        if (cols == 0) {
            out += frame.lineBreak;  // one empty line in place of the cells
        } else {
            if (s.rowOnOneLine) {
                out += frame.cellIndent;
            }
            if (cells != nullptr) {
                cells->write(j, kind, renderer, out);
            } else {
                for (int b = 1; b <= cols;) {
                    const int span = s.mergeCells ? MergeSpan(in.grid, true, j, b, cols) : 0;
                    renderer.RenderCell(in.grid, j, b, kind, folded.colSpan(b, span), out);
                    b += span >= 1 ? span : 1;
                }
            }
            if (s.rowOnOneLine) {
                out += frame.lineBreak;
            }
        }
        out += frame.rowClose;
        afterRow();
    }
}

CellRenderer makeRenderer(const GeneratorInput& in, const TableFrame& frame,
                          const ColumnCells& columnCells) {
    // With one line per cell, each cell carries its indent and line break;
    // with a row on one line, the row line does.
    const bool ownLines = !in.settings.rowOnOneLine;
    CellRenderer renderer(in.settings, in.columnAlignment, in.columnTable,
                          ownLines ? std::string_view(frame.cellIndent) : std::string_view(),
                          ownLines ? std::string_view(frame.lineBreak) : std::string_view(),
                          &columnCells, in.inlineAlignment);
    // Cells read while escaping hold a line feed where their lines broke
    // (Settings::readingCellBreak); the break text is the program's own
    // markup, put in after the escaping, and in place of the line feeds of
    // cells read so and written without it.
    if (in.settings.escapeMarkup) {
        renderer.EscapeContent(in.settings.cellBreak);
    } else if (in.grid.lineFeeds() > 0) {
        renderer.BreakLines(in.settings.cellBreak);
    }
    return renderer;
}

// How the rows of a run are laid out: their sections, the row headers, and
// the ids of the header markup, worked out before any row is written.
struct RowPlan {
    RowSections sections;
    int headerColumns = 0;
    std::optional<HeaderIds> ids;
    bool plainCells = true;  // no row spans and no header markup

    RowPlan(const GeneratorInput& in, int h, int footerRows, int headerColumnCount, int groupSize) {
        const Settings& s = in.settings;
        const int rows = in.grid.rowCount() - 1;
        sections = RowSections::Of(rows, h, footerRows,
                                   s.groupBodies && s.headAndBody ? std::max(groupSize, 1) : 0);
        headerColumns = std::clamp(headerColumnCount, 0, in.grid.columnCount() - 1);
        plainCells = !s.rowSpans && headerColumns == 0 && !s.accessibleHeaders && !s.headerIds;
        if (s.headerIds) {
            ids.emplace(in, sections, headerColumns);
        }
        if (s.rowSpans) {
            withoutCells = SpanLayout::RowsWithoutCells(in.grid, s.mergeCells, sections);
        }
        columnCells = ColumnCellsOf(in.grid, in.columnAlignment, s, h);
        folded = FoldedColumns::Of(in.grid, s.mergeCells, s.rowSpans, sections);
    }
    std::optional<RowCells> cells(const GeneratorInput& in) const {
        std::optional<RowCells> made;
        if (!plainCells) {
            made.emplace(in, sections, headerColumns, ids ? &*ids : nullptr, &withoutCells,
                         &folded);
        }
        return made;
    }
    std::vector<int> withoutCells;  // rows that cells above cover whole
    ColumnCells columnCells;        // data labels and fraction widths
    FoldedColumns folded;           // columns that no cell starts in
};

// Renders the rows in blocks on several threads and hands the blocks to the
// sink in order. Only for runs whose numbers are all valid, so that no block
// can stop on one. Returns whether a renderer took 1 for an empty
// valignMaxLength.
bool writeRowsInBlocks(const GeneratorInput& in, const TableFrame& frame, const RowPlan& plan,
                       int groupSize, int threads, OutputSink& sink) {
    const int rows = in.grid.rowCount() - 1;
    const int h = plan.sections.headerRows;
    std::vector<CellRenderer> renderers;
    renderers.reserve(static_cast<std::size_t>(threads));
    for (int t = 0; t < threads; ++t) {
        renderers.push_back(makeRenderer(in, frame, plan.columnCells));
    }
    const int blocks = (rows + kBlockRows - 1) / kBlockRows;
    // The spans reaching into each block, from the rows before it.
    std::vector<SpanLayout::State> spans;
    if (!plan.plainCells && in.settings.rowSpans) {
        std::vector<int> firstRows;
        for (int block = 0; block < blocks; ++block) {
            firstRows.push_back(1 + block * kBlockRows);
        }
        spans =
            SpanLayout(in.grid, in.settings.mergeCells, true).statesAt(firstRows, plan.sections);
    }
    // Each block starts from the row styles as they stand after the rows
    // before it.
    auto render = [&](CellRenderer& renderer, int block, std::string& text) {
        const int first = 1 + block * kBlockRows;
        const int last = std::min(rows + 1, first + kBlockRows);
        const long long bodyBefore = std::max(0, first - 1 - std::max(h, 0));
        RowStyleCounter styles = RowStyleCounter::After(groupSize, bodyBefore);
        std::optional<RowCells> cells = plan.cells(in);
        if (cells && !spans.empty()) {
            cells->setState(spans[static_cast<std::size_t>(block)]);
        }
        writeRows(in, frame, plan.sections, plan.folded, first, last, styles, renderer,
                  cells ? &*cells : nullptr, text, [] {});
    };
    RenderBlocksInOrder(blocks, renderers, render,
                        [&sink](std::string_view text) { sink.write(text); });
    return std::any_of(renderers.begin(), renderers.end(),
                       [](const CellRenderer& r) { return r.valignMaxLengthWrittenBack(); });
}

// The header rows and the body in row-style groups, in memory or, for a large
// table with a sink, on several threads.
void writeBody(const GeneratorInput& in, const TableFrame& frame, const RowPlan& plan,
               int groupSize, std::string& output, OutputSink* sink, int threads,
               GeneratorResult& result) {
    const int rows = in.grid.rowCount() - 1;
    const bool parallel =
        sink != nullptr && threads > 1 && rows > 2 * kBlockRows && GeneratorNumbersValid(in);
    if (parallel) {
        sink->write(output);
        output.clear();
        result.valignMaxLengthWrittenBack =
            writeRowsInBlocks(in, frame, plan, groupSize, threads, *sink);
        return;
    }
    CellRenderer renderer = makeRenderer(in, frame, plan.columnCells);
    RowStyleCounter styles(groupSize);
    std::optional<RowCells> cells = plan.cells(in);
    writeRows(in, frame, plan.sections, plan.folded, 1, rows + 1, styles, renderer,
              cells ? &*cells : nullptr, output, [&] {
                  result.valignMaxLengthWrittenBack = renderer.valignMaxLengthWrittenBack();
                  if (sink != nullptr && output.size() >= kSinkPiece) {
                      sink->write(output);
                      output.clear();
                  }
              });
}

// Closes the section still open after the last row, if any: the footer; or
// the head when every row is a header row, the body when there are body rows
// after a header count of 0 or more.
void closeSection(const Settings& s, const TableFrame& frame, const RowSections& sections,
                  std::string& output) {
    const int rows = sections.rows;
    const int h = sections.headerRows;
    if (sections.footerStart <= rows) {
        output += frame.footClose;
        return;
    }
    if (!s.headAndBody || rows < 1) {
        return;
    }
    if (h >= 1 && rows <= h) {
        output += frame.headClose;
    } else if (h >= 0 && rows >= h + 1) {
        output += frame.bodyClose;
    }
}

}  // namespace

std::string TagCase(const Settings& settings, std::string_view text) {
    return settings.upperCaseTags ? AnsiUpperCase(text) : std::string(text);
}

std::string SpacedAttributes(std::string_view attributes) {
    if (attributes.empty() || attributes.front() == ' ') {
        return std::string(attributes);
    }
    return joined({" ", attributes});
}

bool GeneratorNumbersValid(const GeneratorInput& in) {
    auto valid = [](std::string_view text) { return text.empty() || TryStrToInt(text); };
    return valid(in.groupSize) && valid(in.headerRows) && valid(in.settings.indentSpaces) &&
           valid(in.settings.valignMaxLength) && valid(in.settings.footerRows) &&
           valid(in.settings.headerColumns);
}

GeneratorResult GenerateTable(const GeneratorInput& in, std::string& output, OutputSink* sink,
                              int threads) {
    const Settings& s = in.settings;
    GeneratorResult result;
    const int rows = in.grid.rowCount() - 1;
    try {
        // Numbers read before the output is touched.
        const int groupSize = numberOr(in.groupSize, 1);
        const int footerRows = numberOr(s.footerRows, 0);
        const int headerColumns = numberOr(s.headerColumns, 0);
        const TableFrame frame(s, IndentUnitOf(s));

        output.clear();
        result.outputReplaced = true;
        if (s.centreTable) {
            output += frame.centerOpen;
        }
        if (s.tableTag) {
            output += frame.tableOpen;
        }
        output += frame.captionLine;
        const int columns = in.grid.columnCount() - 1;
        if (s.columnGroups && rows < 1) {
            output += ColumnGroupLines(s, frame, in.columnTable, columns);
        }

        // The header count is read at the first data row; an empty one
        // becomes "1", and nothing else changes it during the run.
        if (rows >= 1) {
            result.headerRowsWrittenBack = in.headerRows.empty();
            const int read = in.headerRows.empty() ? 1 : StrToInt(in.headerRows);
            // Beyond the rows, or below 0, a count makes no further difference.
            const int h = std::clamp(read, -1, rows);
            const RowPlan plan(in, h, footerRows, headerColumns, groupSize);
            // The <col>s count the table's columns: none for a folded one.
            if (s.columnGroups) {
                output += ColumnGroupLines(s, frame, in.columnTable, columns, &plan.folded);
            }
            writeBody(in, frame, plan, groupSize, output, sink, threads, result);
            closeSection(s, frame, plan.sections, output);
        }
        if (s.tableTag) {
            output += frame.tableClose;
        }
        if (s.centreTable) {
            output += frame.centerClose;
        }
        if (sink != nullptr && !output.empty()) {
            sink->write(output);
            output.clear();
        }
    } catch (const EConvertError& e) {
        result.error = e.what();
        result.errorEnglish = e.text(Language::English);
        if (s.allOnOneLine && result.outputReplaced) {
            // The lines are joined only once the run is complete: a run that
            // stopped leaves its lines as they were written. The same run
            // without the join stops at the same place.
            Settings separate = s;
            separate.allOnOneLine = false;
            const GeneratorInput again{in.grid,       in.columnAlignment, separate,
                                       in.headerRows, in.groupSize,       in.columnTable};
            return GenerateTable(again, output, nullptr);
        }
    }
    return result;
}

}  // namespace kalupa
