// Benchmarks of the core: text to cells ("Konverze do buněk"), a page's table
// to cells, and the table generator ("Konverze do TABLE") on generated tables
// of 10 columns, default settings, and the UTF-8 conversions of a table with
// characters beyond Windows-1250. Run: build-bench/bench/kalupa_bench

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <string_view>

#include "cells/cell_table.h"
#include "document/column_table.h"
#include "document/document.h"
#include "document/settings.h"
#include "html/generator.h"
#include "html/generator_input.h"
#include "html/header_ids.h"
#include "html/stream_render.h"
#include "import/html_table.h"
#include "import/table_import.h"
#include "platform/byte_buffer.h"
#include "platform/text_encoding.h"
#include "table_gen.h"

namespace {

using namespace kalupa;

constexpr int kCols = 10;

const std::string& Table(std::size_t rows) {
    static std::map<std::size_t, std::string> tables;
    auto it = tables.find(rows);
    if (it == tables.end()) {
        it = tables.emplace(rows, bench::GenerateTable(rows, kCols)).first;
    }
    return it->second;
}

void BM_TextToCells(benchmark::State& state) {
    const std::string& text = Table(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        CellTable cells;
        std::string copy = text;
        state.ResumeTiming();
        cells.convertText(std::move(copy));
        benchmark::DoNotOptimize(cells.grid.rowCount());
        state.PauseTiming();
        { CellTable gone = std::move(cells); }
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// The same table with a quoted cell of two lines and a doubled quote in front
// of every tenth row, as a spreadsheet copies it.
const std::string& QuotedTable(std::size_t rows) {
    static std::map<std::size_t, std::string> tables;
    auto it = tables.find(rows);
    if (it == tables.end()) {
        const std::string& plain = Table(rows);
        std::string text;
        text.reserve(plain.size() + plain.size() / 8);
        std::size_t line = 0;
        for (std::size_t begin = 0; begin < plain.size();) {
            std::size_t end = plain.find('\n', begin);
            end = end == std::string::npos ? plain.size() : end + 1;
            if (line++ % 10 == 0) {
                text += "\"first\nsecond \"\"q\"\"\"\t";
            }
            text.append(plain, begin, end - begin);
            begin = end;
        }
        it = tables.emplace(rows, std::move(text)).first;
    }
    return it->second;
}

// Text to cells on 4 threads: range(1) 0 the plain reading of the table
// without quotes, 1 the same table read as spreadsheet cells (which takes
// the plain way after a scan for quotes), 2 the table with quoted cells
// read as spreadsheet cells.
void BM_TextToCellsSpreadsheet(benchmark::State& state) {
    const auto rows = static_cast<std::size_t>(state.range(0));
    const std::string& text = state.range(1) < 2 ? Table(rows) : QuotedTable(rows);
    const CellReading reading{state.range(1) != 0, "<br>"};
    for (auto _ : state) {
        state.PauseTiming();
        CellTable cells;
        cells.threads = 4;
        std::string copy = text;
        state.ResumeTiming();
        cells.convertText(std::move(copy), reading);
        benchmark::DoNotOptimize(cells.grid.rowCount());
        state.PauseTiming();
        { CellTable gone = std::move(cells); }
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

class Discard : public OutputSink {
public:
    void write(std::string_view bytes) override { size += bytes.size(); }
    std::size_t size = 0;
};

void Generate(benchmark::State& state, bool streamed, void (*options)(Settings&) = nullptr) {
    const std::string& text = Table(static_cast<std::size_t>(state.range(0)));
    Document document;
    document.convertText(text);
    if (options != nullptr) {
        options(document.settings());
    }
    const GeneratorInput in = MakeGeneratorInput(document);
    std::size_t outputBytes = 0;
    for (auto _ : state) {
        std::string output;
        if (streamed) {
            Discard sink;
            GenerateTable(in, output, &sink);
            outputBytes = sink.size + output.size();
        } else {
            GenerateTable(in, output);
            outputBytes = output.size();
        }
        benchmark::DoNotOptimize(output.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * outputBytes));
    state.counters["output_MB"] = static_cast<double>(outputBytes) / 1e6;
}

void BM_GenerateTable(benchmark::State& state) {
    Generate(state, false);
}
void BM_GenerateTableStreamed(benchmark::State& state) {
    Generate(state, true);
}
// With & < > escaped in the cell texts and a caption.
void BM_GenerateTableEscaped(benchmark::State& state) {
    Generate(state, true, [](Settings& s) {
        s.escapeMarkup = true;
        s.spreadsheetCells = true;
        s.caption = "Tabulka";
    });
}

// The window's generator (one thread, in memory) with the options for phones
// and numbers: range(1) 0 off, 1 on (data labels, column groups, the text
// direction, padded fractions), columns 2 and 3 numbers such as "1 234,50"
// and "-17" in number columns either way.
void BM_GenerateTableForPhonesAndNumbers(benchmark::State& state) {
    const std::string& text = Table(static_cast<std::size_t>(state.range(0)));
    Document document;
    document.convertText(text);
    for (int r = 1; r <= document.rowCount(); ++r) {
        document.setCellText(2, r,
                             std::to_string(r % 100) + " " + std::to_string(100 + r % 900) + "," +
                                 std::to_string(r % 10) + "0 K\xE8");
        document.setCellText(3, r, "-" + std::to_string(r % 1000));
    }
    document.cells().setAlignment(2, Align::Number);
    document.cells().setAlignment(3, Align::Number);
    if (state.range(1) != 0) {
        Settings& s = document.settings();
        s.dataLabels = true;
        s.columnGroups = true;
        s.autoDirection = true;
        s.alignDecimalComma = true;
    }
    const GeneratorInput in = MakeGeneratorInput(document);
    std::size_t outputBytes = 0;
    for (auto _ : state) {
        std::string output;
        GenerateTable(in, output);
        outputBytes = output.size();
        benchmark::DoNotOptimize(output.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * outputBytes));
    state.counters["output_MB"] = static_cast<double>(outputBytes) / 1e6;
}

// The table's structure: range(1) 0 with the structure options off, 1 with
// every one on (row spans, of which the table has a "^" in every fifth row's
// second cell, accessible headers, one header column, ids and headers, a
// footer row, a body for each group), 2 the same without ids and headers;
// range(2) the threads, 1 in memory as the window converts, more streamed
// as kalupa-convert does. The group size is 10 in all.
void BM_GenerateTableStructure(benchmark::State& state) {
    const std::string& text = Table(static_cast<std::size_t>(state.range(0)));
    Document document;
    document.convertText(text);
    document.cells().setCountText(CountField::GroupSize, "10");
    const int options = static_cast<int>(state.range(1));
    if (options != 0) {
        for (int r = 2; r <= document.rowCount(); r += 5) {
            document.setCellText(2, r, "^");
        }
        Settings& s = document.settings();
        s.rowSpans = true;
        s.accessibleHeaders = true;
        s.headerColumns = "1";
        s.headerIds = options == 1;
        s.footerRows = "1";
        s.groupBodies = true;
    }
    const GeneratorInput in = MakeGeneratorInput(document);
    const int threads = static_cast<int>(state.range(2));
    std::size_t outputBytes = 0;
    for (auto _ : state) {
        std::string output;
        if (threads > 1) {
            Discard sink;
            GenerateTable(in, output, &sink, threads);
            outputBytes = sink.size + output.size();
        } else {
            GenerateTable(in, output);
            outputBytes = output.size();
        }
        benchmark::DoNotOptimize(output.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * outputBytes));
    state.counters["output_MB"] = static_cast<double>(outputBytes) / 1e6;
}

// Kalupa's own markup of the table with the default settings, as a page
// keeps it: about 27 MB for 100,000 rows of 10 columns.
const std::string& Page(std::size_t rows) {
    static std::map<std::size_t, std::string> pages;
    auto it = pages.find(rows);
    if (it == pages.end()) {
        Document document;
        document.convertText(Table(rows));
        std::string markup;
        GenerateTable(MakeGeneratorInput(document), markup);
        it = pages.emplace(rows, std::move(markup)).first;
    }
    return it->second;
}

// The page's table into the table of cells, to compare with BM_TextToCells
// on the same table's text: range(1) 0 straight into the cells, as the
// converter reads a page; 1 through the window's input text, which
// "Vložit" shows and "Konverze do buněk" cuts.
void BM_HtmlToCells(benchmark::State& state) {
    const std::string& page = Page(static_cast<std::size_t>(state.range(0)));
    const Settings settings = DefaultSettings();
    const HtmlReading reading = HtmlReadingOf(settings);
    for (auto _ : state) {
        state.PauseTiming();
        CellTable cells;
        state.ResumeTiming();
        std::optional<ImportedTable> table = ReadFirstHtmlTable(page, reading);
        if (state.range(1) == 0) {
            cells.setCells(std::move(table->cells));
        } else {
            cells.convertText(TableInputText(table->cells, settings));
        }
        benchmark::DoNotOptimize(cells.grid.rowCount());
        state.PauseTiming();
        { CellTable gone = std::move(cells); }
        table.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
    state.counters["page_MB"] = static_cast<double>(page.size()) / 1e6;
}

// Recognising and reading a UTF-8 table, and writing the text back as UTF-8.
void BM_Utf8ToText(benchmark::State& state) {
    const std::string wide =
        bench::GenerateWideTable(static_cast<std::size_t>(state.range(0)), kCols);
    for (auto _ : state) {
        benchmark::DoNotOptimize(LooksLikeUtf8(wide));
        benchmark::DoNotOptimize(Utf8ToText(wide).size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * wide.size()));
}
void BM_TextToUtf8(benchmark::State& state) {
    const std::string text =
        Utf8ToText(bench::GenerateWideTable(static_cast<std::size_t>(state.range(0)), kCols));
    for (auto _ : state) {
        benchmark::DoNotOptimize(EncodeText(text, TextEncoding::Utf8).size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

}  // namespace

// kalupa-convert's renderer straight from the text on one thread, as a block
// worker runs it, without the reading and the writing: range(0) rows of 10
// columns (the first the header row), range(1) the row structure: 0 none, 1
// a footer row, 2 a tbody for each group, 3 a header column, 4 ids and
// headers, 5 scope, 6 all of them. The markup is handed over in pieces of
// 4 MB, as the converter's are.
void BM_RenderFromText(benchmark::State& state) {
    const auto rows = static_cast<std::size_t>(state.range(0));
    const std::string& text = Table(rows);
    const int options = static_cast<int>(state.range(1));
    Document document;
    Settings s = DefaultSettings();
    s.footerRows = options == 1 || options == 6 ? "1" : "0";
    s.groupBodies = options == 2 || options == 6;
    s.headerColumns = options == 3 || options == 6 ? "1" : "0";
    s.headerIds = options == 4 || options == 6;
    s.accessibleHeaders = options == 5 || options == 6;
    HeaderIds ids(s.headerIdPrefix, kCols, options == 6 ? 1 : 0);
    for (int col = 1; col <= kCols; ++col) {
        ids.addColumnHeader(1, col, 1);  // the generated header row has a text in every cell
    }
    const TableShape shape{rows, kCols};
    TextTableRenderer renderer(s, "", document.columns().grid, "1", "1", shape,
                               TextEncoding::Windows1250, nullptr, &ids);
    ByteBuffer out;
    std::size_t outputBytes = 0;
    const TextTableRenderer::HandOver handOver = [&outputBytes](ByteBuffer& piece) {
        outputBytes += piece.size();
        piece.clear();
    };
    for (auto _ : state) {
        outputBytes = 0;
        out.clear();
        renderer.renderRows(text, 1, out, std::size_t{4} << 20, handOver);
        outputBytes += out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * outputBytes));
    state.counters["output_MB"] = static_cast<double>(outputBytes) / 1e6;
}

BENCHMARK(BM_Utf8ToText)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextToUtf8)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextToCells)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HtmlToCells)->ArgsProduct({{100'000}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextToCellsSpreadsheet)
    ->ArgsProduct({{100'000, 1'000'000}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GenerateTable)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GenerateTableStreamed)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GenerateTableEscaped)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GenerateTableForPhonesAndNumbers)
    ->ArgsProduct({{100'000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderFromText)
    ->ArgsProduct({{1'000'000}, {0, 1, 2, 3, 4, 5, 6}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GenerateTableStructure)
    ->ArgsProduct({{10'000, 1'000'000}, {0, 1, 2}, {1, 4}})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
