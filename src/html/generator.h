#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "cells/cell_grid.h"
#include "document/settings.h"

namespace kalupa {

// Everything the conversion to markup reads. The escaping of markup
// characters and the caption are settings too: with escaping on, & < > in
// cell contents and the caption become &amp; &lt; &gt;, while a numeric
// character reference and the line break text of spreadsheet cells stay as
// they are; attribute texts, fillers and the texts around a cell's content
// are the user's markup and are never escaped.
struct GeneratorInput {
    const CellGrid& grid;              // the table of cells: data rows and columns from 1
    std::string_view columnAlignment;  // one code per data column
    const Settings& settings;
    std::string_view headerRows;  // empty counts as 1
    std::string_view groupSize;   // empty counts as 1
    const CellGrid& columnTable;
    // Each cell tag also says its alignment as an inline style, for markup
    // that word processors and visual editors take in without the site's
    // style sheet (the clipboard's HTML beside its text).
    bool inlineAlignment = false;
};

// What a run did besides writing the output.
struct GeneratorResult {
    // The header rows were empty: the run counted 1, and so should the table
    // (which relabels its rows).
    bool headerRowsWrittenBack = false;
    // The maximal length of valign cells was empty and read: the run took 1,
    // and so should the settings.
    bool valignMaxLengthWrittenBack = false;
    // `output` was replaced. False when the run stopped on a number read
    // before it wrote anything, and the previous output stands.
    bool outputReplaced = false;
    // The invalid-number message that stopped the run; the output then holds
    // what was written before it.
    std::optional<std::string> error;
    // The same in English, for the converter's terminal in another language.
    std::string errorEnglish;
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

// Tag case: upper case when upperCaseTags is on, else unchanged.
std::string TagCase(const Settings& settings, std::string_view text);
// "" for "", the text itself when it starts with a blank, else a blank and the text.
std::string SpacedAttributes(std::string_view attributes);

}  // namespace kalupa
