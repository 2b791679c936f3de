// The converter renders a table straight from its text, in blocks of lines
// side by side, when its settings allow (StreamingAllowed); the bytes must be
// those the cell grid and GenerateTable give for the same text, whatever the
// table, the settings, the encodings and the way the text is cut into blocks.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "cells/spreadsheet_cells.h"
#include "cli/streaming_convert.h"
#include "convert_io/utf16_source.h"
#include "document/document.h"
#include "document/settings_table.h"
#include "html/generator.h"
#include "html/generator_input.h"
#include "import/csv_records.h"
#include "import/csv_table.h"
#include "import/table_import.h"
#include "platform/error.h"
#include "platform/text_encoding.h"
#include "random_cases.h"
#include "test_support.h"

namespace kalupa {
namespace {

using test::Random;
using test::W;

class StringSource : public TextSource {
public:
    explicit StringSource(std::string text) : text_(std::move(text)) {}
    std::uint64_t size() const override { return text_.size(); }
    std::size_t readAt(std::uint64_t offset, char* out, std::size_t count) const override {
        if (offset >= text_.size()) {
            return 0;
        }
        count = std::min<std::size_t>(count, text_.size() - static_cast<std::size_t>(offset));
        std::memcpy(out, text_.data() + offset, count);
        return count;
    }

private:
    std::string text_;
};

class StringOutput : public MarkupOutput {
public:
    // A positional output takes blocks at their places, as a regular file.
    explicit StringOutput(bool positional = false) : positional_(positional) {}
    void write(std::string_view bytes) override {
        std::lock_guard lock(mutex_);
        place(at_, bytes);
        at_ += bytes.size();
    }
    bool failed() const override { return false; }
    std::optional<std::uint64_t> position() override {
        return positional_ ? std::optional<std::uint64_t>(at_) : std::nullopt;
    }
    void writeAt(std::uint64_t offset, std::string_view bytes) override {
        std::lock_guard lock(mutex_);
        place(static_cast<std::size_t>(offset), bytes);
    }
    void skipTo(std::uint64_t offset) override { at_ = static_cast<std::size_t>(offset); }
    std::string text;

private:
    void place(std::size_t offset, std::string_view bytes) {
        if (text.size() < offset + bytes.size()) {
            text.resize(offset + bytes.size(), '?');
        }
        text.replace(offset, bytes.size(), bytes);
    }

    bool positional_;
    std::size_t at_ = 0;
    std::mutex mutex_;
};

// What the converter's grid path writes for `bytes`: decoded as --from says,
// cut into cells, aligned, generated and encoded as --to says.
std::string GridMarkup(Document& document, const std::string& bytes, const StreamOptions& options) {
    std::string text = bytes;
    if (options.from == TextEncoding::Utf8 || (!options.from && LooksLikeUtf8(bytes))) {
        text = Utf8ToText(bytes);
    }
    document.convertText(text);
    for (std::size_t i = 0; i < options.alignment.size(); ++i) {
        document.setAlignment(static_cast<int>(i) + 1, AlignOf(options.alignment[i]));
    }
    std::string output;
    const GeneratorResult result = GenerateTable(MakeGeneratorInput(document), output);
    EXPECT_FALSE(result.error) << *result.error;
    return EncodeText(output, options.to);
}

// Texts for the settings: markup, blanks, Czech letters, references, the
// markers and separators the renderer must take as plain text.
const std::string kTexts[] = {
    "",     "",  "class=x", " a=1",  "<b>",    W("Žluť"), "&amp;", "&#8594;",       "~",
    "<BR>", "V", "M",       "\"q\"", "a&b<c>", "  ",      "x\ty",  "class=\"n m\"", "class=x id=y"};
const char* const kNumbers[] = {"", "0", "1", "2", "3", "5", "-1", "-3", "7", "40"};

// Cell texts of the random tables, with the bytes that mean something.
const std::string kCells[] = {"", "a", W("Hruška"), "12", "<b>", "R&D", "a~", "~", "\"q", "x\"y",
                              "&#8594;", "<br>", "<BR>", "  ", W("čř"), "\xC3\xA9", "\xE2\x86\x92",
                              "\xFF\xFE", "\xEF\xBB\xBF",
                              // Numbers for number columns, and texts that start right to left.
                              "1 234,50", "-7", "1.234,50", "1,234.50", W("1 234 Kč"), "12 %",
                              // "−3,5": the digit after the escapes needs a literal of its own.
                              // NOLINTNEXTLINE(bugprone-suspicious-missing-comma)
                              "\xE2\x88\x92"
                              "3,5",
                              "1.2.2025", "&#1488;&#1489;", "\xD7\x90", "  &#x627;"};
// What merges cells: to the left, to the cell above, both.
const std::string kMarkers[] = {"^", "^", "^", "~", "a~", "", "^~", "~^"};
const char* const kBreaks[] = {"\r\n", "\n", "\r", "\r\n"};

std::string RandomTable(Random& random) {
    std::string text;
    if (random.chance(5)) {
        text += "\xEF\xBB\xBF";  // a byte-order mark
    }
    const int lines = random.below(random.chance(10) ? 200 : 14);
    for (int line = 0; line < lines; ++line) {
        const int cells = random.below(7);
        for (int c = 0; c < cells; ++c) {
            if (c > 0) {
                text += '\t';
            }
            // Merge markers often, so that spans cross the blocks' ends.
            text += random.chance(25) ? random.pick(kMarkers) : random.pick(kCells);
        }
        if (line + 1 < lines || random.chance(70)) {
            text += random.pick(kBreaks);
        }
    }
    if (random.chance(5)) {
        text += std::string(static_cast<std::size_t>(random.below(90)), 'w');  // a long line
    }
    return text;
}

void RandomSettings(Random& random, Document& document) {
    for (const SettingDescriptor& setting : SettingsTable()) {
        if (setting.place == SettingPlace::None || setting.key == "rows" ||
            setting.key == "columns") {
            continue;
        }
        switch (setting.kind) {
            case SettingKind::Flag:
                document.setFlag(setting, random.chance(50));
                break;
            case SettingKind::Choice:
                document.setChoice(setting, random.below(3));
                break;
            case SettingKind::Number:
                document.setText(setting, setting.key == "columnTableRows"
                                              ? std::to_string(1 + random.below(4))
                                              : std::string(random.pick(kNumbers)));
                break;
            case SettingKind::Text:
                document.setText(setting, random.pick(kTexts));
                break;
            case SettingKind::Memo:
                break;
        }
    }
    // Column table overrides of a few data columns.
    for (int row = 1; row <= 3; ++row) {
        for (int col = kColTH; col <= kColCaseDirection; ++col) {
            if (random.chance(15)) {
                document.columns().grid.setCell(col, row, random.pick(kTexts));
            }
        }
    }
}

// Puts settings back to their defaults, in a random order, until the
// streaming renderer takes them all: whatever it accepts is compared.
void KeepWhatStreams(Random& random, Document& document) {
    std::vector<const SettingDescriptor*> order;
    for (const SettingDescriptor& setting : SettingsTable()) {
        order.push_back(&setting);
    }
    std::shuffle(order.begin(), order.end(),
                 std::mt19937(static_cast<unsigned>(random.below(1000))));
    for (const SettingDescriptor* setting : order) {
        if (StreamingAllowed(document)) {
            return;
        }
        if (setting->place == SettingPlace::None || setting->key == "rows" ||
            setting->key == "columns") {
            continue;
        }
        switch (setting->kind) {
            case SettingKind::Flag:
                document.setFlag(*setting, setting->defaultValue == "1");
                break;
            case SettingKind::Choice:
                document.setChoice(*setting, setting->defaultValue == "1" ? 1 : 0);
                break;
            default:
                document.setText(*setting, std::string(setting->defaultValue));
                break;
        }
    }
}

// UTF-16 decoded in pieces gives the text decoded whole, whatever the piece
// size: a surrogate pair split between two pieces stays one character, only
// the mark at the very start is dropped (one later is a character), and an
// odd last byte or an unpaired surrogate is U+FFFD (its reference in the
// program's text), into the program's text or into UTF-8 alike.
TEST(StreamingConversion, Utf16DecodedInPiecesIsTheWholeDecoded) {
    const std::string sample = "Název\t→ 😀\r\nčaj\t½€\r\n";
    const struct {
        const char* name;
        std::string utf16;
        Utf16Order order;
    } cases[] = {
        {"little-endian with its mark", test::Utf16Of(sample, Utf16Order::LittleEndian, true),
         Utf16Order::LittleEndian},
        {"big-endian with its mark", test::Utf16Of(sample, Utf16Order::BigEndian, true),
         Utf16Order::BigEndian},
        {"no mark", test::Utf16Of(sample, Utf16Order::LittleEndian, false),
         Utf16Order::LittleEndian},
        {"a mark later in the text",
         test::Utf16Of(sample, Utf16Order::LittleEndian, true) + std::string("\xFF\xFE"
                                                                             "a\0",
                                                                             4),
         Utf16Order::LittleEndian},
        {"an odd last byte", test::Utf16Of(sample, Utf16Order::BigEndian, false) + "x",
         Utf16Order::BigEndian},
        {"an unpaired high surrogate at the end",
         test::Utf16Of(sample, Utf16Order::LittleEndian, false) + std::string("\x3D\xD8", 2),
         Utf16Order::LittleEndian},
        {"empty", "", Utf16Order::LittleEndian},
    };
    for (const auto& c : cases) {
        for (const Utf16Target target : {Utf16Target::Text, Utf16Target::Utf8}) {
            const std::string whole = target == Utf16Target::Text ? Utf16ToText(c.utf16, c.order)
                                                                  : Utf16ToUtf8(c.utf16, c.order);
            for (const std::size_t piece : {1, 2, 3, 4, 5, 6, 7, 8, 13, 64, 1 << 20}) {
                SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece) +
                             (target == Utf16Target::Utf8 ? ", into UTF-8" : ""));
                const std::unique_ptr<TextSource> decoded =
                    DecodedUtf16Source(StringSource(c.utf16), c.order, piece, target);
                std::string got(static_cast<std::size_t>(decoded->size()), '\0');
                ASSERT_EQ(decoded->readAt(0, got.data(), got.size()), got.size());
                EXPECT_EQ(got, whole);
            }
        }
    }
}

// Converts a random table with `document`'s settings straight from its text,
// cut into blocks of random sizes on random threads, and compares the bytes
// with the grid's. Returns whether it was compared (not turned to the grid).
bool CompareWithTheGrid(Random& random, Document& document) {
    const std::string bytes = RandomTable(random);

    StreamOptions options;
    options.threads = 1 + random.below(4);
    options.blockBytes = 1 + static_cast<std::size_t>(random.below(random.chance(50) ? 8 : 300));
    options.longestLine = random.chance(20) ? 40 : 1000;
    options.pieceBytes = 1 + static_cast<std::size_t>(random.below(2000));
    const std::optional<TextEncoding> froms[] = {TextEncoding::Windows1250, TextEncoding::Utf8,
                                                 std::nullopt};
    options.from = random.pick(froms);
    options.to = random.chance(50) ? TextEncoding::Utf8 : TextEncoding::Windows1250;
    for (int c = random.below(5); c > 0; --c) {
        options.alignment += "LSP\xC8"[random.below(4)];
    }

    StringOutput streamed(random.chance(50));
    const bool converted = ConvertStreaming(document, StringSource(bytes), options, streamed);
    // The grid is needed only for a line too long to be a block's, for a
    // quoted cell read as a spreadsheet cell, or for UTF-16 recognised.
    std::size_t longest = 0;
    std::size_t line = 0;
    for (const char c : bytes) {
        line = c == '\r' || c == '\n' ? 0 : line + 1;
        longest = std::max(longest, line);
    }
    const bool needsGrid = longest > options.longestLine ||
                           (document.settings().spreadsheetCells && HasQuotedCell(bytes)) ||
                           (!options.from && Utf16ByteOrderMark(bytes));
    EXPECT_EQ(converted, !needsGrid) << "longest line " << longest;
    if (!converted) {
        EXPECT_EQ(streamed.text, "") << "nothing written before turning to the grid";
        return false;
    }
    const std::string expected = GridMarkup(document, bytes, options);
    EXPECT_EQ(streamed.text, expected)
        << "blocks of " << options.blockBytes << " bytes, " << options.threads
        << " threads, pieces of " << options.pieceBytes << "; table:\n"
        << bytes;
    return true;
}

TEST(StreamingConversion, GivesTheGridsBytesForRandomTablesAndSettings) {
    Random random(20261224);
    int compared = 0;
    int toGrid = 0;
    for (int round = 0; round < 3000 && !HasFailure(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Document document;
        RandomSettings(random, document);
        KeepWhatStreams(random, document);
        ASSERT_TRUE(StreamingAllowed(document));
        (CompareWithTheGrid(random, document) ? compared : toGrid) += 1;
    }
    std::printf("%d runs compared, %d turned to the grid\n", compared, toGrid);
}

// The options of the rows' structure, each alone and all together, on random
// tables with whatever else streams: footer rows, a tbody for each group,
// row headers, ids and headers, scope, merged cells and cells joined to the
// cell above (spans that end where a section does). Their counts include
// those beyond the rows and the columns.
TEST(StreamingConversion, RowStructureOptionsGiveTheGridsBytes) {
    struct Option {
        const char* name;
        void (*apply)(Random&, Document&);
    };
    const char* const counts[] = {"", "0", "1", "2", "3", "7", "40"};
    static const char* const* const kCounts = counts;
    const Option options[] = {
        {"footer rows",
         [](Random& r, Document& d) { d.settings().footerRows = kCounts[1 + r.below(6)]; }},
        {"group bodies",
         [](Random& r, Document& d) {
             d.settings().groupBodies = true;
             d.settings().headAndBody = r.chance(80);
         }},
        {"header columns",
         [](Random& r, Document& d) { d.settings().headerColumns = kCounts[1 + r.below(6)]; }},
        {"header ids",
         [](Random& r, Document& d) {
             d.settings().headerIds = true;
             d.settings().headerIdPrefix = r.chance(50) ? "t1-" : "p q\"<&>-";
         }},
        {"accessible headers", [](Random&, Document& d) { d.settings().accessibleHeaders = true; }},
        {"merged cells", [](Random&, Document& d) { d.settings().mergeCells = true; }},
        {"row spans", [](Random&, Document& d) { d.settings().rowSpans = true; }},
    };
    Random random(20270103);
    for (std::size_t chosen = 0; chosen <= std::size(options); ++chosen) {
        const bool all = chosen == std::size(options);
        SCOPED_TRACE(all ? "all together" : options[chosen].name);
        for (int round = 0; round < 600 && !HasFailure(); ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            Document document;
            RandomSettings(random, document);
            KeepWhatStreams(random, document);
            for (std::size_t k = 0; k < std::size(options); ++k) {
                if (all || k == chosen) {
                    options[k].apply(random, document);
                }
            }
            const Settings& s = document.settings();
            // Row spans with ids and row headers are the grid's to write.
            const bool gridOnly = s.rowSpans && s.headerIds && !s.headerColumns.empty() &&
                                  std::stoi(s.headerColumns) > 0;
            ASSERT_EQ(StreamingAllowed(document), !gridOnly);
            if (!gridOnly) {
                CompareWithTheGrid(random, document);
            }
        }
    }
}

// Large tables go through many full blocks on many threads.
TEST(StreamingConversion, GivesTheGridsBytesForLargeTables) {
    std::string text;
    for (int r = 0; r < 120000; ++r) {
        for (int c = 0; c < 1 + r % 9; ++c) {
            text +=
                (c > 0 ? "\t" : "") + W("Žluť") + std::to_string(r * 7 + c) + (r % 5 ? "" : "<&>");
        }
        text += r % 11 == 0 ? "\n" : "\r\n";
    }
    for (const bool escape : {false, true}) {
        for (const TextEncoding to : {TextEncoding::Windows1250, TextEncoding::Utf8}) {
            Document document;
            document.settings().escapeMarkup = escape;
            document.settings().lastRowStyle = true;
            document.setText(Setting(SettingKey::groupSize), "3");
            if (escape == (to == TextEncoding::Utf8)) {
                // The row structure over blocks of many groups: a footer, a
                // tbody for each group, row headers, ids and scope.
                document.setText(Setting(SettingKey::headerRows), "2");
                document.settings().footerRows = "4";
                document.settings().groupBodies = true;
                document.settings().headerColumns = "2";
                document.settings().headerIds = true;
                document.settings().headerIdPrefix = W("č-");
                document.settings().accessibleHeaders = true;
            }
            ASSERT_TRUE(StreamingAllowed(document));
            StreamOptions options;
            options.threads = 4;
            options.to = to;
            options.alignment = "PSL";
            options.blockBytes = 64 << 10;
            StringOutput streamed(to == TextEncoding::Utf8);
            ASSERT_TRUE(ConvertStreaming(document, StringSource(text), options, streamed));
            EXPECT_TRUE(streamed.text == GridMarkup(document, text, options))
                << "escape " << escape << ", to " << EncodingName(to);
        }
    }
}

// Spans that cross the ends of blocks, cut wherever a block may end: runs of
// "^" over many rows and blocks, rows without "^" between them, rows that
// cells above cover whole, rectangles, a column no cell starts in, and the
// end of the head anywhere among them.
TEST(StreamingConversion, SpansAcrossBlocksAndSections) {
    const std::string table =
        "a\tb~\t\tc\r\n"
        "^\t^\t\td\r\n"
        "^\t^\t~\t^\r\n"
        "^\t^\t^\t^\r\n"
        "e\tf\t\tg\r\n"
        "^\th~\t\t^\r\n"
        "^\t^\t\t^\r\n"
        "i\t^\t\tj\r\n"
        "k\tl~\t\tm\r\n"
        "^\t^\r\n"
        "^\t^\t^\t^\r\n"
        "^\t^\t^\t^\r\n"
        "n\t^\t\to\r\n"
        "p~\t\t\tq\r\n"
        "^\t^\t^\t^\r\n"
        "^\t\t\t^\r\n"
        "r\ts\t\tt\r\n";
    // With both on, no cell starts in the second column.
    const std::string folded =
        "a~\t\tb\r\n"
        "^\t\tc\r\n"
        "^\t^\t^\r\n"
        "e\t~\tf\r\n"
        "g~\t\th\r\n"
        "^\t~\t^\r\n"
        "i\t~\t^\r\n"
        "^\t^\tj\r\n"
        "k~\r\n"
        "^\t\t^\r\n"
        "l\t~\tm\r\n";
    // "^" cells far into long lines.
    const std::string wide =
        "Alpha beta gamma delta epsilon\tx\ty\tz\r\n"
        "Alpha beta gamma delta epsilon\t^\t^\tw\r\n"
        "zeta eta theta iota kappa lambda mu\t^\tv\t^\r\n"
        "nu xi omicron pi rho sigma tau upsilon\tu~\t\t^\r\n"
        "phi chi psi omega and more words\t^\t\t^\r\n"
        "^\tone more cell of some length\tand another one\t^\r\n"
        "a\tb\tc\td\te\tf\tg\th\ti\r\n"
        "^\tb\t^\td\t^\tf\t^\th\t^\r\n"
        "j\t^\t^\tk\t^\tl\t^\tm\t^\r\n";
    struct Options {
        bool merge, rows, groups;
    };
    for (const Options o : {Options{true, false, false}, Options{false, true, false},
                            Options{true, true, false}, Options{true, true, true}}) {
        for (const char* headerRows : {"-1", "0", "1", "2", "3", "5", "9", "40"}) {
            for (std::size_t blockBytes = 1; blockBytes <= 120; ++blockBytes) {
                const std::string& text = blockBytes % 4 == 3   ? folded
                                          : blockBytes % 4 == 1 ? wide
                                                                : table;
                SCOPED_TRACE(std::string("merge ") + (o.merge ? "on" : "off") + ", row spans " +
                             (o.rows ? "on" : "off") + ", header rows " + headerRows +
                             ", blocks of " + std::to_string(blockBytes));
                Document document;
                document.settings().mergeCells = o.merge;
                document.settings().rowSpans = o.rows;
                document.settings().columnGroups = o.groups;
                document.settings().fillEmptyCells = o.groups;
                document.setText(Setting(SettingKey::headerRows), headerRows);
                ASSERT_TRUE(StreamingAllowed(document));
                StreamOptions options;
                options.threads = 1 + static_cast<int>(blockBytes % 3);
                options.blockBytes = blockBytes;
                StringOutput streamed(blockBytes % 2 == 0);
                ASSERT_TRUE(ConvertStreaming(document, StringSource(text), options, streamed));
                ASSERT_EQ(streamed.text, GridMarkup(document, text, options));
            }
        }
    }
}

// Spans among the row structure's sections and header markup, cut wherever
// a block may end: runs of "^" that end where the footer or a group's tbody
// starts, header cells over several columns and rows (scope, ids, the
// headers of the cells below them, data labels), row headers over several
// rows whose scope reaches, or not, their group's end (over a row that cells
// above cover whole, too), and the empty corner over the row headers.
TEST(StreamingConversion, SpansMeetSectionsAndHeaderMarkup) {
    const std::string table =
        "\t~\tA~\t\tB\r\n"
        "^\t^\tC\tD~\t\r\n"
        "r1\ta\t^\tb\tc\r\n"
        "^\td~\t\t^\te\r\n"
        "^\t^\t^\tf\t^\r\n"
        "^\t^\t^\t^\t^\r\n"
        "r2\tg\th\t^\ti\r\n"
        "^\tj\t^\t^\t^\r\n"
        "r3~\t\tk\tl\tm\r\n"
        "^\t^\t^\tn\t^\r\n"
        "^\t^\to\t^\t^\r\n";
    struct Options {
        const char* name;
        bool merge, rows;
        const char* headerColumns;
        bool ids, scope;
    };
    const Options variants[] = {
        {"merged, row headers, ids, scope", true, false, "2", true, true},
        {"joined, row headers, scope", false, true, "1", false, true},
        {"joined, ids", false, true, "0", true, false},
        {"both, row headers, scope", true, true, "2", false, true},
        {"both, ids, scope", true, true, "0", true, true},
    };
    for (const Options& o : variants) {
        for (const char* headerRows : {"0", "1", "2", "3"}) {
            for (const char* footerRows : {"0", "1", "3", "5"}) {
                for (const char* groupSize : {"1", "2", "3"}) {
                    for (std::size_t blockBytes : {1, 7, 13, 29, 64, 4096}) {
                        SCOPED_TRACE(std::string(o.name) + ", header rows " + headerRows +
                                     ", footer rows " + footerRows + ", groups of " + groupSize +
                                     ", blocks of " + std::to_string(blockBytes));
                        Document document;
                        Settings& s = document.settings();
                        s.mergeCells = o.merge;
                        s.rowSpans = o.rows;
                        s.headerColumns = o.headerColumns;
                        s.headerIds = o.ids;
                        s.headerIdPrefix = "t-";
                        s.accessibleHeaders = o.scope;
                        s.dataLabels = true;
                        s.footerRows = footerRows;
                        s.groupBodies = true;
                        document.setText(Setting(SettingKey::headerRows), headerRows);
                        document.setText(Setting(SettingKey::groupSize), groupSize);
                        ASSERT_TRUE(StreamingAllowed(document));
                        StreamOptions options;
                        options.threads = 1 + static_cast<int>(blockBytes % 3);
                        options.blockBytes = blockBytes;
                        options.pieceBytes = 1 + blockBytes % 50;
                        StringOutput streamed(blockBytes % 2 == 0);
                        ASSERT_TRUE(
                            ConvertStreaming(document, StringSource(table), options, streamed));
                        ASSERT_EQ(streamed.text, GridMarkup(document, table, options));
                    }
                }
            }
        }
    }
}

// Large tables with spans go through many full blocks on many threads, with
// the row structure: runs of "^" longer than a block, rectangles, merged
// row headers and cells joined across the footer's and the groups' starts.
TEST(StreamingConversion, GivesTheGridsBytesForLargeTablesWithSpans) {
    std::string text;
    for (int r = 0; r < 40000; ++r) {
        const bool run = r % 997 < 300;  // a run of "^" over several blocks
        text += r % 13 == 0 ? "R" + std::to_string(r) : std::string("^");
        text += '\t';
        text += run && r % 997 != 0 ? "^" : W("Žluť") + std::to_string(r);
        text += r % 7 == 0 ? "~\t\t" : "\t^\t";
        text += r % 5 == 0 ? "~" : std::to_string(r * 3);
        text += r % 11 == 0 ? "\n" : "\r\n";
    }
    struct Variant {
        bool merge, rows, ids;
        const char* headerColumns;
    };
    for (const Variant v : {Variant{true, true, false, "2"}, Variant{true, false, true, "1"},
                            Variant{false, true, true, "0"}}) {
        for (const TextEncoding to : {TextEncoding::Windows1250, TextEncoding::Utf8}) {
            SCOPED_TRACE(std::string("merge ") + (v.merge ? "on" : "off") + ", row spans " +
                         (v.rows ? "on" : "off") + ", ids " + (v.ids ? "on" : "off") + ", to " +
                         std::string(EncodingName(to)));
            Document document;
            Settings& s = document.settings();
            s.mergeCells = v.merge;
            s.rowSpans = v.rows;
            s.headerIds = v.ids;
            s.headerColumns = v.headerColumns;
            s.accessibleHeaders = true;
            s.footerRows = "500";
            s.groupBodies = true;
            document.setText(Setting(SettingKey::headerRows), "2");
            document.setText(Setting(SettingKey::groupSize), "700");
            ASSERT_TRUE(StreamingAllowed(document));
            StreamOptions options;
            options.threads = 4;
            options.to = to;
            options.blockBytes = 16 << 10;
            StringOutput streamed(to == TextEncoding::Utf8);
            ASSERT_TRUE(ConvertStreaming(document, StringSource(text), options, streamed));
            const std::string grid = GridMarkup(document, text, options);
            EXPECT_NE(grid.find(v.rows ? "rowspan" : "colspan"), std::string::npos);
            EXPECT_TRUE(streamed.text == grid);
        }
    }
}

// A UTF-8 text's mark is no text of its first cell: that cell is empty, so
// the "~" after it starts a cell of its own, and the second column is not
// folded into the spans over it.
TEST(StreamingConversion, MarkOfUtf8IsNoCellText) {
    const std::string table = "\xEF\xBB\xBF\t~\r\nc~\r\n^\t\r\n";
    for (const bool rows : {false, true}) {
        Document document;
        document.settings().mergeCells = true;
        document.settings().rowSpans = rows;
        document.settings().columnGroups = true;
        StreamOptions options;
        options.from = TextEncoding::Utf8;
        StringOutput streamed;
        ASSERT_TRUE(ConvertStreaming(document, StringSource(table), options, streamed));
        const std::string grid = GridMarkup(document, table, options);
        EXPECT_EQ(streamed.text, grid);
        EXPECT_NE(grid.find("colspan"), std::string::npos) << "the second column is folded";
    }
}

// Data labels come from header rows that reach over many blocks, in UTF-8 and
// in Windows-1250, and the number columns, column groups and directions are
// those of the grid.
TEST(StreamingConversion, DataLabelsFromHeaderRowsOverManyBlocks) {
    std::string text = "Zbo\xC5\xBE\xC3\xAD\tCena\t\xD7\xA9\r\n";  // Zboží, Cena, ש
    for (int r = 0; r < 4; ++r) {
        text += "<b>h" + std::to_string(r) + "</b>\t\"q\"\t\r\n";
    }
    for (int r = 0; r < 300; ++r) {
        text += "\xD7\x90" + std::to_string(r) + "\t" + std::to_string(r * 1001) + ",5\t-" +
                std::to_string(r) + "\r\n";
    }
    for (const TextEncoding from : {TextEncoding::Utf8, TextEncoding::Windows1250}) {
        for (const TextEncoding to : {TextEncoding::Windows1250, TextEncoding::Utf8}) {
            Document document;
            document.setText(Setting(SettingKey::headerRows), "5");
            document.settings().dataLabels = true;
            document.settings().columnGroups = true;
            document.settings().autoDirection = true;
            document.settings().narrowGroupSpace = true;
            ASSERT_TRUE(StreamingAllowed(document));
            StreamOptions options;
            options.threads = 3;
            options.blockBytes = 20;
            options.from = from;
            options.to = to;
            options.alignment = "L\xC8\xC8";
            StringOutput streamed(to == TextEncoding::Utf8);
            ASSERT_TRUE(ConvertStreaming(document, StringSource(text), options, streamed));
            const std::string grid = GridMarkup(document, text, options);
            EXPECT_TRUE(streamed.text == grid) << streamed.text << "\n---\n" << grid;
            if (from == TextEncoding::Utf8 && to == TextEncoding::Windows1250) {
                EXPECT_NE(grid.find(W("<td class=rtr data-label=\"Cena – &quot;q&quot; – "
                                      "&quot;q&quot; – &quot;q&quot; – &quot;q&quot;\">"
                                      "1&#8239;001,5</td>")),
                          std::string::npos)
                    << grid;
            }
        }
    }
}

// Which settings keep a table off the streaming path.
TEST(StreamingConversion, SettingsThatNeedTheGrid) {
    struct Case {
        const char* name;
        void (*apply)(Document&);
        bool streams;
    };
    const Case cases[] = {
        {"the defaults", [](Document&) {}, true},
        {"table options",
         [](Document& d) {
             d.settings().spreadsheetCells = true;
             d.settings().escapeMarkup = true;
             d.settings().caption = "T";
         },
         true},
        {"data labels, numbers, column groups and the text direction",
         [](Document& d) {
             d.settings().dataLabels = true;
             d.settings().englishNumbers = true;
             d.settings().narrowGroupSpace = true;
             d.settings().columnGroups = true;
             d.settings().autoDirection = true;
         },
         true},
        // The padding needs each number column's longest fraction.
        {"fractions padded", [](Document& d) { d.settings().alignDecimalComma = true; }, false},
        {"merged cells", [](Document& d) { d.settings().mergeCells = true; }, true},
        {"cells joined to the cell above", [](Document& d) { d.settings().rowSpans = true; }, true},
        {"a group size that is no number",
         [](Document& d) { d.setText(Setting(SettingKey::groupSize), "x"); }, false},
        {"a header count that is no number",
         [](Document& d) { d.setText(Setting(SettingKey::headerRows), "1x"); }, false},
        {"an indent count that is no number", [](Document& d) { d.settings().indentSpaces = "x"; },
         false},
        {"a valign length that is no number",
         [](Document& d) { d.settings().valignMaxLength = "x"; }, false},
        {"an indent of 4096 blanks",
         [](Document& d) {
             d.settings().indent = true;
             d.settings().indentUnit = IndentUnit::Spaces;
             d.settings().indentSpaces = "4096";
         },
         true},
        {"an indent of 4097 blanks",
         [](Document& d) {
             d.settings().indent = true;
             d.settings().indentUnit = IndentUnit::Spaces;
             d.settings().indentSpaces = "4097";
         },
         false},
        {"an attribute text of 70,000 bytes",
         [](Document& d) { d.settings().style1CellLeft = std::string(70000, 'a'); }, false},
        {"a column table text of 70,000 bytes",
         [](Document& d) { d.columns().grid.setCell(kColTD2, 1, std::string(70000, 'a')); }, false},
        // What a conversion of text never reads keeps it on the stream,
        // whatever its value.
        {"a CSV separator, kept markup of HTML cells, no HTML paste",
         [](Document& d) {
             d.settings().csvSeparator = ";";
             d.settings().keepCellMarkup = true;
             d.settings().htmlPaste = false;
         },
         true},
        {"an id prefix without ids", [](Document& d) { d.settings().headerIdPrefix = "p-"; }, true},
        {"the alignment kept, with none remembered",
         [](Document& d) { d.settings().rememberAlignment = true; }, true},
        {"the alignment kept, and one remembered",
         [](Document& d) {
             d.settings().rememberAlignment = true;
             d.setRememberedAlignment("PL");
         },
         false},
        {"footer rows, group bodies, row headers, ids and scope",
         [](Document& d) {
             d.settings().footerRows = "2";
             d.settings().groupBodies = true;
             d.settings().headerColumns = "1";
             d.settings().headerIds = true;
             d.settings().accessibleHeaders = true;
         },
         true},
        {"spans with footer rows, group bodies, row headers, ids and scope",
         [](Document& d) {
             d.settings().mergeCells = true;
             d.settings().rowSpans = true;
             d.settings().footerRows = "2";
             d.settings().groupBodies = true;
             d.settings().headerColumns = "1";
             d.settings().accessibleHeaders = true;
         },
         true},
        {"merged cells with row headers and ids",
         [](Document& d) {
             d.settings().mergeCells = true;
             d.settings().headerColumns = "2";
             d.settings().headerIds = true;
         },
         true},
        {"row spans with ids, no row headers",
         [](Document& d) {
             d.settings().rowSpans = true;
             d.settings().headerIds = true;
             d.settings().headerColumns = "0";
         },
         true},
        // A cell over several rows names the row headers of each.
        {"row spans with ids and row headers",
         [](Document& d) {
             d.settings().rowSpans = true;
             d.settings().headerIds = true;
             d.settings().headerColumns = "1";
         },
         false},
        {"a footer count that is no number", [](Document& d) { d.settings().footerRows = "x"; },
         false},
        {"a header column count that is no number",
         [](Document& d) { d.settings().headerColumns = "2x"; }, false},
    };
    for (const Case& c : cases) {
        Document document;
        try {
            c.apply(document);
        } catch (const EConvertError&) {
            // a count that is no number stops its change operation, and stays
        }
        EXPECT_EQ(StreamingAllowed(document), c.streams) << c.name;
    }
}

// A CSV file's cells: quoted ones with separators, line breaks and doubled
// quotes inside, quotes that open nothing, and the bytes of each encoding.
const std::string kCsvCells[] = {"",
                                 "a",
                                 W("Hruška"),
                                 "12",
                                 "<b>",
                                 "R&D",
                                 "\"a;b\"",
                                 "\"a,b\"",
                                 "\"a|b\"",
                                 "\"say \"\"hi\"\"\"",
                                 "\"\"",
                                 "\"\"\"\"",
                                 "\"open",
                                 "x\"y",
                                 "\"ab\"c",
                                 "\"a\"\"",
                                 W("\"čř;\""),
                                 "\xC3\xA9",
                                 "\xE2\x86\x92",
                                 "&#8594;",
                                 "\"\xE2\x86\x92;\"",
                                 "\xFF",
                                 "~",
                                 "^"};
// Cells that hold a line break or a tab: the lines' form holds the first
// where the cell break is no line feed, and never the second.
const std::string kCsvCellsRarely[] = {"\"x\r\ny\"", "\"x\ny\"", "\"x\ry\"", "\"t\tab\"", "t\tab"};
const char kSeparators[] = {';', ',', '\t', '|'};

std::string RandomCsv(Random& random) {
    std::string text;
    if (random.chance(8)) {
        text += "\xEF\xBB\xBF";
    }
    char separator = random.pick(kSeparators);
    if (random.chance(10)) {
        text += std::string("sep=") + separator + random.pick(kBreaks);
    }
    const int lines = random.below(random.chance(10) ? 150 : 12);
    for (int line = 0; line < lines; ++line) {
        const int cells = random.below(6);
        for (int c = 0; c < cells; ++c) {
            if (c > 0) {
                text += separator;
            }
            text += random.chance(4) ? random.pick(kCsvCellsRarely) : random.pick(kCsvCells);
        }
        if (line + 1 < lines || random.chance(70)) {
            text += random.pick(kBreaks);
        }
    }
    if (random.chance(2)) {
        text.insert(static_cast<std::size_t>(random.below(static_cast<int>(text.size()) + 1)), 1,
                    '\0');
    }
    return text;
}

// What the converter's grid path writes for a CSV file: cut into cells
// (from UTF-8 before its characters become references), taken into the
// document, aligned, generated and encoded.
std::string CsvGridMarkup(Document& document, const std::string& bytes, const CsvReading& reading,
                          bool utf8, const StreamOptions& options) {
    ImportedTable table = utf8 ? ReadUtf8Csv(bytes, reading) : ReadCsv(bytes, reading);
    TakeTable(document, std::move(table));
    for (std::size_t i = 0; i < options.alignment.size(); ++i) {
        document.setAlignment(static_cast<int>(i) + 1, AlignOf(options.alignment[i]));
    }
    std::string output;
    const GeneratorResult result = GenerateTable(MakeGeneratorInput(document), output);
    EXPECT_FALSE(result.error) << *result.error;
    return EncodeText(output, options.to);
}

bool AnyCellHolds(const CellRows& cells, std::string_view bytes) {
    for (std::size_t r = 0; r < cells.rowCount(); ++r) {
        for (const CellGrid::TextSpan& span : cells.row(r)) {
            if (cells.cellText(span).find_first_of(bytes) != std::string_view::npos) {
                return true;
            }
        }
    }
    return false;
}

// A CSV file streamed gives the bytes of the same file read whole into the
// grid, whatever its quoting, encoding and separator and however its records
// fall into blocks; it goes to the grid only where the lines' form cannot
// hold a cell.
TEST(StreamingConversion, GivesTheGridsBytesForRandomCsvFiles) {
    Random random(20270103);
    int compared = 0;
    int toGrid = 0;
    for (int round = 0; round < 3000; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Document document;
        RandomSettings(random, document);
        KeepWhatStreams(random, document);
        ASSERT_TRUE(StreamingAllowed(document));
        const std::string bytes = RandomCsv(random);
        CsvReading reading;
        if (random.chance(40)) {
            reading.separator = random.pick(kSeparators);
        }
        reading.cellBreak = document.settings().readingCellBreak();

        StreamOptions options;
        options.threads = 1 + random.below(4);
        options.blockBytes =
            1 + static_cast<std::size_t>(random.below(random.chance(50) ? 8 : 300));
        options.longestLine = random.chance(10) ? 30 : 100000;
        options.pieceBytes = 1 + static_cast<std::size_t>(random.below(2000));
        const std::optional<TextEncoding> froms[] = {TextEncoding::Windows1250, TextEncoding::Utf8,
                                                     std::nullopt};
        options.from = random.pick(froms);
        options.to = random.chance(50) ? TextEncoding::Utf8 : TextEncoding::Windows1250;
        for (int c = random.below(5); c > 0; --c) {
            options.alignment += "LSP\xC8"[random.below(4)];
        }
        const bool utf8 =
            options.from == TextEncoding::Utf8 || (!options.from && LooksLikeUtf8(bytes));

        StringOutput streamed(random.chance(50));
        const bool converted =
            ConvertStreamingCsv(document, StringSource(bytes), reading, options, streamed);
        if (bytes.find('\0') != std::string::npos) {
            EXPECT_FALSE(converted) << "the grid names the line of a NUL";
            continue;
        }
        // Where the lines cannot hold a cell: a tab or a line break in it, a
        // cell break beyond ASCII to go into UTF-8.
        const CsvReading withLineFeeds{.separator = reading.separator, .cellBreak = "\n"};
        const ImportedTable asRead = utf8 ? ReadUtf8Csv(bytes, reading) : ReadCsv(bytes, reading);
        const bool quotedBreak = AnyCellHolds(
            (utf8 ? ReadUtf8Csv(bytes, withLineFeeds) : ReadCsv(bytes, withLineFeeds)).cells, "\n");
        const bool breakBeyondAscii =
            std::any_of(reading.cellBreak.begin(), reading.cellBreak.end(),
                        [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
        const bool needsGrid =
            AnyCellHolds(asRead.cells, "\t\r\n") || (utf8 && quotedBreak && breakBeyondAscii);
        if (options.longestLine >= bytes.size()) {
            ASSERT_EQ(converted, !needsGrid) << ::testing::PrintToString(bytes);
        }
        if (!converted) {
            EXPECT_EQ(streamed.text, "") << "nothing written before turning to the grid";
            ++toGrid;
            continue;
        }
        const std::string expected = CsvGridMarkup(document, bytes, reading, utf8, options);
        ASSERT_EQ(streamed.text, expected)
            << "blocks of " << options.blockBytes << " bytes, " << options.threads
            << " threads, separator " << reading.separator.value_or('?') << ", "
            << (utf8 ? "UTF-8" : "Windows-1250") << "; file:\n"
            << ::testing::PrintToString(bytes);
        ++compared;
    }
    std::printf("%d runs compared, %d turned to the grid\n", compared, toGrid);
    EXPECT_GT(compared, toGrid);
}

// The first pass over a CSV file's records on several threads, each part
// guessed to start at a line's start, finds what one pass from the start
// finds, also where a quoted cell holds the line break a part starts after.
TEST(StreamingConversion, CsvRecordsFoundInPartsAreThoseFoundInOne) {
    Random random(20270104);
    for (int round = 0; round < 3000; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::string bytes = RandomCsv(random);
        if (random.chance(30)) {
            bytes += "\"a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk\nl\"\n";  // a quoted cell over lines
            bytes += RandomCsv(random);
        }
        const char separator = random.pick(kSeparators);
        const CsvReadAt read = [&bytes](std::uint64_t offset, char* out, std::size_t count) {
            if (offset >= bytes.size()) {
                return std::size_t{0};
            }
            count = std::min<std::size_t>(count, bytes.size() - static_cast<std::size_t>(offset));
            std::memcpy(out, bytes.data() + offset, count);
            return count;
        };
        const auto blockBytes = 1 + static_cast<std::size_t>(random.below(200));
        const std::size_t longest = random.chance(10) ? 30 : 100000;
        const CsvLayout whole =
            ScanCsvRecords(read, 0, bytes.size(), separator, blockBytes, longest, true);
        const CsvLayout parts =
            ScanCsvRecords(read, 0, bytes.size(), separator, blockBytes, longest, true,
                           2 + random.below(4), 1 + static_cast<std::uint64_t>(random.below(60)));
        ASSERT_EQ(parts.longRecord, whole.longRecord) << ::testing::PrintToString(bytes);
        if (whole.longRecord) {
            continue;
        }
        EXPECT_EQ(parts.rows, whole.rows) << ::testing::PrintToString(bytes);
        EXPECT_EQ(parts.columns, whole.columns);
        EXPECT_EQ(parts.cellHoldsTab, whole.cellHoldsTab);
        EXPECT_EQ(parts.quotedBreak, whole.quotedBreak);
        EXPECT_EQ(parts.nulByte, whole.nulByte);
        EXPECT_EQ(parts.invalidUtf8, whole.invalidUtf8);
        // UTF-8 is recognised where nothing is invalid and something is
        // more than ASCII.
        EXPECT_EQ(parts.multiByteUtf8 && !parts.invalidUtf8,
                  whole.multiByteUtf8 && !whole.invalidUtf8);
        // Blocks may fall elsewhere, each at a record's start: every record
        // number a block starts with is the one one pass finds there.
        ASSERT_EQ(parts.begins.size(), parts.firstRows.size() + 1);
        ASSERT_FALSE(parts.begins.empty());
        EXPECT_EQ(parts.begins.back(), bytes.size());
        if (whole.rows > 0) {
            const CsvLayout eachRecord =
                ScanCsvRecords(read, 0, bytes.size(), separator, 1, longest, false);
            for (std::size_t b = 0; b < parts.firstRows.size(); ++b) {
                const auto at =
                    std::find(eachRecord.begins.begin(), eachRecord.begins.end(), parts.begins[b]);
                ASSERT_NE(at, eachRecord.begins.end()) << "block " << b << " starts in a record";
                EXPECT_EQ(
                    parts.firstRows[b],
                    eachRecord.firstRows[static_cast<std::size_t>(at - eachRecord.begins.begin())]);
            }
        }
    }
}

}  // namespace
}  // namespace kalupa
