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
#include "html/row_plan.h"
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

// The section lines as the frame writes them.
SectionLines sectionLinesOf(const TableFrame& frame) {
    return {frame.headOpen,  frame.headClose, frame.bodyOpen,
            frame.bodyClose, frame.footOpen,  frame.footClose};
}

// How the rows of a run are laid out: their order and sections, the row
// headers, and the ids of the header markup, worked out before any row is
// written.
struct CellPlan {
    RowPlan rows;
    RowSections sections;
    SectionLines lines;
    int headerColumns = 0;
    std::optional<HeaderIds> ids;
    bool plainCells = true;         // no row spans and no header markup
    std::vector<int> withoutCells;  // rows that cells above cover whole
    ColumnCells columnCells;        // data labels and fraction widths
    FoldedColumns folded;           // columns that no cell starts in

    CellPlan(const GeneratorInput& in, const TableFrame& frame, int h, int footerRows,
             int headerColumnCount, int groupSize)
        : rows(in.settings, in.grid.rowCount() - 1, h, footerRows, groupSize),
          sections(rows.sections()),
          lines(sectionLinesOf(frame)) {
        const Settings& s = in.settings;
        headerColumns = std::clamp(headerColumnCount, 0, in.grid.columnCount() - 1);
        plainCells = !s.rowSpans && headerColumns == 0 && !s.accessibleHeaders && !s.headerIds;
        if (s.headerIds) {
            ids.emplace(in, sections, headerColumns);
        }
        if (s.rowSpans) {
            withoutCells = SpanLayout::RowsWithoutCells(in.grid, s.mergeCells, sections);
        }
        columnCells = ColumnCellsOf(in.grid, in.columnAlignment, s, sections.headerRows);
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
};

// The cells of data row `j`, of `kind`: those `cells` writes unless they are
// plain (no row spans, no header markup), else one after another with their
// column merges.
void writeCells(const GeneratorInput& in, const CellPlan& plan, int j, RowKind kind,
                CellRenderer& renderer, RowCells* cells, std::string& out) {
    if (cells != nullptr) {
        cells->write(j, kind, renderer, out);
        return;
    }
    const int cols = in.grid.columnCount() - 1;
    for (int b = 1; b <= cols;) {
        const int span = in.settings.mergeCells ? MergeSpan(in.grid, true, j, b, cols) : 0;
        renderer.RenderCell(in.grid, j, b, kind, plan.folded.colSpan(b, span), out);
        b += span >= 1 ? span : 1;
    }
}

// Writes data rows [first, last); `styles` stands as after the rows before
// `first`, and so do the spans of `cells`. Calls afterRow() after each row.
template <typename AfterRow>
void writeRows(const GeneratorInput& in, const TableFrame& frame, const CellPlan& plan, int first,
               int last, RowStyleCounter& styles, CellRenderer& renderer, RowCells* cells,
               std::string& out, AfterRow&& afterRow) {
    const Settings& s = in.settings;
    const int cols = in.grid.columnCount() - 1;
    auto put = [&out](std::string_view line) { out += line; };
    for (int j = first; j < last; ++j) {
        plan.rows.linesBefore(j, plan.lines, put);
        const RowKind kind = plan.rows.kindOf(j, styles);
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
            writeCells(in, plan, j, kind, renderer, cells, out);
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

// Renders the rows in blocks on several threads and hands the blocks to the
// sink in order. Only for runs whose numbers are all valid, so that no block
// can stop on one. Returns whether a renderer took 1 for an empty
// valignMaxLength.
bool writeRowsInBlocks(const GeneratorInput& in, const TableFrame& frame, const CellPlan& plan,
                       int threads, OutputSink& sink) {
    const int rows = in.grid.rowCount() - 1;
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
        firstRows.reserve(static_cast<std::size_t>(std::max(blocks, 0)));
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
        RowStyleCounter styles = plan.rows.stylesBefore(first);
        std::optional<RowCells> cells = plan.cells(in);
        if (cells && !spans.empty()) {
            cells->setState(spans[static_cast<std::size_t>(block)]);
        }
        writeRows(in, frame, plan, first, last, styles, renderer, cells ? &*cells : nullptr, text,
                  [] {});
    };
    RenderBlocksInOrder(blocks, renderers, render,
                        [&sink](std::string_view text) { sink.write(text); });
    return std::any_of(renderers.begin(), renderers.end(),
                       [](const CellRenderer& r) { return r.valignMaxLengthWrittenBack(); });
}

// The header rows and the body in row-style groups, in memory or, for a large
// table with a sink, on several threads.
void writeBody(const GeneratorInput& in, const TableFrame& frame, const CellPlan& plan,
               std::string& output, OutputSink* sink, int threads, GeneratorResult& result) {
    const int rows = in.grid.rowCount() - 1;
    const bool parallel =
        sink != nullptr && threads > 1 && rows > 2 * kBlockRows && GeneratorNumbersValid(in);
    if (parallel) {
        sink->write(output);
        output.clear();
        result.valignMaxLengthWrittenBack = writeRowsInBlocks(in, frame, plan, threads, *sink);
        return;
    }
    CellRenderer renderer = makeRenderer(in, frame, plan.columnCells);
    RowStyleCounter styles = plan.rows.stylesBefore(1);
    std::optional<RowCells> cells = plan.cells(in);
    writeRows(in, frame, plan, 1, rows + 1, styles, renderer, cells ? &*cells : nullptr, output,
              [&] {
                  result.valignMaxLengthWrittenBack = renderer.valignMaxLengthWrittenBack();
                  if (sink != nullptr && output.size() >= kSinkPiece) {
                      sink->write(output);
                      output.clear();
                  }
              });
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
            const CellPlan plan(in, frame, h, footerRows, headerColumns, groupSize);
            // The <col>s count the table's columns: none for a folded one.
            if (s.columnGroups) {
                output += ColumnGroupLines(s, frame, in.columnTable, columns, &plan.folded);
            }
            writeBody(in, frame, plan, output, sink, threads, result);
            plan.rows.linesAfterLast(plan.lines,
                                     [&output](std::string_view line) { output += line; });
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
