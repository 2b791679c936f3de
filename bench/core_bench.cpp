// Benchmarks of the core: text to cells ("Konverze do buněk") and the table
// generator ("Konverze do TABLE") on generated tables of 10 columns, default
// settings. Run: build-bench/bench/kalupa_bench

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <string_view>

#include "cells/cell_table.h"
#include "html/column_table.h"
#include "html/generator.h"
#include "html/generator_input.h"
#include "html/jsettings.h"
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
        cells.meKonDoBunekClick(std::move(copy));
        benchmark::DoNotOptimize(cells.sgBunky.RowCount());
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

void Generate(benchmark::State& state, bool streamed) {
    const std::string& text = Table(static_cast<std::size_t>(state.range(0)));
    CellTable cells;
    cells.meKonDoBunekClick(text);
    JSettings settings;
    ColumnTable columns;
    columns.SetUpColumnTable();
    columns.NumberColumnRows();
    const GeneratorInput in = MakeGeneratorInput(cells, settings, columns);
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

}  // namespace

BENCHMARK(BM_TextToCells)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GenerateTable)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GenerateTableStreamed)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
