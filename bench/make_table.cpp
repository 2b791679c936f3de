// Writes a generated table (bench/table_gen.h) for bench/compare.sh.
//
//   make_table ROWS COLUMNS OUTPUT [utf-8]
//
// With "utf-8" the table is UTF-8 with characters beyond Windows-1250.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "table_gen.h"

int main(int argc, char** argv) {
    if (argc != 4 && !(argc == 5 && std::string(argv[4]) == "utf-8")) {
        std::fprintf(stderr, "usage: make_table ROWS COLUMNS OUTPUT [utf-8]\n");
        return 2;
    }
    const std::size_t rows = std::strtoull(argv[1], nullptr, 10);
    const std::string text = argc == 5 ? kalupa::bench::GenerateWideTable(rows, std::atoi(argv[2]))
                                       : kalupa::bench::GenerateTable(rows, std::atoi(argv[2]));
    std::FILE* f = std::fopen(argv[3], "wb");
    if (f == nullptr || std::fwrite(text.data(), 1, text.size(), f) != text.size() ||
        std::fclose(f) != 0) {
        std::fprintf(stderr, "cannot write %s\n", argv[3]);
        return 2;
    }
    return 0;
}
