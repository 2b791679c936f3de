// Writes a generated table (bench/table_gen.h) for bench/compare.sh.
//
//   make_table ROWS COLUMNS OUTPUT [utf-8 | csv | spans]
//
// With "utf-8" the table is UTF-8 with characters beyond Windows-1250; with
// "csv" the same cells as CSV, some of them quoted; with "spans" it has "^"
// and "~" cells that merge (TableRows).

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "table_gen.h"

int main(int argc, char** argv) {
    const std::string mode = argc == 5 ? argv[4] : "";
    if ((argc != 4 && argc != 5) ||
        (argc == 5 && mode != "utf-8" && mode != "csv" && mode != "spans")) {
        std::fprintf(stderr, "usage: make_table ROWS COLUMNS OUTPUT [utf-8 | csv | spans]\n");
        return 2;
    }
    const std::size_t rows = std::strtoull(argv[1], nullptr, 10);
    const int cols = std::atoi(argv[2]);
    std::FILE* f = std::fopen(argv[3], "wb");
    bool ok = f != nullptr;
    if (ok && mode == "utf-8") {
        const std::string text = kalupa::bench::GenerateWideTable(rows, cols);
        ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    } else if (ok) {
        // Written a piece at a time: a table of billions of bytes needs no
        // memory of its size.
        using Kind = kalupa::bench::TableRows::Kind;
        kalupa::bench::TableRows table(cols, mode == "csv"     ? Kind::Csv
                                             : mode == "spans" ? Kind::Spans
                                                               : Kind::Text);
        std::string piece;
        for (std::size_t done = 0; ok && done < rows; done += 65536) {
            piece.clear();
            table.append(std::min<std::size_t>(65536, rows - done), piece);
            ok = std::fwrite(piece.data(), 1, piece.size(), f) == piece.size();
        }
    }
    if (f == nullptr || std::fclose(f) != 0 || !ok) {
        std::fprintf(stderr, "cannot write %s\n", argv[3]);
        return 2;
    }
    return 0;
}
