#include "cli/streaming_convert.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <vector>

#include "cells/line_scan.h"
#include "cells/spreadsheet_cells.h"
#include "document/document.h"
#include "document/settings_table.h"
#include "html/data_labels.h"
#include "html/header_ids.h"
#include "html/merge.h"
#include "html/stream_render.h"
#include "html/stream_spans.h"
#include "import/csv_records.h"
#include "platform/byte_buffer.h"
#include "platform/cp1250.h"
#include "platform/file_handle.h"
#include "platform/ordered_blocks.h"
#include "platform/parallel_for.h"
#include "platform/str_to_int.h"
#include "platform/text_encoding.h"
#include "platform/utf8_wide.h"

namespace kalupa {
namespace {

// Texts longer than this (possible only in a parameter file written by hand)
// would make single cells larger than a block of rows should be.
constexpr std::size_t kLongestStreamedText = std::size_t{64} << 10;
// The indent is copied into every cell's markup.
constexpr long long kLargestStreamedIndent = 4096;

bool hasDefault(const Document& document, const SettingDescriptor& setting) {
    switch (setting.kind) {
        case SettingKind::Flag:
            return document.flag(setting) == (setting.defaultValue == "1");
        case SettingKind::Choice:
            return document.choice(setting) == (setting.defaultValue == "1" ? 1 : 0);
        case SettingKind::Text:
        case SettingKind::Number:
        case SettingKind::Memo:
            break;
    }
    return document.text(setting) == setting.defaultValue;
}

bool validNumber(std::string_view text) {
    return text.empty() || TryStrToInt(text).has_value();
}

// The first place at or after `from` where a line starts (right after a line
// break; a CR LF is never split), or the end of the text; none when no line
// break comes within `limit` bytes.
std::optional<std::uint64_t> lineStartFrom(const TextSource& source, std::uint64_t from,
                                           std::size_t limit) {
    const std::uint64_t size = source.size();
    if (from == 0 || from >= size) {
        return std::min(from, size);
    }
    constexpr std::size_t kLook = std::size_t{16} << 10;
    char buffer[kLook + 1];
    std::uint64_t pos = from - 1;  // the line break may stand just before `from`
    while (pos < size) {
        const std::size_t got = source.readAt(pos, buffer, kLook + 1);
        const std::size_t looked = std::min(got, kLook);
        for (std::size_t i = 0; i < looked; ++i) {
            if (buffer[i] == '\n') {
                return pos + i + 1;
            }
            if (buffer[i] == '\r') {
                return pos + i + 1 + (i + 1 < got && buffer[i + 1] == '\n' ? 1 : 0);
            }
        }
        pos += looked;
        if (pos - from > limit) {
            return std::nullopt;
        }
    }
    return size;
}

// Reads bytes [begin, end) of the source into `out`.
void readRange(const TextSource& source, std::uint64_t begin, std::uint64_t end, ByteBuffer& out) {
    const auto count = static_cast<std::size_t>(end - begin);
    out.clear();
    char* at = out.room(count);
    std::size_t got = 0;
    while (got < count) {
        const std::size_t n = source.readAt(begin + got, at + got, count - got);
        if (n == 0) {
            throw ReadError::InputChanged();
        }
        got += n;
    }
    out.setEnd(at + count);
}

// The blocks of the text and what the first pass found in them.
struct TextScan {
    std::vector<std::uint64_t> begins;  // of each block, then the text's end
    std::vector<std::uint64_t> firstRows;
    TextShape shape;
    bool longLine = false;
    bool quotedCell = false;
    bool nulByte = false;  // the grid's reading refuses it, naming its line
    bool invalidUtf8 = false;
    bool multiByteUtf8 = false;
};

TextScan scanText(const TextSource& source, const StreamOptions& options, bool lookForQuotes,
                  bool lookAtUtf8) {
    const std::uint64_t size = source.size();
    // Very large texts take larger blocks, so that the blocks' list stays small.
    const std::uint64_t blockBytes = std::max<std::uint64_t>(options.blockBytes, size >> 20);
    const std::uint64_t blocks = (size + blockBytes - 1) / blockBytes;
    TextScan scan;
    scan.begins.assign(blocks + 1, 0);
    scan.firstRows.assign(blocks, 0);
    std::vector<TextShape> shapes(blocks);
    std::atomic<std::uint64_t> next{0};
    std::atomic<bool> longLine{false};
    std::atomic<bool> quoted{false};
    std::atomic<bool> nul{false};
    std::atomic<bool> invalid{false};
    std::atomic<bool> multiByte{false};
    const int threads = static_cast<int>(std::clamp<std::uint64_t>(
        blocks, 1, static_cast<std::uint64_t>(std::max(options.threads, 1))));
    RunInParts(threads, [&](int) {
        ByteBuffer text;
        for (std::uint64_t k = next++; k < blocks && !longLine && !nul; k = next++) {
            const std::optional<std::uint64_t> begin =
                lineStartFrom(source, k * blockBytes, options.longestLine);
            const std::optional<std::uint64_t> end =
                lineStartFrom(source, (k + 1) * blockBytes, options.longestLine);
            if (!begin || !end) {
                longLine = true;
                break;
            }
            scan.begins[k] = *begin;
            readRange(source, *begin, *end, text);
            const std::string_view view = text;
            shapes[k] = ScanTextShape(view);
            if (shapes[k].longestLine > options.longestLine) {
                longLine = true;
            }
            if (lookForQuotes && HasQuotedCell(view)) {
                quoted = true;
            }
            if (view.find('\0') != std::string_view::npos) {
                nul = true;
            }
            if (lookAtUtf8) {
                const Utf8Scan utf8 = ScanUtf8(view);
                if (utf8 == Utf8Scan::Invalid) {
                    invalid = true;
                } else if (utf8 == Utf8Scan::MultiByte) {
                    multiByte = true;
                }
            }
        }
    });
    scan.begins[blocks] = size;
    scan.longLine = longLine;
    scan.quotedCell = quoted;
    scan.nulByte = nul;
    scan.invalidUtf8 = invalid;
    scan.multiByteUtf8 = multiByte;
    std::uint64_t rows = 0;
    for (std::uint64_t k = 0; k < blocks; ++k) {
        scan.firstRows[k] = rows + 1;
        rows += shapes[k].lines;
        scan.shape.add(shapes[k]);
    }
    return scan;
}

// How a block's bytes become the lines the renderer takes: a text's own,
// or a CSV file's records made lines of tab-separated cells; then the
// program's text, decoded from UTF-8 when the text is in it.
struct BlockReading {
    TextEncoding from = TextEncoding::Windows1250;
    // A text's first block drops a UTF-8 byte-order mark; a CSV file's mark
    // stands before its records.
    bool firstDropsMark = true;
    std::optional<char> csvSeparator;
    std::string csvCellBreak;

    // The lines of bytes [begin, end) of `source`, made in the buffers given.
    std::string_view read(const TextSource& source, std::uint64_t begin, std::uint64_t end,
                          bool first, ByteBuffer& input, ByteBuffer& records,
                          ByteBuffer& decoded) const {
        readRange(source, begin, end, input);
        std::string_view lines = input;
        if (csvSeparator) {
            records.clear();
            AppendCsvRecordsAsLines(lines, *csvSeparator, csvCellBreak, records);
            lines = records;
        }
        if (from == TextEncoding::Utf8) {
            // Into the buffer, with room for the most the bytes can give:
            // room that is not written costs no memory.
            decoded.clear();
            char* at = decoded.room(kUtf8TextGrowth * lines.size());
            decoded.setEnd(WriteUtf8AsText(lines, first && firstDropsMark, at));
            lines = decoded;
        }
        return lines;
    }
};

// What the blocks of a table with merged or joined cells need of each
// other, from a walk over the rows that can matter.
TableSpans streamedSpans(const TextSource& source, const TextScan& scan,
                         const BlockReading& reading, const Settings& settings, const RowPlan& plan,
                         const TableShape& shape) {
    // A span ends where its section does: the head, the body or each group
    // of it, the footer, as the row plan lays them out.
    SpanSections sections;
    sections.rows = plan.rows();
    sections.headerRows = plan.headerRows();
    sections.footerStart = plan.footerStart();
    sections.groupRows = plan.groupRows();
    // The walk reads the lines undecoded: decoding changes no tab, line
    // break, "^" or "~", and no cell's emptiness, but for the mark a UTF-8
    // text starts with, which is dropped.
    BlockReading undecoded = reading;
    undecoded.from = TextEncoding::Windows1250;
    ByteBuffer input;
    ByteBuffer records;
    ByteBuffer decoded;
    return ResolveTableSpans(
        scan.firstRows.size(), scan.firstRows,
        [&](std::size_t block) {
            std::string_view lines =
                undecoded.read(source, scan.begins[block], scan.begins[block + 1], block == 0,
                               input, records, decoded);
            if (block == 0 && reading.from == TextEncoding::Utf8 && reading.firstDropsMark &&
                StartsWithByteOrderMark(lines)) {
                lines.remove_prefix(3);
            }
            return lines;
        },
        static_cast<int>(std::min<std::size_t>(shape.columns, INT_MAX - 1)), sections,
        settings.mergeCells, settings.rowSpans);
}

// One rendering thread's renderer and buffers.
struct BlockWorker {
    std::unique_ptr<TextTableRenderer> renderer;
    ByteBuffer input;
    ByteBuffer records;  // a CSV block's records as lines
    ByteBuffer decoded;  // the block's text, when it is decoded from UTF-8
    ByteBuffer utf8;     // the block's lines in UTF-8, when the renderer takes them so
};

// Stops the rendering once the output has failed.
struct OutputFailed {};

// Calls visit(row, column, span, text) for each cell that starts in the
// lines of a streamed table's first `headerLines` rows, read block by block
// from the blocks that hold them: a head of many rows is never in memory
// whole. With merged or joined cells the head is laid out as the grid's span
// layout lays it out (a section of its own): a cell spans `span` columns (0
// for no colspan) and one covered from above is no cell; else each field is
// a cell of its own.
template <typename Visit>
void visitHeadCells(const TextSource& source, const TextScan& scan, const BlockReading& reading,
                    const Settings& settings, const TableShape& shape, std::uint64_t headerLines,
                    Visit&& visit) {
    ByteBuffer input;
    ByteBuffer records;
    ByteBuffer decoded;
    const bool laidOut = settings.mergeCells || settings.rowSpans;
    TextSpanLayout layout(static_cast<int>(std::min<std::size_t>(shape.columns, INT_MAX - 1)),
                          settings.mergeCells, settings.rowSpans);
    LineFields line;
    std::uint64_t row = 1;
    for (std::size_t k = 0; k < scan.firstRows.size() && row <= headerLines; ++k) {
        const std::string_view lines = reading.read(source, scan.begins[k], scan.begins[k + 1],
                                                    k == 0, input, records, decoded);
        const char* p = lines.data();
        const char* const end = p + lines.size();
        for (; row <= headerLines && p < end; ++row) {
            if (laidOut) {
                p = line.cutLine(p, end);
                layout.layRow(
                    line, row == 1, [](const LaidCell&) {}, [](LaidCell&) {},
                    [&](int col, int span) {
                        visit(row, col, span, line.field(col));
                        return -1LL;
                    });
                continue;
            }
            for (int col = 1;; ++col) {
                const char* cellEnd = FindCellEnd(p, end);
                visit(row, col, 0, std::string_view(p, static_cast<std::size_t>(cellEnd - p)));
                if (cellEnd < end && *cellEnd == '\t') {
                    p = cellEnd + 1;
                    continue;
                }
                p = PastLineBreak(cellEnd, end);
                break;
            }
        }
    }
}

// The number of header rows whose cells the body's cells refer to: none
// without body rows.
std::uint64_t headerLinesBeforeBody(std::string_view headerRowsText, const TableShape& shape,
                                    const TextScan& scan) {
    const long long h = headerRowsText.empty() ? 1 : StrToInt(headerRowsText);
    if (h < 1 || static_cast<std::uint64_t>(h) >= shape.rows || scan.firstRows.empty()) {
        return 0;
    }
    return static_cast<std::uint64_t>(h);
}

// The data labels of a streamed table, from the lines of its header rows.
std::vector<std::string> streamedDataLabels(const TextSource& source, const TextScan& scan,
                                            const BlockReading& reading, const Settings& settings,
                                            std::uint64_t headerLines, const TableShape& shape) {
    DataLabels labels(static_cast<int>(shape.columns), settings.escapeMarkup);
    if (headerLines > 0) {
        visitHeadCells(source, scan, reading, settings, shape, headerLines,
                       [&](std::uint64_t, int col, int span, std::string_view text) {
                           labels.addHeader(col, std::max(span, 1),
                                            StripMergeMarker(text, settings.mergeCells));
                       });
    }
    return labels.attributes();
}

// The ids of a streamed table's header rows, each header cell with a text
// over the columns it spans.
HeaderIds streamedHeaderIds(const TextSource& source, const TextScan& scan,
                            const BlockReading& reading, const Settings& settings,
                            std::uint64_t headerLines, const TableShape& shape) {
    const int columns = static_cast<int>(shape.columns);
    HeaderIds ids(settings.headerIdPrefix, columns,
                  settings.headerColumns.empty() ? 0 : StrToInt(settings.headerColumns));
    if (headerLines > 0) {
        visitHeadCells(source, scan, reading, settings, shape, headerLines,
                       [&](std::uint64_t row, int col, int span, std::string_view text) {
                           if (!StripMergeMarker(text, settings.mergeCells).empty()) {
                               ids.addColumnHeader(static_cast<int>(row), col, span);
                           }
                       });
    }
    return ids;
}

}  // namespace

bool StreamingAllowed(const Document& document) {
    for (const SettingDescriptor& setting : SettingsTable()) {
        if (setting.textPath == TextPathUse::NotRead) {
            continue;
        }
        if (setting.textPath == TextPathUse::NeedsCells && !hasDefault(document, setting)) {
            return false;
        }
        if (setting.kind == SettingKind::Text &&
            document.text(setting).size() > kLongestStreamedText) {
            return false;
        }
    }
    const Settings& s = document.settings();
    // The alignment the window remembered is the grid's to apply, by the
    // columns it counts.
    if (s.rememberAlignment && !document.rememberedAlignment().empty()) {
        return false;
    }
    if (!validNumber(document.headerRowsText()) || !validNumber(document.groupSizeText()) ||
        !validNumber(s.indentSpaces) || !validNumber(s.valignMaxLength) ||
        !validNumber(s.footerRows) || !validNumber(s.headerColumns)) {
        return false;
    }
    // The headers of a data cell over several rows name the row headers of
    // each of them, which may stand blocks further on: row spans with ids
    // and row headers are the grid's to write.
    if (s.rowSpans && s.headerIds && !s.headerColumns.empty() && StrToInt(s.headerColumns) > 0) {
        return false;
    }
    if (s.indent && s.indentUnit != IndentUnit::Tab && !s.indentSpaces.empty() &&
        StrToInt(s.indentSpaces) > kLargestStreamedIndent) {
        return false;
    }
    const CellGrid& columns = document.columns().grid;
    for (int row = 1; row < columns.writtenRowCount(); ++row) {
        for (int col = 1; col < ColumnTable::kColumns; ++col) {
            if (columns.cell(col, row).size() > kLongestStreamedText) {
                return false;
            }
        }
    }
    return true;
}

namespace {

// What the cells of every row take from the header rows, read from them
// before any row is written: the data labels and the header rows' ids.
struct HeadKnowledge {
    ColumnCells columnCells;
    std::optional<HeaderIds> ids;
};

HeadKnowledge readHead(const Document& document, const TextSource& source, const TextScan& scan,
                       const BlockReading& reading, const TableShape& shape) {
    const Settings& settings = document.settings();
    const std::uint64_t headerLines = headerLinesBeforeBody(document.headerRowsText(), shape, scan);
    HeadKnowledge head;
    if (settings.dataLabels) {
        head.columnCells.dataLabels =
            streamedDataLabels(source, scan, reading, settings, headerLines, shape);
    }
    if (settings.headerIds) {
        head.ids.emplace(streamedHeaderIds(source, scan, reading, settings, headerLines, shape));
    }
    return head;
}

// One worker with a renderer of its own for each thread, as many as there
// are blocks at most. `head` must outlive the renderers.
std::vector<BlockWorker> makeWorkers(const Document& document, const TableShape& shape,
                                     const StreamOptions& options, const HeadKnowledge& head,
                                     int blocks) {
    const int threads = std::clamp(blocks, 1, std::max(options.threads, 1));
    std::vector<BlockWorker> workers(static_cast<std::size_t>(threads));
    for (BlockWorker& worker : workers) {
        worker.renderer = std::make_unique<TextTableRenderer>(
            document.settings(), options.alignment, document.columns().grid,
            document.headerRowsText(), document.groupSizeText(), shape, options.to,
            &head.columnCells, head.ids ? &*head.ids : nullptr);
    }
    return workers;
}

// UTF-8 markup holds the characters Windows-1250 lacks instead of their
// references, as the grid's encoding writes them; no reference spans two
// rows, so each piece is rewritten on its own.
void writeLacked(TextEncoding to, ByteBuffer& bytes) {
    if (to == TextEncoding::Utf8) {
        bytes.resize(WriteLackedCharacters(bytes.data(), bytes.size()));
    }
}

// Block `block`'s lines as its worker's renderer takes them.
std::string_view blockLines(const TextSource& source, const TextScan& scan,
                            const BlockReading& reading, BlockWorker& worker, int block) {
    const auto k = static_cast<std::size_t>(block);
    std::string_view lines = reading.read(source, scan.begins[k], scan.begins[k + 1], block == 0,
                                          worker.input, worker.records, worker.decoded);
    if (worker.renderer->takesUtf8Lines()) {
        worker.utf8.clear();
        char* at = worker.utf8.room(3 * lines.size() + 64);
        worker.utf8.setEnd(cp1250::writeUtf8Fast(lines, at));
        lines = worker.utf8;
    }
    return lines;
}

// Renders the rows of every block into the output, side by side; returns
// false once the output has failed (it says why).
bool renderBlocks(const TextSource& source, const TextScan& scan, const BlockReading& reading,
                  const StreamOptions& options, std::vector<BlockWorker>& workers,
                  MarkupOutput& output) {
    const auto blocks = static_cast<int>(scan.firstRows.size());
    auto render = [&](BlockWorker& worker, int block, ByteBuffer& text, auto& handOver) {
        if (output.failed()) {
            throw OutputFailed{};
        }
        const std::string_view lines = blockLines(source, scan, reading, worker, block);
        text.clear();
        worker.renderer->renderRows(lines, scan.firstRows[static_cast<std::size_t>(block)], text,
                                    options.pieceBytes, [&](ByteBuffer& piece) {
                                        writeLacked(options.to, piece);
                                        handOver(piece);
                                    });
        writeLacked(options.to, text);
    };
    try {
        if (const std::optional<std::uint64_t> start = output.position()) {
            // Each thread writes its own blocks in their places.
            const std::uint64_t end = RenderBlocksAtOffsets<ByteBuffer>(
                blocks, workers, render,
                [&output](std::uint64_t offset, std::string_view bytes) {
                    output.writeAt(offset, bytes);
                },
                *start);
            output.skipTo(end);
        } else {
            RenderBlocksInOrderHandingOver<ByteBuffer>(
                blocks, workers, render,
                [&output](std::string_view bytes) { output.write(bytes); });
        }
    } catch (const OutputFailed&) {
        return false;
    }
    return true;
}

// Renders the blocks `scan` found, read as `reading` says, into the output.
void renderStreamed(const Document& document, const TextSource& source, const TextScan& scan,
                    const BlockReading& reading, const TableShape& shape,
                    const StreamOptions& options, MarkupOutput& output) {
    const Settings& settings = document.settings();
    const HeadKnowledge head = readHead(document, source, scan, reading, shape);
    std::vector<BlockWorker> workers =
        makeWorkers(document, shape, options, head, static_cast<int>(scan.firstRows.size()));
    const TextTableRenderer& first = *workers.front().renderer;
    // Merged and joined cells: what each block needs of the others, in the
    // sections the renderers' row plan gives.
    std::optional<TableSpans> spans;
    if (settings.mergeCells || settings.rowSpans) {
        spans = streamedSpans(source, scan, reading, settings, first.plan(), shape);
        for (BlockWorker& worker : workers) {
            worker.renderer->useSpans(*spans, document.columns().grid);
        }
    }
    ByteBuffer frame;
    first.renderHead(frame);
    writeLacked(options.to, frame);
    output.write(frame);
    if (!renderBlocks(source, scan, reading, options, workers, output)) {
        return;  // the output says why
    }
    frame.clear();
    first.renderTail(frame);
    writeLacked(options.to, frame);
    output.write(frame);
}

}  // namespace

std::optional<TextShape> ScanSourceShape(const TextSource& source, int threads,
                                         bool spreadsheetCells) {
    StreamOptions options;
    options.threads = threads;
    const TextScan scan = scanText(source, options, spreadsheetCells, false);
    if (scan.longLine || scan.quotedCell || scan.nulByte) {
        return std::nullopt;
    }
    return scan.shape;
}

bool ConvertStreaming(const Document& document, const TextSource& source,
                      const StreamOptions& options, MarkupOutput& output) {
    const Settings& settings = document.settings();
    if (!options.from) {
        // UTF-16, recognised by its mark or its NULs, is decoded whole on
        // the grid's way.
        char head[kUtf16SampleBytes] = {};
        if (RecognisedUtf16(std::string_view(head, source.readAt(0, head, sizeof head)))) {
            return false;
        }
    }
    const TextScan scan =
        scanText(source, options, settings.spreadsheetCells, !options.from.has_value());

    if (scan.longLine || scan.quotedCell || scan.nulByte) {
        return false;
    }
    char mark[3] = {};
    const bool marked =
        source.readAt(0, mark, 3) == 3 && StartsWithByteOrderMark(std::string_view(mark, 3));
    TextEncoding from = options.from.value_or(TextEncoding::Windows1250);
    if (!options.from) {
        from = marked || (!scan.invalidUtf8 && scan.multiByteUtf8) ? TextEncoding::Utf8
                                                                   : TextEncoding::Windows1250;
    }
    TableShape shape;
    // UTF-8 text drops its byte-order mark: a text of nothing else has no line.
    const bool onlyMark = from == TextEncoding::Utf8 && marked && source.size() == 3;
    shape.rows = onlyMark ? 0 : scan.shape.lines;
    shape.columns = scan.shape.maxTabs + 1;
    BlockReading reading;
    reading.from = from;
    renderStreamed(document, source, scan, reading, shape, options, output);
    return true;
}

namespace {

bool isAscii(char c) {
    return static_cast<unsigned char>(c) < 0x80;
}

bool allAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), isAscii);
}

}  // namespace

bool ConvertStreamingCsv(const Document& document, const TextSource& source,
                         const CsvReading& reading, const StreamOptions& options,
                         MarkupOutput& output) {
    const std::uint64_t size = source.size();
    constexpr std::size_t kHeadBytes = std::size_t{1} << 20;
    std::string head(static_cast<std::size_t>(std::min<std::uint64_t>(size, kHeadBytes)), '\0');
    ReadExactly(source, 0, head.data(), head.size());
    if (!options.from && RecognisedUtf16(std::string_view(head).substr(0, kUtf16SampleBytes))) {
        return false;
    }
    const bool marked = StartsWithByteOrderMark(head);
    // UTF-8 given, or recognised by its mark; without a mark --from auto
    // tells only after the pass, and no mark stands before the records.
    const bool utf8Known = options.from ? *options.from == TextEncoding::Utf8 : marked;
    const bool mayBeUtf8 = utf8Known || !options.from;
    if (mayBeUtf8) {
        // A separator beyond ASCII cuts UTF-8 only once it is decoded.
        const std::string_view text =
            std::string_view(head).substr(marked && head.size() >= 3 ? 3 : 0);
        if ((reading.separator && !isAscii(*reading.separator)) ||
            (text.starts_with("sep=") && text.size() >= 5 && !isAscii(text[4]))) {
            return false;
        }
    }
    const std::optional<CsvHead> csvHead =
        ReadCsvHead(head, head.size() == size, utf8Known, reading.separator);
    if (!csvHead) {
        return false;
    }
    const char separator = csvHead->separator;
    if (separator == '"' || separator == '\r' || separator == '\n' || separator == '\0') {
        return false;
    }
    const std::uint64_t blockBytes = std::max<std::uint64_t>(options.blockBytes, size >> 20);
    const CsvLayout layout =
        ScanCsvRecords([&source](std::uint64_t offset, char* out,
                                 std::size_t count) { return source.readAt(offset, out, count); },
                       csvHead->recordsBegin, size, separator, static_cast<std::size_t>(blockBytes),
                       options.longestLine, !options.from.has_value(), options.threads);
    if (layout.longRecord || layout.cellHoldsTab || layout.nulByte) {
        return false;
    }
    TextEncoding from = options.from.value_or(TextEncoding::Windows1250);
    if (!options.from) {
        // As the grid's reading decides, from every byte of the file.
        const Utf8Scan first = ScanUtf8(std::string_view(head).substr(0, csvHead->recordsBegin));
        const bool invalid = layout.invalidUtf8 || first == Utf8Scan::Invalid;
        const bool multiByte = layout.multiByteUtf8 || first == Utf8Scan::MultiByte;
        from = marked || (!invalid && multiByte) ? TextEncoding::Utf8 : TextEncoding::Windows1250;
    }
    if (layout.quotedBreak && (reading.cellBreak.find_first_of("\t\r\n") != std::string::npos ||
                               (from == TextEncoding::Utf8 && !allAscii(reading.cellBreak)))) {
        return false;
    }
    TextScan scan;
    scan.begins = layout.begins;
    scan.firstRows = layout.firstRows;
    TableShape shape;
    shape.rows = layout.rows;
    shape.columns = layout.columns;
    BlockReading lines;
    lines.from = from;
    lines.firstDropsMark = false;
    lines.csvSeparator = separator;
    lines.csvCellBreak = reading.cellBreak;
    renderStreamed(document, source, scan, lines, shape, options, output);
    return true;
}

}  // namespace kalupa
