// Reads the first table of a page into the table of cells, as kalupa-convert
// --input html does, so that /usr/bin/time -v can measure its peak memory
// against the page's size; or writes Kalupa's own markup of a generated table
// (bench/table_gen.h, 10 columns, default settings) as such a page, or the
// table as Calc exports it (bench::GenerateCalcPage).
//
//   read_html --write ROWS PAGE
//   read_html --write-calc ROWS PAGE
//   read_html PAGE
//
// The page's bytes become the program's text (HtmlPageText) before the
// clock starts; only the text is kept, and bytes that are the text already
// are not copied.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "document/document.h"
#include "html/generator.h"
#include "html/generator_input.h"
#include "import/html_table.h"
#include "import/table_import.h"
#include "table_gen.h"

int main(int argc, char** argv) {
    using namespace kalupa;
    if (argc == 4 && std::string(argv[1]) == "--write") {
        Document document;
        document.convertText(bench::GenerateTable(std::strtoull(argv[2], nullptr, 10), 10));
        std::string markup;
        GenerateTable(MakeGeneratorInput(document), markup);
        std::ofstream(argv[3], std::ios::binary) << markup;
        return 0;
    }
    if (argc == 4 && std::string(argv[1]) == "--write-calc") {
        std::ofstream(argv[3], std::ios::binary)
            << bench::GenerateCalcPage(std::strtoull(argv[2], nullptr, 10), 10);
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr,
                     "usage: read_html --write ROWS PAGE | --write-calc ROWS PAGE | PAGE\n");
        return 2;
    }
    std::string page;
    {
        // Read at its size: a stream that grows as it reads would hold the
        // page twice on the way.
        std::ifstream in(argv[1], std::ios::binary | std::ios::ate);
        std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
        in.seekg(0);
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        page = HtmlPageText(std::move(bytes));
    }
    const auto start = std::chrono::steady_clock::now();
    Document document;
    std::optional<ImportedTable> table =
        ReadFirstHtmlTable(page, HtmlReadingOf(document.settings()));
    if (!table) {
        std::fprintf(stderr, "no table\n");
        return 1;
    }
    TakeTable(document, std::move(*table));
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("%zu bytes, %d rows, %d columns, %.1f ms\n", page.size(), document.rowCount(),
                document.columnCount(), ms);
    return 0;
}
