#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "cells/jcell_grid.h"
#include "html/jsettings.h"

namespace kalupa {

// Options of the markup beyond the tabs' settings; each is off by default, and
// then the markup is the designed one byte for byte.
struct MarkupOptions {
    // In cell contents, & < > become &amp; &lt; &gt;. A numeric character
    // reference and `keptMarkup` (the line break text of spreadsheet cells)
    // stay as they are; attribute texts, fillers and the texts before and
    // after a cell's content are the user's markup and are never escaped.
    bool escapeMarkup = false;
    std::string keptMarkup;
    // When not empty, written as <caption>...</caption> right after the table
    // tag (where it would stand when the tag is off), like a section line.
    std::string caption;
};

// Everything "Konverze do TABLE" reads.
struct GeneratorInput {
    const JCellGrid& grid;             // sgBunky: data rows and columns from 1
    std::string_view columnAlignment;  // one code per data column
    const JSettings& settings;
    std::string_view eZahlavi;     // number of header rows; empty counts as 1
    std::string_view eSkupina;     // group size; empty counts as 1
    const JCellGrid& columnTable;  // sgSloupce
    MarkupOptions options{};
};

// What a run did besides writing the output.
struct GeneratorResult {
    // eZahlavi was empty and the run wrote "1" into it, which relabels the rows.
    bool eZahlaviWrittenBack = false;
    // eVAlignMax was empty and used, and the run wrote "1" into it.
    bool eVAlignMaxWrittenBack = false;
    // Step 3 ran: `output` was replaced. False when the run stopped on a number
    // read before it, and the previous output stands.
    bool outputReplaced = false;
    // The invalid-number message that stopped the run; the output then holds
    // what was written before it.
    std::optional<std::string> error;
};

// Receives the output in pieces when the whole of it should not be held.
class OutputSink {
public:
    virtual ~OutputSink() = default;
    virtual void write(std::string_view bytes) = 0;
};

// Generates the table markup: each line followed by CR LF, or the whole output
// as one line with no line break in the one-line mode. `output` is replaced.
// With a sink, the output is handed over in pieces of about a megabyte as it
// grows and `output` holds only the last piece not yet handed over. With a
// sink and more than one thread, a large table whose numbers are all valid is
// rendered in blocks of rows on that many threads, handed over in order.
GeneratorResult GenerateTable(const GeneratorInput& input, std::string& output,
                              OutputSink* sink = nullptr, int threads = 1);

// Whether every number text the generator may read is a whole number (or
// empty), so that a run cannot stop on one.
bool GeneratorNumbersValid(const GeneratorInput& input);

// Tag case: upper case when chbTagyVelky is on, else unchanged.
std::string TagCase(const JSettings& settings, std::string_view text);
// "" for "", the text itself when it starts with a blank, else a blank and the text.
std::string SpacedAttributes(std::string_view attributes);

}  // namespace kalupa
