// Writes what the build makes from the converter's options: the manual
// page's option entries put into its page, and the shells' completions.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "cli/option_docs.h"

namespace {

int usage() {
    std::cerr << "usage: kalupa-convert-docs man TEMPLATE OUTPUT | manual | bash | zsh | fish\n";
    return 2;
}

// The template with its marker line replaced by the option entries.
int writeManPage(const char* templatePath, const char* outputPath) {
    std::ifstream in(templatePath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string page = text.str();
    const std::string marker = ".\\\" OPTIONS FROM THE SETTINGS TABLE\n";
    const std::size_t at = page.find(marker);
    if (!in || at == std::string::npos) {
        std::cerr << "kalupa-convert-docs: " << templatePath << " has no options marker\n";
        return 1;
    }
    page.replace(at, marker.size(), kalupa::ManPageOptions());
    std::ofstream out(outputPath, std::ios::binary | std::ios::trunc);
    out << page;
    return out ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return usage();
    }
    const std::string what = argv[1];
    if (what == "man" && argc == 4) {
        return writeManPage(argv[2], argv[3]);
    }
    if (argc != 2) {
        return usage();
    }
    if (what == "manual") {
        std::cout << kalupa::ManualOptions();
    } else if (what == "bash") {
        std::cout << kalupa::CompletionScript(kalupa::Shell::Bash);
    } else if (what == "zsh") {
        std::cout << kalupa::CompletionScript(kalupa::Shell::Zsh);
    } else if (what == "fish") {
        std::cout << kalupa::CompletionScript(kalupa::Shell::Fish);
    } else {
        return usage();
    }
    return std::cout ? 0 : 1;
}
