// Random tables under random settings of the parameter file: with the newer
// table options at their defaults, the markup must stay byte for byte what
// the generator wrote before those options existed. Each seed's markup is
// summed up in a 64-bit FNV-1a digest taken from that generator, but for
// the two places where that markup broke HTML's table model: a merged cell
// of one column has no colspan, and a column that no cell starts in is
// folded into the spans over it.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "cells/cell_table.h"
#include "document/column_table.h"
#include "document/document.h"
#include "html/generator.h"
#include "html/generator_input.h"
#include "test_support.h"

namespace kalupa {
namespace {

using test::W;

std::uint64_t fnv1a(std::uint64_t hash, std::string_view bytes) {
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

// Cell texts with every marker and markup character the generator reads:
// "~" merges, "^" (plain text while row spans are off), entities, line
// breaks of spreadsheet cells, Czech letters and references.
const std::vector<std::string>& words() {
    static const std::vector<std::string> list = {
        "",   "",     "~",      "^",       "a~",    "x",  W("Žluťoučký"),
        "12", "<b>1", "R&D",    "&#8594;", "1<BR>", "^~", "a<br>b",
        "  ", "0,5",  W("čaj"), "~~",      "^",     "",   "&nbsp;",
    };
    return list;
}

// One random run: a table of 1 to 30 rows and 0 to 6 columns, random flags,
// choices and texts of the parameter file, random counts; its markup.
std::string randomMarkup(std::mt19937& random) {
    auto pick = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    Document document;
    for (const SettingDescriptor& setting : SettingsTable()) {
        if (setting.paramLine == 0) {
            continue;
        }
        if (setting.kind == SettingKind::Flag) {
            document.setFlag(setting, pick(2) == 1);
        } else if (setting.kind == SettingKind::Choice) {
            document.setChoice(setting, static_cast<int>(pick(3)));
        }
    }
    Settings& s = document.settings();
    const std::string attributes[] = {"", "class=a", " id=\"b\"", W("title=č")};
    s.tableAttributes = attributes[pick(4)];
    s.style1RowAttributes = attributes[pick(4)];
    s.style2CellRight = attributes[pick(4)];
    s.style1BeforeLeft = pick(3) == 0 ? "<i>" : "";
    s.style1AfterLeft = pick(3) == 0 ? "</i>" : "";
    s.fillerText = pick(2) == 0 ? "-" : "<BR>";
    s.indentSpaces = std::to_string(pick(4));
    s.valignMaxLength = std::to_string(pick(6) + 1);
    s.escapeMarkup = pick(2) == 1;
    s.caption = pick(3) == 0 ? W("Ceník") : "";

    const int rows = static_cast<int>(pick(30)) + 1;
    const int cols = static_cast<int>(pick(7));
    std::string text;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            text += (c > 0 ? "\t" : "") + words()[pick(words().size())];
        }
        text += "\r\n";
    }
    document.convertText(text);
    document.cells().setCountText(CountField::HeaderRows, std::to_string(pick(5)));
    document.cells().setCountText(CountField::GroupSize, std::to_string(pick(4)));
    for (int c = 0; c < cols; ++c) {
        document.cells().columnAlignment[static_cast<std::size_t>(c)] = "LSP"[pick(3)];
    }
    if (cols > 1 && pick(4) == 0) {
        document.columns().grid.setCell(kColTD1, 2, "class=col2");
    }
    std::string output;
    const GeneratorResult result = GenerateTable(MakeGeneratorInput(document), output);
    EXPECT_FALSE(result.error);
    return output;
}

TEST(RandomTables, WithTheNewerOptionsOffTheMarkupStaysAsItWas) {
    const std::uint64_t expected[] = {
        0x1dada70a2351a6ce, 0x758aed05f3ea0b93, 0x36755d7f9e1afe58, 0xd949d88cd374a904,
        0x3faecc4b229c461a, 0xb15086b383a86ee9, 0xf9df573af10ff3eb, 0x79c6a8298cfe298b,
    };
    std::vector<std::uint64_t> got;
    for (std::uint32_t seed = 1; seed <= std::size(expected); ++seed) {
        std::mt19937 random(seed);
        std::uint64_t digest = 0xcbf29ce484222325ULL;
        for (int run = 0; run < 40; ++run) {
            digest = fnv1a(digest, randomMarkup(random));
        }
        got.push_back(digest);
    }
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i], expected[i]) << "seed " << i + 1 << ": 0x" << std::hex << got[i];
    }
}

}  // namespace
}  // namespace kalupa
