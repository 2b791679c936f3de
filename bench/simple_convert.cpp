// The plain converter one would write in an afternoon, as a yardstick for
// kalupa-convert in bench/compare.sh: read the file whole, split it at LF and
// tab, append a <tr> line and one <td> line per cell to one string, write it.
//
//   simple_convert INPUT OUTPUT

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: simple_convert INPUT OUTPUT\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "cannot read " << argv[1] << "\n";
        return 2;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();

    std::string out = "<table>\r\n";
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::size_t lineEnd = end;
        if (lineEnd > pos && text[lineEnd - 1] == '\r') {
            --lineEnd;
        }
        out += "<tr>\r\n";
        std::size_t cell = pos;
        while (true) {
            std::size_t tab = text.find('\t', cell);
            if (tab == std::string::npos || tab > lineEnd) {
                tab = lineEnd;
            }
            out += "<td>";
            out += text.substr(cell, tab - cell);
            out += "</td>\r\n";
            if (tab == lineEnd) {
                break;
            }
            cell = tab + 1;
        }
        out += "</tr>\r\n";
        pos = end + 1;
    }
    out += "</table>\r\n";

    std::ofstream file(argv[2], std::ios::binary);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    if (!file) {
        std::cerr << "cannot write " << argv[2] << "\n";
        return 2;
    }
    return 0;
}
