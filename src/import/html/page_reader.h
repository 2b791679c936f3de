#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "import/html_table.h"
#include "import/imported_table.h"

namespace kalupa::html_reader {

// Which tables a reading of a page is after.
enum class Selection {
    One,             // the table of one index
    FirstWithCells,  // the first one that has a cell
    All,             // a summary of each
};

// What a reading of a page found.
struct PageTables {
    std::optional<ImportedTable> taken;       // One, FirstWithCells
    std::vector<HtmlTableSummary> summaries;  // All
};

// One pass over a page: its tokens, the tables open at each point, and the
// tables asked for. `index` counts the tables as they start, from 0 (One).
PageTables ReadPage(std::string_view page, const HtmlReading& reading, Selection selection,
                    std::size_t index = 0);

}  // namespace kalupa::html_reader
