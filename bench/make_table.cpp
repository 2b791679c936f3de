// Writes a generated table (bench/table_gen.h) for bench/compare.sh.
//
//   make_table ROWS COLUMNS OUTPUT

#include <cstdio>
#include <cstdlib>
#include <string>

#include "table_gen.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_table ROWS COLUMNS OUTPUT\n");
        return 2;
    }
    const std::string text =
        kalupa::bench::GenerateTable(std::strtoull(argv[1], nullptr, 10), std::atoi(argv[2]));
    std::FILE* f = std::fopen(argv[3], "wb");
    if (f == nullptr || std::fwrite(text.data(), 1, text.size(), f) != text.size() ||
        std::fclose(f) != 0) {
        std::fprintf(stderr, "cannot write %s\n", argv[3]);
        return 2;
    }
    return 0;
}
