#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "cells/line_scan.h"
#include "platform/text_encoding.h"

namespace kalupa {

class Document;

// Whether the markup of `document`'s settings can be rendered straight from
// the table's text, without its cell grid: nothing needs the whole grid
// (merged and joined cells are laid out block by block, but for cells joined
// to the cells above with ids and row headers: a cell over several rows
// names the row headers of each), every number text the generator reads is
// a whole number (so that no run stops half way), the indent and the texts
// are of a size a block of rows can hold, and every other setting is one the
// streaming renderer writes exactly as the generator does. A setting it does
// not know must keep its default; anything else goes to the grid.
bool StreamingAllowed(const Document& document);

// A failure to read the table's text, with the system's reason.
class ReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The table's text, read in pieces as often as the conversion needs: a
// regular file, or what a stream (a pipe, a device) delivered, kept in memory
// while it is small and in a temporary file of its own beyond.
class TextSource {
public:
    virtual ~TextSource() = default;
    virtual std::uint64_t size() const = 0;
    // Reads up to `count` bytes at `offset` into `out`; fewer only at the end.
    // Throws ReadError.
    virtual std::size_t readAt(std::uint64_t offset, char* out, std::size_t count) const = 0;

    // The regular file or stream of `fd` from where it stands. A stream is
    // read to its end first. Throws ReadError; `tooLarge` becomes true when a
    // stream was refused because none of its lines ends within the longest
    // line the streaming renderer takes and it passed `gridLimit` bytes, so
    // that only the grid could take it and it is too large for that.
    static std::unique_ptr<TextSource> Open(int fd, std::uint64_t gridLimit, bool& tooLarge);
};

// The shape of the text of `source` (its lines, most tabs and cell bytes) as
// the streaming run's first pass finds it, in blocks on `threads` threads:
// without the text in memory whole. None when a line is too long to be cut
// into blocks, a NUL byte stops the pass, or, with `spreadsheetCells`, a
// quoted cell may join lines.
std::optional<TextShape> ScanSourceShape(const TextSource& source, int threads,
                                         bool spreadsheetCells);

// A temporary file nobody else can open, removed at once (it is gone when
// closed); -1 with errno set on failure.
int AnonymousTemporaryFile();
// Whether the file system of `fd` keeps room for other programs (a tenth of
// it, at least 1 GB) after `more` bytes more.
bool TemporaryRoomFor(int fd, std::uint64_t more);
// The folder temporary files are made in: $TMPDIR, else /tmp.
std::string TemporaryFolder();

// How the streaming conversion works; the defaults are the converter's.
struct StreamOptions {
    int threads = 1;
    // The text is cut into blocks of about this size, each after a line break.
    std::size_t blockBytes = std::size_t{128} << 10;
    // Lines longer than this go to the grid.
    std::size_t longestLine = std::size_t{1} << 20;
    // A block whose markup grows past this size (very many or very large
    // cells) is handed to the output in pieces of about this size; most
    // blocks' markup is a fraction of it, so that no thread waits.
    std::size_t pieceBytes = std::size_t{4} << 20;
    // The text's encoding; none: recognised as the converter's --from auto does.
    std::optional<TextEncoding> from = TextEncoding::Windows1250;
    TextEncoding to = TextEncoding::Windows1250;
    // Alignment codes of data columns 1, 2, ...; missing ones are L.
    std::string alignment;
};

// Where the markup goes: write() takes it in order; failed() stops the run
// early once writing failed. An output that takes bytes at any place (a
// regular file) says where the bytes written so far end, so that the
// rendering threads write their blocks themselves with writeAt (from several
// threads at once); skipTo then puts the next write() after them.
class MarkupOutput {
public:
    virtual ~MarkupOutput() = default;
    virtual void write(std::string_view bytes) = 0;
    virtual bool failed() const = 0;
    virtual std::optional<std::uint64_t> position() { return std::nullopt; }
    virtual void writeAt(std::uint64_t /*offset*/, std::string_view /*bytes*/) {}
    virtual void skipTo(std::uint64_t /*offset*/) {}
};

// Converts the text of `source` with `document`'s settings (StreamingAllowed
// must hold) in two passes over the text: one counts its rows and columns,
// one renders blocks of rows side by side into reused buffers, each written
// as soon as the blocks before it are. Memory stays bounded whatever the
// text's size. Returns false before anything is written when the text needs
// the grid after all: a line longer than StreamOptions::longestLine, or a
// cell in quotes to be read as a spreadsheet cell. Throws ReadError.
bool ConvertStreaming(const Document& document, const TextSource& source,
                      const StreamOptions& options, MarkupOutput& output);

}  // namespace kalupa
