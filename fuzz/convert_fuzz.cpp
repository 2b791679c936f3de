// Fuzz target: text to cells and the table generator, on arbitrary bytes with
// arbitrary settings.
//
// Input layout:
//   bytes 0-3   the flags and choices of the parameter file, in the settings
//               table's order: one bit a flag, two bits a choice (3 reads as 2)
//   byte 4      header rows (low 4 bits) and group size (high 4 bits), from kNumbers
//   byte 5      column table rows (low 4 bits) from kNumbers, indent spaces
//               (high 4 bits) from kIndents
//   byte 6      valign's maximal length (low 4 bits) from kNumbers; the table options:
//               bit 4 spreadsheet cells, bit 5 escaping, bit 6 a caption, bit 7 an id
//               prefix with a blank and a quote
//   byte 7      the structure options: bit 0 row spans, bit 1 accessible headers,
//               bit 2 header ids, bit 3 group bodies, bits 4-5 header columns
//               (0-3), bits 6-7 footer rows (0-3)
//   then three sections separated by 0x1D:
//     texts     separated by 0x1E: the parameter file's one-line texts in
//               the settings table's order (number texts skipped), then column
//               table cells, columns 1-8 of row 1, then of row 2, ...
//     codes     alignment codes of data columns 1, 2, ... (any byte)
//     table     the tab-separated text given to "Konverze do buněk"
//
// Checked after every run:
//   - when every number text is valid the generator reports no error;
//   - in the one-line mode the output has no CR and no LF;
//   - otherwise every LF follows a CR and a non-empty output ends with CR LF;
//   - the output handed to a sink in pieces equals the output made in memory;
//   - a conversion stops only on a count that is no number or a table too
//     large, never on the quotes of spreadsheet cells.
//   - the table read as UTF-8 gives a text that, written as UTF-8 and read
//     again, stays the same; and the markup written as UTF-8 reads back as
//     the markup;
//   - when the settings let the table be rendered straight from its text
//     (StreamingAllowed), that gives the same bytes, in blocks of a few bytes
//     on two threads, or turns to the grid only for a line too long or a
//     quoted spreadsheet cell;
//   - the table read as a CSV file (Windows-1250 and UTF-8) gives the same
//     bytes straight from its records as through the grid, or turns to the
//     grid before writing.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <algorithm>

#include "cells/cell_table.h"
#include "cli/streaming_convert.h"
#include "document/document.h"
#include "fuzz_support.h"
#include "html/generator.h"
#include "html/generator_input.h"
#include "import/csv_table.h"
#include "import/table_import.h"
#include "platform/error.h"
#include "platform/text_encoding.h"

namespace {

using namespace kalupa;

constexpr std::string_view kNumbers[16] = {"",   "0",  "1",  "2",  "3",  "5",  "-1",     "x",
                                           "1x", " 2", "+3", "10", "07", "-0", "100000", "4"};
// The indent unit is repeated on every line: the huge ones must be refused by
// the size check before anything is allocated.
constexpr std::string_view kIndents[16] = {"",   "0",     "1",  "2",         "3",  "4",
                                           "-1", "-3",    "1x", " 2",        "+3", "8",
                                           "07", "65536", "x",  "2147483647"};

constexpr char kSectionSep = '\x1D';
constexpr char kTextSep = '\x1E';
constexpr std::size_t kHeader = 8;

std::vector<std::string_view> Split(std::string_view s, char sep, std::size_t maxParts) {
    std::vector<std::string_view> parts;
    while (parts.size() + 1 < maxParts) {
        const std::size_t at = s.find(sep);
        if (at == std::string_view::npos) {
            break;
        }
        parts.push_back(s.substr(0, at));
        s.remove_prefix(at + 1);
    }
    parts.push_back(s);
    return parts;
}

// Settings texts hold no line breaks: the window's one-line edits cannot.
std::string OneLine(std::string_view s) {
    std::string out;
    for (const char c : s) {
        if (c != '\r' && c != '\n') {
            out += c;
        }
    }
    return out;
}

class Collect : public OutputSink {
public:
    void write(std::string_view bytes) override { text.append(bytes); }
    std::string text;
};

class StringSource : public TextSource {
public:
    explicit StringSource(std::string_view text) : text_(text) {}
    std::uint64_t size() const override { return text_.size(); }
    std::size_t readAt(std::uint64_t offset, char* out, std::size_t count) const override {
        if (offset >= text_.size()) {
            return 0;
        }
        const std::string_view part = text_.substr(static_cast<std::size_t>(offset), count);
        std::copy(part.begin(), part.end(), out);
        return part.size();
    }

private:
    std::string_view text_;
};

class CollectMarkup : public MarkupOutput {
public:
    void write(std::string_view bytes) override { text.append(bytes); }
    bool failed() const override { return false; }
    std::string text;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < kHeader || size > (1 << 16)) {
        return -1;
    }
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    Document document;
    Settings& settings = document.settings();
    CellTable& cells = document.cells();
    ColumnTable& columns = document.columns();

    const std::uint32_t flags =
        static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
        static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 24;
    unsigned bit = 0;
    for (const SettingDescriptor& setting : SettingsTable()) {
        if (setting.paramLine == 0 || bit > 30) {
            continue;
        }
        if (setting.kind == SettingKind::Flag) {
            document.setFlag(setting, ((flags >> bit++) & 1U) != 0);
        } else if (setting.kind == SettingKind::Choice) {
            document.setChoice(setting, std::min<int>(static_cast<int>((flags >> bit) & 3U), 2));
            bit += 2;
        }
    }
    settings.indentSpaces = std::string(kIndents[data[5] >> 4]);
    settings.valignMaxLength = std::string(kNumbers[data[6] & 15]);

    const std::vector<std::string_view> sections = Split(bytes.substr(kHeader), kSectionSep, 3);
    const std::string_view table = sections.back();
    const std::string_view codes = sections.size() == 3 ? sections[1] : std::string_view();
    std::vector<std::string_view> texts;
    if (sections.size() > 1) {
        texts = Split(sections[0], kTextSep, 4096);
    }
    std::size_t next = 0;
    for (const SettingDescriptor& setting : SettingsTable()) {
        if (setting.paramLine >= 2 && setting.kind == SettingKind::Text && next < texts.size()) {
            document.setText(setting, OneLine(texts[next++]));
        }
    }

    try {
        cells.setCountText(CountField::HeaderRows, std::string(kNumbers[data[4] & 15]));
    } catch (const Error&) {
    }
    try {
        cells.setCountText(CountField::GroupSize, std::string(kNumbers[data[4] >> 4]));
    } catch (const Error&) {
    }
    try {
        columns.setRowCountText(std::string(kNumbers[data[5] & 15]));
    } catch (const Error&) {
    }
    for (int cell = 0; next < texts.size(); ++next, ++cell) {
        columns.grid.setCell(1 + cell % 8, 1 + cell / 8, OneLine(texts[next]));
    }
    columns.numberRows();

    settings.spreadsheetCells = (data[6] & 0x10) != 0;
    settings.cellBreak = "<br>";
    settings.escapeMarkup = (data[6] & 0x20) != 0;
    // As the document reads a text: the line breaks of cells are line feeds
    // when escaping, the cell break otherwise.
    const CellReading reading{settings.spreadsheetCells, settings.readingCellBreak()};
    settings.caption = (data[6] & 0x40) != 0 ? "T<&>" : "";
    if ((data[6] & 0x80) != 0) {
        settings.headerIdPrefix = "p q\"<&>-";
    }
    settings.rowSpans = (data[7] & 0x01) != 0;
    settings.accessibleHeaders = (data[7] & 0x02) != 0;
    settings.headerIds = (data[7] & 0x04) != 0;
    settings.groupBodies = (data[7] & 0x08) != 0;
    settings.headerColumns = std::to_string((data[7] >> 4) & 3);
    settings.footerRows = std::to_string(data[7] >> 6);
    const std::string fromUtf8 = Utf8ToText(table);
    if (Utf8ToText(EncodeText(fromUtf8, TextEncoding::Utf8)) != fromUtf8) {
        fuzz::Fail("a text read as UTF-8 changes when written and read again");
    }

    bool converted = false;
    try {
        cells.convertText(std::string(table), reading);
        converted = true;
    } catch (const Error& e) {
        // The conversion stops; what it did stays, and the generator runs on
        // it. A text with a NUL byte is refused before anything changes.
        const bool nul = table.find('\0') != std::string_view::npos &&
                         std::string_view(e.what()).starts_with("Text obsahuje na ");
        if (dynamic_cast<const EConvertError*>(&e) == nullptr && !nul &&
            std::string_view(e.what()) != kMsgTableTooLarge) {
            fuzz::Fail("the conversion refused a text");
        }
    }
    for (std::size_t i = 0; i < codes.size() && i < cells.columnAlignment.size(); ++i) {
        cells.columnAlignment[i] = codes[i];
    }

    std::optional<GeneratorInput> built;
    try {
        built.emplace(MakeGeneratorInput(document));
    } catch (const Error& e) {
        if (std::string_view(e.what()) != kMsgTableTooLarge) {
            fuzz::Fail("the builder refused a table for another reason than its size");
        }
        return 0;
    }
    const GeneratorInput& in = *built;
    const std::uint64_t bound = OutputSizeBound(in);
    if (bound > kMaxOutputBytes) {
        fuzz::Fail("the builder let a table through whose markup may pass the limit");
    }
    if (bound > (std::uint64_t{64} << 20)) {
        return 0;  // a legal but large run: made twice it would pass the fuzzer's memory
    }
    const bool valid = GeneratorNumbersValid(in);
    std::string output = "previous output";
    GeneratorResult result;
    try {
        result = GenerateTable(in, output);
    } catch (const Error&) {
        fuzz::Fail("the generator threw instead of reporting");
    }
    if (valid && result.error) {
        fuzz::Fail("an error although every number text is valid");
    }
    if (output.size() > bound || output.size() > kMaxOutputBytes) {
        fuzz::Fail("the markup is larger than its bound or the output limit");
    }
    if (result.error) {
        return 0;
    }
    if (settings.allOnOneLine) {
        if (output.find_first_of("\r\n") != std::string::npos) {
            fuzz::Fail("a line break in the one-line mode");
        }
    } else {
        for (std::size_t at = output.find('\n'); at != std::string::npos;
             at = output.find('\n', at + 1)) {
            if (at == 0 || output[at - 1] != '\r') {
                fuzz::Fail("a line break other than CR LF");
            }
        }
        if (!output.empty() && !output.ends_with("\r\n")) {
            fuzz::Fail("the last line has no CR LF");
        }
    }

    Collect sink;
    std::string rest;
    const GeneratorResult streamed = GenerateTable(in, rest, &sink);
    if (streamed.error || sink.text + rest != output) {
        fuzz::Fail("the streamed output differs from the output made in memory");
    }
    if (Utf8ToText(EncodeText(output, TextEncoding::Utf8)) != output) {
        fuzz::Fail("the markup written as UTF-8 does not read back");
    }

    // The table straight from its text, when the settings allow, as the
    // converter does: the alignment codes are the grid's (L, S or P).
    if (converted && StreamingAllowed(document)) {
        StreamOptions options;
        options.threads = 2;
        options.blockBytes = 1 + data[4] % 16;
        options.pieceBytes = 1 + data[5];
        options.longestLine = 64;
        options.alignment = cells.columnAlignment;
        CollectMarkup fromText;
        if (ConvertStreaming(document, StringSource(table), options, fromText)) {
            if (fromText.text != output) {
                fuzz::Fail("the markup straight from the text differs from the grid's");
            }
        } else if (!fromText.text.empty()) {
            fuzz::Fail("a run that turned to the grid wrote markup first");
        }
    }

    // The table read as a CSV file, in Windows-1250 and in UTF-8: straight
    // from its records, when the settings allow, as from the grid.
    if (StreamingAllowed(document)) {
        const CsvReading csv{.separator = std::nullopt, .cellBreak = settings.readingCellBreak()};
        for (const TextEncoding from : {TextEncoding::Windows1250, TextEncoding::Utf8}) {
            if (table.find('\0') != std::string_view::npos) {
                break;  // refused by the grid, naming its line
            }
            TakeTable(document,
                      from == TextEncoding::Utf8 ? ReadUtf8Csv(table, csv) : ReadCsv(table, csv));
            std::optional<GeneratorInput> grid;
            try {
                grid.emplace(MakeGeneratorInput(document));
            } catch (const Error&) {
                break;  // a table too large for the grid
            }
            std::string markup;
            GenerateTable(*grid, markup);
            StreamOptions options;
            options.threads = 2;
            options.blockBytes = 1 + data[5] % 16;
            options.pieceBytes = 1 + data[4];
            options.longestLine = 64;
            options.from = from;
            options.alignment = cells.columnAlignment;
            CollectMarkup fromCsv;
            if (ConvertStreamingCsv(document, StringSource(table), csv, options, fromCsv)) {
                if (fromCsv.text != markup) {
                    fuzz::Fail("the markup straight from a CSV file differs from the grid's");
                }
            } else if (!fromCsv.text.empty()) {
                fuzz::Fail("a CSV run that turned to the grid wrote markup first");
            }
        }
    }
    return 0;
}
