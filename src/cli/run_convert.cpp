#include "cli/run_convert.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include "cells/cell_table.h"
#include "cells/parallel_for.h"
#include "cli/convert_options.h"
#include "html/column_table.h"
#include "html/generator.h"
#include "params/own_settings.h"
#include "params/param_file.h"
#include "params/settings_target.h"
#include "params/table_options.h"
#include "platform/cp1250.h"
#include "platform/file_handle.h"
#include "platform/huge_pages.h"
#include "platform/text_encoding.h"
#include "state/japp_state.h"
#include "state/settings_location.h"

namespace kalupa {
namespace {

constexpr int kExitOk = 0;
constexpr int kExitConversion = 1;
constexpr int kExitUsage = 2;

// Threads for large tables: the cores this process may run on, within reason.
int WorkerThreads() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    int cores = ::sched_getaffinity(0, sizeof allowed, &allowed) == 0
                    ? CPU_COUNT(&allowed)
                    : static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores, 1, 8);
}

// Messages go to a terminal: program texts are Windows-1250, paths as given.
void fail(const std::string& utf8Message) {
    const std::string line = "kalupa-convert: " + utf8Message + "\n";
    FileWriteAll(STDERR_FILENO, line.data(), line.size());
}

class FileSink : public OutputSink {
public:
    FileSink(int fd, TextEncoding encoding) : fd_(fd), encoding_(encoding) {}
    void write(std::string_view text) override {
        // One byte is one character: any piece converts on its own.
        std::string converted;
        if (encoding_ != TextEncoding::Windows1250) {
            converted = EncodeText(text, encoding_);
        }
        const std::string_view bytes = encoding_ == TextEncoding::Windows1250 ? text : converted;
        if (ok_ && !FileWriteAll(fd_, bytes.data(), bytes.size())) {
            ok_ = false;
            errno_ = errno;
        }
    }
    bool ok() const { return ok_; }
    int error() const { return errno_; }

private:
    int fd_;
    TextEncoding encoding_;
    bool ok_ = true;
    int errno_ = 0;
};

// Parts of a large input that start after a line feed (never inside a UTF-8
// sequence), for the threads.
std::vector<std::string_view> LineParts(std::string_view text, int threads) {
    constexpr std::size_t kPartMin = 1 << 20;
    const std::size_t parts =
        std::clamp<std::size_t>(text.size() / kPartMin, 1, static_cast<std::size_t>(threads));
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (std::size_t k = 1; k <= parts; ++k) {
        std::size_t end = k == parts ? text.size() : text.size() / parts * k;
        end = end >= text.size() ? text.size() : text.find('\n', end);
        end = end == std::string_view::npos ? text.size() : std::max(end + 1, start);
        out.push_back(text.substr(start, end - start));
        start = end;
    }
    return out;
}

// The input as the program's text: UTF-8 recognised (--from auto) and decoded
// side by side in parts.
std::string DecodeInput(std::string input, std::optional<TextEncoding> from, int threads) {
    std::vector<std::string_view> parts = LineParts(input, threads);
    const auto count = static_cast<int>(parts.size());
    if (!from) {
        std::vector<Utf8Scan> scans(parts.size());
        RunInParts(count, [&](int k) {
            const auto i = static_cast<std::size_t>(k);
            scans[i] = ScanUtf8(parts[i]);
        });
        const auto found = [&scans](Utf8Scan scan) {
            return std::find(scans.begin(), scans.end(), scan) != scans.end();
        };
        from = StartsWithByteOrderMark(input) ||
                       (!found(Utf8Scan::Invalid) && found(Utf8Scan::MultiByte))
                   ? TextEncoding::Utf8
                   : TextEncoding::Windows1250;
    }
    if (*from == TextEncoding::Windows1250) {
        return input;
    }
    std::vector<std::string> decoded(parts.size());
    RunInParts(count, [&](int k) {
        const auto i = static_cast<std::size_t>(k);
        decoded[i] = Utf8ToText(parts[i], i == 0);
    });
    std::size_t size = 0;
    for (const std::string& part : decoded) {
        size += part.size();
    }
    std::string text;
    ReserveHuge(text, size);
    for (const std::string& part : decoded) {
        text += part;
    }
    return text;
}

bool readInput(const ConvertOptions& options, std::string& bytes) {
    std::string error;
    if (options.inputFile) {
        if (!ReadWholeFile(*options.inputFile, bytes, error)) {
            fail("cannot read " + *options.inputFile + ": " + error);
            return false;
        }
        return true;
    }
    if (!ReadAll(STDIN_FILENO, bytes, error)) {
        fail("cannot read standard input: " + error);
        return false;
    }
    return true;
}

// Loads the settings; false after a message when the file cannot be loaded whole.
std::string paramFilePath(const std::optional<std::string>& paramsFile,
                          const std::string& programDir) {
    return paramsFile ? *paramsFile : SettingsDir(programDir) + kDefaultParamFileName;
}

// The window's table options from the own settings file beside the parameter
// file, each replaced by the command line's when given.
TableOptions tableOptions(const ConvertOptions& options, const std::string& paramPath) {
    OwnSettings own;
    own.Load(OwnSettings::PathBeside(paramPath));
    TableOptions table = TableOptionsFrom(own);
    table.reading.spreadsheetCells = options.spreadsheet.value_or(table.reading.spreadsheetCells);
    table.reading.cellBreak = options.cellBreak.value_or(table.reading.cellBreak);
    table.escapeMarkup = options.escape.value_or(table.escapeMarkup);
    table.caption = options.caption.value_or(table.caption);
    return table;
}

bool loadSettings(const std::optional<std::string>& paramsFile, const std::string& programDir,
                  ParamTarget& target) {
    const std::string path = paramFilePath(paramsFile, programDir);
    if (!paramsFile && !FileExists(path)) {
        return true;  // no parameter file of its own: the default settings
    }
    try {
        switch (LoadParams(path, target, kVersionText)) {
            case LoadOutcome::Loaded:
                return true;
            case LoadOutcome::NoFile:
                fail("cannot load the parameter file " + path + ": " +
                     (FileExists(path) ? "it cannot be read" : "no such file"));
                return false;
            case LoadOutcome::VersionMismatch:
                fail(path + ", line 1: " + cp1250::toUtf8(kMsgParamVersionMismatch));
                return false;
        }
    } catch (const ParamFileError& e) {
        fail(path + ", line " + std::to_string(e.line()) + ": " + cp1250::toUtf8(e.what()));
        return false;
    }
    return false;
}

int openOutput(const ConvertOptions& options) {
    if (!options.outputFile) {
        return STDOUT_FILENO;
    }
    const int fd = FileCreate(*options.outputFile);
    if (fd < 0) {
        fail("cannot create " + *options.outputFile + ": " + std::strerror(errno));
    }
    return fd;
}

bool closeOutput(const ConvertOptions& options, int fd, const FileSink& sink) {
    std::string target = options.outputFile ? *options.outputFile : "standard output";
    bool ok = sink.ok();
    int error = sink.error();
    if (options.outputFile && !FileClose(fd) && ok) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        fail("cannot write " + target + ": " + std::strerror(error));
    }
    return ok;
}

}  // namespace

int RunConvert(const std::vector<std::string>& args, const std::string& programDir) {
    std::string usageError;
    const std::optional<ConvertOptions> options = ParseConvertOptions(args, usageError);
    if (!options) {
        fail(usageError + " (see kalupa-convert --help)");
        return kExitUsage;
    }
    if (options->help) {
        FileWriteAll(STDOUT_FILENO, kConvertUsage, std::strlen(kConvertUsage));
        return kExitOk;
    }
    if (options->version) {
        const std::string line = std::string(kVersionText) + "\n";
        FileWriteAll(STDOUT_FILENO, line.data(), line.size());
        return kExitOk;
    }

    JSettings settings;
    CellTable cells;
    ColumnTable columns;
    columns.SetUpColumnTable();
    SettingsTarget target(settings, cells, columns);
    if (!loadSettings(options->paramsFile, programDir, target)) {
        return kExitUsage;
    }
    columns.NumberColumnRows();
    const TableOptions table =
        tableOptions(*options, paramFilePath(options->paramsFile, programDir));

    cells.threads = WorkerThreads();
    std::string input;
    if (!readInput(*options, input)) {
        return kExitUsage;
    }
    input = DecodeInput(std::move(input), options->from, WorkerThreads());
    try {
        cells.meKonDoBunekClick(std::move(input), table.reading);
    } catch (const EConvertError& e) {
        fail(cp1250::toUtf8(e.what()));
        return kExitConversion;
    } catch (const Error& e) {
        fail(cp1250::toUtf8(e.what()));
        return kExitUsage;
    }
    for (std::size_t i = 0; i < options->alignment.size() && i < cells.columnAlignment.size();
         ++i) {
        cells.columnAlignment[i] = options->alignment[i];
    }

    const GeneratorInput in{cells.sgBunky,
                            cells.columnAlignment,
                            settings,
                            cells.text(CountField::eZahlavi),
                            cells.text(CountField::eSkupina),
                            columns.sgSloupce,
                            table.markup()};
    std::string output;
    if (!GeneratorNumbersValid(in)) {
        // A run that may stop on a number is made in memory, so that nothing
        // is written when it does.
        const GeneratorResult result = GenerateTable(in, output);
        if (result.error) {
            fail(cp1250::toUtf8(*result.error));
            return kExitConversion;
        }
        const int fd = openOutput(*options);
        if (fd < 0) {
            return kExitUsage;
        }
        FileSink sink(fd, options->to);
        sink.write(output);
        return closeOutput(*options, fd, sink) ? kExitOk : kExitUsage;
    }
    const int fd = openOutput(*options);
    if (fd < 0) {
        return kExitUsage;
    }
    FileSink sink(fd, options->to);
    GenerateTable(in, output, &sink, WorkerThreads());
    return closeOutput(*options, fd, sink) ? kExitOk : kExitUsage;
}

}  // namespace kalupa
