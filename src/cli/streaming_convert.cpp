#include "cli/streaming_convert.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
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
            throw ReadError("the input changed while it was read");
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

// The lines of block `block` in the program's text: read into `input` and,
// from UTF-8, decoded into `decoded` (the text's first block drops its mark).
std::string_view blockLines(const TextSource& source, const TextScan& scan, std::size_t block,
                            TextEncoding from, ByteBuffer& input, ByteBuffer& decoded) {
    readRange(source, scan.begins[block], scan.begins[block + 1], input);
    std::string_view lines = input;
    if (from == TextEncoding::Utf8) {
        // Into a buffer of its own, with room for the most a block's bytes can
        // give: room that is not written costs no memory.
        decoded.clear();
        char* at = decoded.room(kUtf8TextGrowth * lines.size());
        decoded.setEnd(WriteUtf8AsText(lines, block == 0, at));
        lines = decoded;
    }
    return lines;
}

// What the blocks of a table with merged or joined cells need of each
// other, from a walk over the rows that can matter.
TableSpans streamedSpans(const TextSource& source, const TextScan& scan, TextEncoding from,
                         const Settings& settings, const RowPlan& plan, const TableShape& shape) {
    // A span ends where its section does: the head, the body or each group
    // of it, the footer, as the row plan lays them out.
    SpanSections sections;
    sections.rows = plan.rows();
    sections.headerRows = plan.headerRows();
    sections.footerStart = plan.footerStart();
    sections.groupRows = plan.groupRows();
    // The walk reads the text as it is: decoding changes no tab, line break,
    // "^" or "~", and no cell's emptiness, but for the mark a UTF-8 text
    // starts with, which is dropped.
    ByteBuffer input;
    return ResolveTableSpans(
        scan.firstRows.size(), scan.firstRows,
        [&](std::size_t block) {
            readRange(source, scan.begins[block], scan.begins[block + 1], input);
            std::string_view lines = input;
            if (block == 0 && from == TextEncoding::Utf8 && StartsWithByteOrderMark(lines)) {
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
void visitHeadCells(const TextSource& source, const TextScan& scan, TextEncoding from,
                    const Settings& settings, const TableShape& shape, std::uint64_t headerLines,
                    Visit&& visit) {
    ByteBuffer input;
    ByteBuffer decoded;
    const bool laidOut = settings.mergeCells || settings.rowSpans;
    TextSpanLayout layout(static_cast<int>(std::min<std::size_t>(shape.columns, INT_MAX - 1)),
                          settings.mergeCells, settings.rowSpans);
    LineFields line;
    std::uint64_t row = 1;
    for (std::size_t k = 0; k < scan.firstRows.size() && row <= headerLines; ++k) {
        readRange(source, scan.begins[k], scan.begins[k + 1], input);
        std::string_view lines = input;
        if (from == TextEncoding::Utf8) {
            decoded.clear();
            char* at = decoded.room(kUtf8TextGrowth * lines.size());
            decoded.setEnd(WriteUtf8AsText(lines, k == 0, at));
            lines = decoded;
        }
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
                                            TextEncoding from, const Settings& settings,
                                            std::uint64_t headerLines, const TableShape& shape) {
    DataLabels labels(static_cast<int>(shape.columns), settings.escapeMarkup);
    if (headerLines > 0) {
        visitHeadCells(source, scan, from, settings, shape, headerLines,
                       [&](std::uint64_t, int col, int span, std::string_view text) {
                           labels.addHeader(col, std::max(span, 1),
                                            StripMergeMarker(text, settings.mergeCells));
                       });
    }
    return labels.attributes();
}

// The ids of a streamed table's header rows, each header cell with a text
// over the columns it spans.
HeaderIds streamedHeaderIds(const TextSource& source, const TextScan& scan, TextEncoding from,
                            const Settings& settings, std::uint64_t headerLines,
                            const TableShape& shape) {
    const int columns = static_cast<int>(shape.columns);
    HeaderIds ids(settings.headerIdPrefix, columns,
                  settings.headerColumns.empty() ? 0 : StrToInt(settings.headerColumns));
    if (headerLines > 0) {
        visitHeadCells(source, scan, from, settings, shape, headerLines,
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

    // The data labels and the header rows' ids, read from the header rows
    // before any row is written.
    const std::uint64_t headerLines = headerLinesBeforeBody(document.headerRowsText(), shape, scan);
    ColumnCells columnCells;
    if (settings.dataLabels) {
        columnCells.dataLabels =
            streamedDataLabels(source, scan, from, settings, headerLines, shape);
    }
    std::optional<HeaderIds> ids;
    if (settings.headerIds) {
        ids.emplace(streamedHeaderIds(source, scan, from, settings, headerLines, shape));
    }

    const auto blocks = static_cast<int>(scan.firstRows.size());
    const int threads = std::clamp(blocks, 1, std::max(options.threads, 1));
    std::vector<BlockWorker> workers(static_cast<std::size_t>(threads));
    auto makeRenderer = [&] {
        return std::make_unique<TextTableRenderer>(
            settings, options.alignment, document.columns().grid, document.headerRowsText(),
            document.groupSizeText(), shape, options.to, &columnCells, ids ? &*ids : nullptr);
    };
    for (BlockWorker& worker : workers) {
        worker.renderer = makeRenderer();
    }
    // Merged and joined cells: what each block needs of the others, in the
    // sections the renderers' row plan gives.
    std::optional<TableSpans> spans;
    if (settings.mergeCells || settings.rowSpans) {
        spans =
            streamedSpans(source, scan, from, settings, workers.front().renderer->plan(), shape);
        for (BlockWorker& worker : workers) {
            worker.renderer->useSpans(*spans, document.columns().grid);
        }
    }

    // UTF-8 markup holds the characters Windows-1250 lacks instead of their
    // references, as the grid's encoding writes them; no reference spans two
    // rows, so each piece is rewritten on its own.
    const bool writeCharacters = options.to == TextEncoding::Utf8;
    auto writeLacked = [writeCharacters](ByteBuffer& bytes) {
        if (writeCharacters) {
            bytes.resize(WriteLackedCharacters(bytes.data(), bytes.size()));
        }
    };
    ByteBuffer frame;
    workers.front().renderer->renderHead(frame);
    writeLacked(frame);
    output.write(frame);

    auto render = [&](BlockWorker& worker, int block, ByteBuffer& text, auto& handOver) {
        if (output.failed()) {
            throw OutputFailed{};
        }
        const auto k = static_cast<std::size_t>(block);
        std::string_view lines = blockLines(source, scan, k, from, worker.input, worker.decoded);
        if (worker.renderer->takesUtf8Lines()) {
            worker.utf8.clear();
            char* at = worker.utf8.room(3 * lines.size() + 64);
            worker.utf8.setEnd(cp1250::writeUtf8Fast(lines, at));
            lines = worker.utf8;
        }
        text.clear();
        worker.renderer->renderRows(lines, scan.firstRows[k], text, options.pieceBytes,
                                    [&](ByteBuffer& piece) {
                                        writeLacked(piece);
                                        handOver(piece);
                                    });
        writeLacked(text);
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
        return true;  // the output says why
    }
    frame.clear();
    workers.front().renderer->renderTail(frame);
    writeLacked(frame);
    output.write(frame);
    return true;
}

// --- sources -------------------------------------------------------------------

namespace {

std::string reason() {
    return std::strerror(errno);
}

// A regular file read where it stands, from `base` on.
class FileSource : public TextSource {
public:
    FileSource(int fd, std::uint64_t base, std::uint64_t size)
        : fd_(fd), base_(base), size_(size) {}
    std::uint64_t size() const override { return size_; }
    std::size_t readAt(std::uint64_t offset, char* out, std::size_t count) const override {
        if (offset >= size_) {
            return 0;
        }
        count = static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - offset));
        for (;;) {
            const ssize_t n = ::pread(fd_, out, count, static_cast<off_t>(base_ + offset));
            if (n >= 0) {
                return static_cast<std::size_t>(n);
            }
            if (errno != EINTR) {
                throw ReadError(reason());
            }
        }
    }

protected:
    int fd_;
    std::uint64_t base_;
    std::uint64_t size_;
};

// What a stream delivered: in memory, or in a temporary file that is gone
// once closed.
class SpoolSource : public FileSource {
public:
    SpoolSource(std::string memory, int fd, std::uint64_t size)
        : FileSource(fd, 0, size), memory_(std::move(memory)) {}
    ~SpoolSource() override {
        if (fd_ >= 0) {
            FileClose(fd_);
        }
    }
    std::size_t readAt(std::uint64_t offset, char* out, std::size_t count) const override {
        if (fd_ >= 0) {
            return FileSource::readAt(offset, out, count);
        }
        if (offset >= memory_.size()) {
            return 0;
        }
        count = std::min<std::size_t>(count, memory_.size() - static_cast<std::size_t>(offset));
        std::memcpy(out, memory_.data() + offset, count);
        return count;
    }

private:
    std::string memory_;
};

std::string temporaryFolder() {
    const char* dir = std::getenv("TMPDIR");
    return dir != nullptr && dir[0] != '\0' ? dir : "/tmp";
}

// Whether the file system of `fd` keeps room for others after `more` bytes:
// a stream without end must not fill it.
bool roomFor(int fd, std::uint64_t more) {
    struct statvfs fs {};
    if (::fstatvfs(fd, &fs) != 0) {
        return true;
    }
    const std::uint64_t free = static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize;
    const std::uint64_t whole = static_cast<std::uint64_t>(fs.f_blocks) * fs.f_frsize;
    const std::uint64_t kept = std::max<std::uint64_t>(std::uint64_t{1} << 30, whole / 10);
    return free > more && free - more >= kept;
}

// A file nobody else can open, removed at once; -1 on failure.
int anonymousFile() {
    const std::string folder = temporaryFolder();
#ifdef O_TMPFILE
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) {
        return fd;
    }
#endif
    std::string path;
    const int named = FileCreateUnique(folder + "/kalupa-input-", path);
    if (named >= 0) {
        ::unlink(path.c_str());
    }
    return named;
}

}  // namespace

int AnonymousTemporaryFile() {
    return anonymousFile();
}

bool TemporaryRoomFor(int fd, std::uint64_t more) {
    return roomFor(fd, more);
}

std::string TemporaryFolder() {
    return temporaryFolder();
}

std::unique_ptr<TextSource> TextSource::Open(int fd, std::uint64_t gridLimit, bool& tooLarge) {
    tooLarge = false;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        throw ReadError(reason());
    }
    if (S_ISDIR(st.st_mode)) {
        throw ReadError(std::strerror(EISDIR));
    }
    if (S_ISREG(st.st_mode)) {
        const off_t at = ::lseek(fd, 0, SEEK_CUR);
        const std::uint64_t base = at > 0 ? static_cast<std::uint64_t>(at) : 0;
        const auto size = static_cast<std::uint64_t>(st.st_size);
        return std::make_unique<FileSource>(fd, base, size > base ? size - base : 0);
    }
    // A stream is kept whole: in memory up to a few megabytes, then in a
    // temporary file.
    constexpr std::size_t kInMemory = std::size_t{8} << 20;
    constexpr std::size_t kLongestLine = std::size_t{1} << 20;
    std::string memory;
    int spool = -1;
    std::uint64_t total = 0;
    std::uint64_t sinceBreak = 0;  // bytes since the last line break
    std::vector<char> piece(std::size_t{1} << 20);
    auto cleanUp = [&spool] {
        if (spool >= 0) {
            FileClose(spool);
        }
    };
    for (;;) {
        const std::int64_t n = FileRead(fd, piece.data(), piece.size());
        if (n < 0) {
            const std::string why = reason();
            cleanUp();
            throw ReadError(why);
        }
        if (n == 0) {
            break;
        }
        const auto got = static_cast<std::size_t>(n);
        total += got;
        std::size_t last = got;
        while (last > 0 && piece[last - 1] != '\n' && piece[last - 1] != '\r') {
            --last;
        }
        sinceBreak = last == 0 ? sinceBreak + got : got - last;
        // A line that long needs the grid, which takes no text this large.
        if (sinceBreak > kLongestLine && total > gridLimit) {
            cleanUp();
            tooLarge = true;
            return nullptr;
        }
        if (spool < 0 && memory.size() + got <= kInMemory) {
            memory.append(piece.data(), got);
            continue;
        }
        if (spool < 0) {
            spool = anonymousFile();
            if (spool < 0 || !FileWriteAll(spool, memory.data(), memory.size())) {
                const std::string why = "cannot keep the input in a temporary file: " + reason();
                cleanUp();
                throw ReadError(why);
            }
            std::string().swap(memory);
        }
        // Every 64 MB: the temporary folder keeps room for other programs.
        constexpr std::uint64_t kCheckEvery = std::uint64_t{64} << 20;
        if ((total - got) / kCheckEvery != total / kCheckEvery && !roomFor(spool, kCheckEvery)) {
            cleanUp();
            throw ReadError("cannot keep the input in a temporary file: " + temporaryFolder() +
                            " has too little free space left");
        }
        if (!FileWriteAll(spool, piece.data(), got)) {
            const std::string why = "cannot keep the input in a temporary file: " + reason();
            cleanUp();
            throw ReadError(why);
        }
    }
    return std::make_unique<SpoolSource>(std::move(memory), spool, total);
}

}  // namespace kalupa
