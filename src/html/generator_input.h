#pragma once

#include <cstddef>
#include <cstdint>

#include "cells/cell_table.h"
#include "document/column_table.h"
#include "document/document.h"
#include "document/settings.h"
#include "document/size_limits.h"
#include "html/generator.h"

namespace kalupa {

// The limits kMaxOutputBytes and kMaxInputBytes are the document's
// (document/size_limits.h); the generator holds a run to them.

// What the conversion to markup reads, taken from a document (or its three
// parts, which must outlive the result). Throws Error("Tabulka je příliš
// velká.") before any work when the table has more than kMaxConvertedCells
// data cells or its markup could pass kMaxOutputBytes (OutputSizeBound), so
// that no run fills the memory.
GeneratorInput MakeGeneratorInput(const Document& document);
GeneratorInput MakeGeneratorInput(const CellTable& cells, const Settings& settings,
                                  const ColumnTable& columns);

// An upper bound of the bytes GenerateTable writes for `input`, known without
// rendering a cell: the frame's lines, per row its tags, per cell the longest
// tag, attributes, texts around the content and filler any style may give it,
// plus the cells' own text, and what the table's columns add: the data labels
// and the growth of number columns' texts. Saturates instead of overflowing.
// A number text the run stops on before writing (indentSpaces) counts as no
// indent.
std::uint64_t OutputSizeBound(const GeneratorInput& input);
// The same for a table of `rows` data rows and `columns` data columns whose
// cells hold `cellBytes` bytes of text in all, known before any cell is made;
// `headerRows` is the header rows' count text. Data labels and number columns,
// which depend on the cells, are left to the bound of the cells once made.
std::uint64_t OutputSizeBound(const Settings& settings, std::string_view headerRows,
                              const CellGrid& columnTable, std::uint64_t rows,
                              std::uint64_t columns, std::uint64_t cellBytes);

}  // namespace kalupa
