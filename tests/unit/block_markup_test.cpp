// The window's markup rendered in blocks of the text its cells were cut
// from, and rendered again only where cells changed: the bytes must be those
// GenerateTable writes for the grid, whatever the settings the streaming
// renderer takes and wherever the changed rows stand among the blocks.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "cli/streaming_convert.h"
#include "document/document.h"
#include "document/settings_table.h"
#include "html/block_markup.h"
#include "html/generator.h"
#include "html/generator_input.h"
#include "test_support.h"

namespace kalupa {
namespace {

using test::W;

// Rows of a few cells, some empty, some with markup characters and Czech
// letters, some rows shorter than others: many blocks of text.
std::string Table(int rows) {
    std::string text;
    for (int r = 0; r < rows; ++r) {
        text += "r" + std::to_string(r) + "\t" + (r % 5 == 0 ? "" : "a&b<c>") + "\t" + W("Žluť") +
                std::to_string(r % 13);
        if (r % 7 != 0) {
            text += "\t~x";
        }
        text += '\n';
    }
    return text;
}

std::string Generated(const Document& document) {
    std::string out;
    const GeneratorResult result = GenerateTable(MakeGeneratorInput(document), out);
    EXPECT_FALSE(result.error);
    return out;
}

struct SettingsCase {
    const char* name;
    std::function<void(Document&)> apply;
};

const SettingsCase kSettings[] = {
    {"defaults", [](Document&) {}},
    {"groups of three, last row styled",
     [](Document& d) {
         d.setText(Setting(SettingKey::groupSize), "3");
         d.setFlag(Setting(SettingKey::lastRowStyle), true);
     }},
    {"escaped, rows on one line",
     [](Document& d) {
         d.setFlag(Setting(SettingKey::escapeMarkup), true);
         d.setFlag(Setting(SettingKey::rowOnOneLine), true);
     }},
    {"data labels from two header rows",
     [](Document& d) {
         d.setFlag(Setting(SettingKey::dataLabels), true);
         d.setText(Setting(SettingKey::headerRows), "2");
     }},
    {"all on one line, no head and body",
     [](Document& d) {
         d.setFlag(Setting(SettingKey::allOnOneLine), true);
         d.setFlag(Setting(SettingKey::headAndBody), false);
     }},
};

TEST(BlockMarkup, GivesTheGeneratorsBytesAndRendersAgainOnlyWhatChanged) {
    for (const SettingsCase& settings : kSettings) {
        SCOPED_TRACE(settings.name);
        Document document;
        document.cells().threads = 3;
        settings.apply(document);
        ASSERT_TRUE(StreamingAllowed(document));
        document.convertText(Table(60000));
        const CellTable::CutText cut = document.cells().cutText();
        ASSERT_TRUE(cut.text);
        ASSERT_EQ(cut.changeId, document.cells().grid.changeId());

        BlockMarkup blocks;
        std::string markup;
        const GeneratorInput input = MakeGeneratorInput(document);
        for (const int threads : {1, 4}) {
            ASSERT_TRUE(blocks.render({input, *cut.text, {}}, threads, markup));
            ASSERT_EQ(markup, Generated(document)) << threads << " threads";
        }

        // Cells of rows in one block, in blocks far apart, the first body
        // row, the last row, and a cell past a short row's last field.
        const std::vector<std::vector<std::pair<int, int>>> edits = {
            {{2, 9000}},          {{1, 3}, {3, 3}},         {{1, 10}, {2, 19990}, {4, 15000}},
            {{4, 7}, {1, 60000}}, {{2, 12000}, {2, 12000}}, {{2, 2}},
        };
        for (const auto& cells : edits) {
            std::vector<int> rows;
            const std::uint64_t before = document.cells().grid.changeId();
            for (const auto& [col, row] : cells) {
                document.cells().grid.setCell(col, row, W("nová <b>") + std::to_string(row));
                rows.push_back(row);
            }
            const std::optional<std::vector<int>> changed =
                document.cells().grid.rowsChangedSince(before);
            ASSERT_TRUE(changed);
            const std::optional<std::vector<int>> sinceCut =
                document.cells().grid.rowsChangedSince(cut.changeId);
            ASSERT_TRUE(sinceCut);
            const std::string old = markup;
            const std::optional<BlockMarkup::Change> change =
                blocks.renderAgain({input, *cut.text, *sinceCut}, *changed, markup);
            const std::string expected = Generated(document);
            if (document.headerRowsText() == "2" && cells.front().second <= 2) {
                EXPECT_FALSE(change) << "a header row's cells reach every row's labels";
                ASSERT_TRUE(blocks.render({input, *cut.text, *sinceCut}, 2, markup));
                ASSERT_EQ(markup, expected);
                continue;
            }
            ASSERT_TRUE(change);
            ASSERT_EQ(markup, expected);
            // Only the bytes of the blocks rendered again differ.
            EXPECT_EQ(markup.substr(0, change->begin), old.substr(0, change->begin));
            EXPECT_EQ(markup.substr(change->begin + change->inserted),
                      old.substr(change->begin + change->removed));
            if (cells.size() == 1) {
                EXPECT_LT(change->inserted, markup.size() / 5) << "one block of many";
            }
            // Rendered whole again with those rows from the grid: the same.
            std::string whole;
            ASSERT_TRUE(blocks.render({input, *cut.text, *sinceCut}, 3, whole));
            ASSERT_EQ(whole, expected);
        }

        // A cell that no line can hold changes nothing.
        document.cells().grid.setCell(2, 500, "a\tb");
        const std::optional<std::vector<int>> tabbed =
            document.cells().grid.rowsChangedSince(cut.changeId);
        ASSERT_TRUE(tabbed);
        const std::string old = markup;
        const std::vector<int> row500 = {500};
        EXPECT_FALSE(blocks.renderAgain({input, *cut.text, *tabbed}, row500, markup));
        EXPECT_EQ(markup, old);
        std::string whole;
        EXPECT_FALSE(blocks.render({input, *cut.text, *tabbed}, 2, whole));
    }
}

// The rows a grid's cells changed in since a content, through copies and a
// content brought back; anything but a cell's edit leaves them unknown, and
// cells that came otherwise than cut from a text have no text to render from.
TEST(BlockMarkup, TheGridKnowsWhichRowsChanged) {
    CellTable table;
    table.convertText("a\tb\nc\td\ne\tf\n");
    CellGrid& grid = table.grid;
    const std::uint64_t cut = table.cutText().changeId;
    ASSERT_EQ(cut, grid.changeId());
    EXPECT_EQ(grid.rowsChangedSince(cut), std::vector<int>{});
    grid.setCell(2, 3, "x");
    grid.setCell(1, 1, "y");
    grid.setCell(1, 3, "z");
    EXPECT_EQ(grid.rowsChangedSince(cut), (std::vector<int>{3, 1}));
    const CellGrid kept = grid;
    grid.setCell(2, 2, "w");
    EXPECT_EQ(grid.rowsChangedSince(cut), (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(grid.rowsChangedSince(kept.changeId()), std::vector<int>{2});
    grid = kept;  // as an undo brings it back
    EXPECT_EQ(grid.rowsChangedSince(cut), (std::vector<int>{3, 1}));
    grid.setCell(2, 2, "v");
    EXPECT_EQ(grid.rowsChangedSince(kept.changeId()), std::vector<int>{2});
    const std::uint64_t other = grid.changeId();
    grid = kept;
    EXPECT_FALSE(grid.rowsChangedSince(other)) << "a content the grid never came from";

    const std::vector<std::function<void(CellGrid&)>> otherChanges = {
        [](CellGrid& g) { g.swapCells(1, 1, 2, 2); },
        [](CellGrid& g) { g.transposeDataCells(3, 4); },
        [](CellGrid& g) { g.clearRange(1, 2, 1, 2); },
    };
    for (const auto& change : otherChanges) {
        CellGrid copy = kept;
        change(copy);
        EXPECT_FALSE(copy.rowsChangedSince(cut));
    }
    // The counts are no cells: lowered for a while (as the live preview
    // does) and raised again, nothing changed.
    CellGrid counted = kept;
    counted.setRowCount(2);
    counted.setColumnCount(5);
    counted.setRowCount(kept.rowCount());
    counted.setColumnCount(kept.columnCount());
    EXPECT_EQ(counted.changeId(), kept.changeId());
    EXPECT_EQ(counted.rowsChangedSince(cut), (std::vector<int>{3, 1}));
    CellGrid same = kept;
    same.setCell(1, 1, "y");  // no change at all
    EXPECT_EQ(same.changeId(), kept.changeId());

    table.convertText("\"a\nb\"\tc\n");
    EXPECT_TRUE(table.cutText().text);
    CellReading spreadsheet;
    spreadsheet.spreadsheetCells = true;
    table.convertText("\"a\nb\"\tc\n", spreadsheet);
    EXPECT_FALSE(table.cutText().text);
}

// Settings the markup may be rendered in blocks with: the converter's rule,
// and nothing the generator would write back.
bool rendersInBlocks(const Document& document) {
    const Settings& s = document.settings();
    const bool readsValignLength = s.valignTop && (s.valignWithoutBreak || s.valignShort);
    return BlockMarkup::BlocksStandAlone(s) && StreamingAllowed(document) &&
           !document.headerRowsText().empty() && !(s.valignMaxLength.empty() && readsValignLength);
}

// Random settings, reduced until the converter would stream them, on random
// tables cut into cells, some cells edited: rendered whole and again in
// part, the bytes are the generator's.
TEST(BlockMarkup, RandomSettingsAndEditsGiveTheGeneratorsBytes) {
    std::mt19937 engine(20270103);
    auto below = [&engine](int n) { return std::uniform_int_distribution<int>(0, n - 1)(engine); };
    const char* const texts[] = {"", "", "class=x", "<b>", "&amp;", "~", " a=1", "&#8594;", "x\ty"};
    const char* const numbers[] = {"", "0", "1", "2", "3", "-1", "7"};
    const char* const cells[] = {"", "a", "12", "<b>", "R&D", "~", "\"q", "  ", "-7", "1 234,50"};
    int compared = 0;
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Document document;
        std::vector<const SettingDescriptor*> order;
        for (const SettingDescriptor& setting : SettingsTable()) {
            if (setting.place == SettingPlace::None || setting.key == "rows" ||
                setting.key == "columns") {
                continue;
            }
            order.push_back(&setting);
            switch (setting.kind) {
                case SettingKind::Flag:
                    document.setFlag(setting, below(2) == 0);
                    break;
                case SettingKind::Choice:
                    document.setChoice(setting, below(2));
                    break;
                case SettingKind::Number:
                    document.setText(setting, setting.key == "columnTableRows"
                                                  ? std::string("3")
                                                  : std::string(numbers[below(7)]));
                    break;
                case SettingKind::Text:
                    document.setText(setting, texts[below(9)]);
                    break;
                case SettingKind::Memo:
                    break;
            }
        }
        std::shuffle(order.begin(), order.end(), engine);
        for (const SettingDescriptor* setting : order) {
            if (rendersInBlocks(document)) {
                break;
            }
            if (setting->kind == SettingKind::Flag) {
                document.setFlag(*setting, setting->defaultValue == "1");
            } else if (setting->kind == SettingKind::Choice) {
                document.setChoice(*setting, setting->defaultValue == "1" ? 1 : 0);
            } else if (setting->kind != SettingKind::Memo) {
                document.setText(*setting, std::string(setting->defaultValue));
            }
        }
        if (!rendersInBlocks(document)) {
            continue;
        }
        std::string text;
        const int lines = 1 + below(below(4) == 0 ? 9000 : 30);
        for (int line = 0; line < lines; ++line) {
            for (int c = below(6); c >= 0; --c) {
                text += cells[below(10)];
                text += c > 0 ? "\t" : "";
            }
            text += '\n';
        }
        document.cells().threads = 1 + below(3);
        document.convertText(text);
        const CellTable::CutText cut = document.cells().cutText();
        if (!cut.text) {
            // Quoted cells read as spreadsheet cells are no fields of lines.
            ASSERT_TRUE(document.settings().spreadsheetCells);
            continue;
        }
        const GeneratorInput input = MakeGeneratorInput(document);
        BlockMarkup blocks;
        std::string markup;
        ASSERT_TRUE(blocks.render({input, *cut.text, {}}, 1 + below(4), markup));
        ASSERT_EQ(markup, Generated(document)) << text;
        const std::uint64_t rendered = document.cells().grid.changeId();
        for (int e = below(4); e >= 0; --e) {
            document.cells().grid.setCell(1 + below(document.columnCount()),
                                          1 + below(document.rowCount()), cells[below(10)]);
        }
        const std::vector<int> sinceCut = *document.cells().grid.rowsChangedSince(cut.changeId);
        const std::vector<int> rows = *document.cells().grid.rowsChangedSince(rendered);
        if (!blocks.renderAgain({input, *cut.text, sinceCut}, rows, markup)) {
            ASSERT_TRUE(blocks.render({input, *cut.text, sinceCut}, 2, markup));
        }
        ASSERT_EQ(markup, Generated(document)) << text;
        ++compared;
    }
    EXPECT_GT(compared, 100);
}

}  // namespace
}  // namespace kalupa
