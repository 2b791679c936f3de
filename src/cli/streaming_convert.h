#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "cells/line_scan.h"
#include "convert_io/markup_output.h"
#include "convert_io/text_source.h"
#include "import/csv_table.h"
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

// The shape of the text of `source` (its lines, most tabs and cell bytes) as
// the streaming run's first pass finds it, in blocks on `threads` threads:
// without the text in memory whole. None when a line is too long to be cut
// into blocks, a NUL byte stops the pass, or, with `spreadsheetCells`, a
// quoted cell may join lines.
std::optional<TextShape> ScanSourceShape(const TextSource& source, int threads,
                                         bool spreadsheetCells);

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

// Converts the text of `source` with `document`'s settings (StreamingAllowed
// must hold) in two passes over the text: one counts its rows and columns,
// one renders blocks of rows side by side into reused buffers, each written
// as soon as the blocks before it are. Memory stays bounded whatever the
// text's size. Returns false before anything is written when the text needs
// the grid after all: a line longer than StreamOptions::longestLine, or a
// cell in quotes to be read as a spreadsheet cell. Throws ReadError.
bool ConvertStreaming(const Document& document, const TextSource& source,
                      const StreamOptions& options, MarkupOutput& output);

// Converts a CSV file (`--input csv`) as ConvertStreaming converts a text,
// `reading` as the grid's ReadCsv would read it: a first pass finds where
// the records start (quoted cells hold separators and line breaks), and each
// block of whole records is cut into cells as lines of tab-separated cells,
// rendered as a text's lines are. Memory stays bounded whatever the file's
// size. Returns false before anything is written when the file needs the
// grid after all: a record longer than StreamOptions::longestLine, a cell
// that holds a tab, a quoted line break where the cell break is a line
// feed (escaped markup) or beyond ASCII in UTF-8, a NUL byte, a separator
// that is a quote or a line break or, in UTF-8, beyond ASCII, a separator
// found from more lines than the first megabyte holds, or UTF-16 (which the
// caller decodes into UTF-8 first). Throws ReadError.
bool ConvertStreamingCsv(const Document& document, const TextSource& source,
                         const CsvReading& reading, const StreamOptions& options,
                         MarkupOutput& output);

}  // namespace kalupa
