#include "cli/run_convert.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <vector>

#include "cells/line_scan.h"
#include "cells/spreadsheet_cells.h"
#include "cli/convert_options.h"
#include "cli/streaming_convert.h"
#include "document/document.h"
#include "html/generator.h"
#include "html/generator_input.h"
#include "params/own_settings.h"
#include "params/param_file.h"
#include "platform/cp1250.h"
#include "platform/file_handle.h"
#include "platform/huge_pages.h"
#include "platform/parallel_for.h"
#include "platform/replace_file.h"
#include "platform/text_encoding.h"
#include "platform/text_lines.h"
#include "state/app_state.h"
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

// The largest input whose markup can stay within kMaxOutputBytes: every byte
// of a cell's text reaches the markup, and each cell and line costs more
// markup than its separator, except a merged "~" cell with its tab.
constexpr std::size_t kMaxInputBytes = kMaxOutputBytes + 2 * kMaxConvertedCells;

// Messages go to a terminal: program texts are Windows-1250, paths as given.
// Control characters (C0, DEL and C1) are shown escaped, so that no byte of
// a file or a name can drive the terminal, and the message stays one line.
void fail(const std::string& utf8Message) {
    std::string line = "kalupa-convert: ";
    auto escaped = [&line](unsigned code) {
        static const char kHex[] = "0123456789abcdef";
        line += "\\x";
        line += kHex[(code >> 4) & 15];
        line += kHex[code & 15];
    };
    for (std::size_t i = 0; i < utf8Message.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8Message[i]);
        if (byte < 0x20 || byte == 0x7F) {
            escaped(byte);
        } else if (byte == 0xC2 && i + 1 < utf8Message.size() &&
                   static_cast<unsigned char>(utf8Message[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(utf8Message[i + 1]) <= 0x9F) {
            escaped(static_cast<unsigned char>(utf8Message[++i]));
        } else {
            line += static_cast<char>(byte);
        }
    }
    line += "\n";
    FileWriteAll(STDERR_FILENO, line.data(), line.size());
}

// Why a parameter file cannot be opened for reading, in a few words.
std::string unreadableReason(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return std::strerror(errno);  // no such file, too many links, ...
    }
    if (S_ISDIR(st.st_mode)) {
        return "it is a folder";
    }
    if (!S_ISREG(st.st_mode)) {
        return "it is not a regular file";
    }
    return "it cannot be read";
}

class FileSink : public OutputSink {
public:
    FileSink(int fd, TextEncoding encoding) : fd_(fd), encoding_(encoding) {}
    void write(std::string_view text) override {
        if (encoding_ == TextEncoding::Windows1250) {
            put(text);
            return;
        }
        // One byte is one character: any piece converts on its own, so a
        // large piece is converted in parts side by side and written in order.
        const std::vector<std::string_view> parts =
            LineAlignedParts(text, std::size_t{256} << 10, WorkerThreads());
        std::vector<std::string> converted(parts.size());
        RunInParts(static_cast<int>(parts.size()), [&](int k) {
            const auto i = static_cast<std::size_t>(k);
            converted[i] = EncodeText(parts[i], encoding_);
        });
        for (const std::string& part : converted) {
            put(part);
        }
    }
    // Writes `bytes` at `offset` of a regular file; from several threads at once.
    void writeAt(std::uint64_t offset, std::string_view bytes) {
        const char* p = bytes.data();
        std::size_t left = bytes.size();
        while (ok_ && left > 0) {
            const ssize_t n = ::pwrite(fd_, p, left, static_cast<off_t>(offset));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                failedWith(n < 0 ? errno : EIO);
                return;
            }
            p += n;
            offset += static_cast<std::uint64_t>(n);
            left -= static_cast<std::size_t>(n);
        }
    }
    int fd() const { return fd_; }
    bool ok() const { return ok_; }
    int error() const {
        std::lock_guard lock(mutex_);
        return errno_;
    }

private:
    void put(std::string_view bytes) {
        if (ok_ && !FileWriteAll(fd_, bytes.data(), bytes.size())) {
            failedWith(errno);
        }
    }
    void failedWith(int error) {
        std::lock_guard lock(mutex_);
        if (ok_) {
            errno_ = error;
            ok_ = false;
        }
    }

    int fd_;
    TextEncoding encoding_;
    std::atomic<bool> ok_{true};
    mutable std::mutex mutex_;
    int errno_ = 0;
};

// The input as the program's text: UTF-8 recognised (--from auto) and decoded
// side by side in parts.
std::string DecodeInput(std::string input, std::optional<TextEncoding> from, int threads) {
    const std::vector<std::string_view> parts =
        LineAlignedParts(input, std::size_t{1} << 20, threads);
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

// Reads the table; input too large for any table is refused by its size, or
// as soon as a stream passes it.
bool readInput(const ConvertOptions& options, std::string& bytes) {
    std::string error;
    const std::string name = options.inputFile ? *options.inputFile : "standard input";
    const bool ok = options.inputFile
                        ? ReadWholeFile(*options.inputFile, bytes, error, kMaxInputBytes)
                        : ReadAll(STDIN_FILENO, bytes, error, kMaxInputBytes);
    if (ok) {
        return true;
    }
    if (error == std::strerror(EFBIG)) {
        fail(name + ": " + cp1250::toUtf8(kMsgTableTooLarge) + " (more than " +
             std::to_string(kMaxInputBytes) + " bytes)");
    } else {
        fail("cannot read " + name + ": " + error);
    }
    return false;
}

std::string paramFilePath(const std::optional<std::string>& paramsFile,
                          const std::string& programDir) {
    return paramsFile ? *paramsFile : SettingsDir(programDir) + kDefaultParamFileName;
}

// The settings of the own settings file beside the parameter file, each
// replaced by the command line's when given.
void applyOwnSettings(const ConvertOptions& options, const std::string& paramPath,
                      Document& document) {
    OwnSettings own;
    own.Load(OwnSettings::PathBeside(paramPath));
    ApplyOwnSettings(own, document);
    for (const SettingOption& given : options.settings) {
        if (given.setting->kind == SettingKind::Flag) {
            document.setFlag(*given.setting, given.on);
        } else {
            document.setText(*given.setting, given.text);
        }
    }
}

// Loads the settings; false after a message when the file cannot be loaded whole.
bool loadSettings(const std::optional<std::string>& paramsFile, const std::string& programDir,
                  Document& document) {
    const std::string path = paramFilePath(paramsFile, programDir);
    if (!paramsFile && !FileExists(path)) {
        return true;  // no parameter file of its own: the default settings
    }
    try {
        LoadReport report;
        switch (LoadParams(path, document, kVersionText, &report)) {
            case LoadOutcome::Loaded:
                if (report.endedAfterLine != 0) {
                    fail(path + ": the file ends after line " +
                         std::to_string(report.endedAfterLine) + ", before its last line");
                    return false;
                }
                return true;
            case LoadOutcome::NoFile:
                fail("cannot load the parameter file " + path + ": " + unreadableReason(path));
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

// Where the markup goes. A regular file (or a new one) is written beside its
// place and put there only when complete; a pipe, a terminal or a device is
// written to as the markup comes.
class Output {
public:
    explicit Output(const ConvertOptions& options)
        : name_(options.outputFile ? *options.outputFile : "standard output") {
        if (!options.outputFile) {
            fd_ = STDOUT_FILENO;
            return;
        }
        struct stat st {};
        if (::stat(name_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            fd_ = FileCreate(name_);
            own_ = fd_ >= 0;
        } else {
            std::string error;
            replacement_ = std::make_unique<FileReplacement>();
            if (replacement_->Begin(name_, error)) {
                fd_ = replacement_->handle();
            } else {
                fail("cannot create " + name_ + ": " + error);
                return;
            }
        }
        if (fd_ < 0) {
            fail("cannot create " + name_ + ": " + std::strerror(errno));
        }
    }
    ~Output() {
        if (own_) {
            FileClose(fd_);
        }
    }
    int fd() const { return fd_; }

    // After the sink's writes: true when everything reached its place.
    bool finish(const FileSink& sink) {
        std::string error;
        if (!sink.ok()) {
            error = std::strerror(sink.error());
        } else if (replacement_) {
            replacement_->Commit(error);
        } else if (own_) {
            own_ = false;
            if (!FileClose(fd_)) {
                error = std::strerror(errno);
            }
        }
        if (!error.empty()) {
            fail("cannot write " + name_ + ": " + error);
        }
        return error.empty();
    }

private:
    std::string name_;
    std::unique_ptr<FileReplacement> replacement_;  // until finished, the scratch file
    int fd_ = -1;
    bool own_ = false;
};

// Prints --help or --version; false when neither was asked for.
bool printAsked(const ConvertOptions& options) {
    if (options.help) {
        FileWriteAll(STDOUT_FILENO, kConvertUsage, std::strlen(kConvertUsage));
        return true;
    }
    if (options.version) {
        const std::string line = std::string(kVersionText) + "\n";
        FileWriteAll(STDOUT_FILENO, line.data(), line.size());
        return true;
    }
    return false;
}

// The settings of a run: the parameter file, the own settings and the
// command line's settings. False after a message when they cannot be loaded.
bool prepareSettings(const ConvertOptions& options, const std::string& programDir,
                     Document& document) {
    if (!loadSettings(options.paramsFile, programDir, document)) {
        return false;
    }
    document.columns().numberRows();
    applyOwnSettings(options, paramFilePath(options.paramsFile, programDir), document);
    return true;
}

void failTooLarge(const std::string& what) {
    fail(what + cp1250::toUtf8(kMsgTableTooLarge));
}

// Whether the markup of `text` as cut at its line breaks and tabs can stay
// within the generator's limits, told by one pass over the text before any
// cell is made: the same bound the generator's input is checked against.
// A text of quoted cells read as spreadsheet cells is checked once cut.
bool fitsTheGrid(const Document& document, std::string_view text) {
    const Settings& s = document.settings();
    if (s.spreadsheetCells && HasQuotedCell(text)) {
        return true;
    }
    const std::vector<std::string_view> parts =
        LineAlignedParts(text, std::size_t{1} << 22, WorkerThreads());
    std::vector<TextShape> shapes(parts.size());
    RunInParts(static_cast<int>(parts.size()), [&](int k) {
        shapes[static_cast<std::size_t>(k)] = ScanTextShape(parts[static_cast<std::size_t>(k)]);
    });
    TextShape shape;
    for (const TextShape& part : shapes) {
        shape.add(part);
    }
    const std::uint64_t cells =
        std::max<std::uint64_t>(shape.lines, 1) * (static_cast<std::uint64_t>(shape.maxTabs) + 1);
    return shape.lines < kMaxConvertedCells && cells <= kMaxConvertedCells &&
           OutputSizeBound(s, document.columns().grid, shape.lines, shape.maxTabs + 1,
                           shape.cellBytes) <= kMaxOutputBytes;
}

// The input cut into cells with the command line's alignment. An exit
// status when that failed (after its message).
std::optional<int> convertCells(const ConvertOptions& options, std::string input,
                                Document& document) {
    document.cells().threads = WorkerThreads();
    input = DecodeInput(std::move(input), options.from, WorkerThreads());
    try {
        if (!fitsTheGrid(document, input)) {
            failTooLarge("");
            return kExitUsage;
        }
        document.convertText(std::move(input));
    } catch (const EConvertError& e) {
        fail(cp1250::toUtf8(e.what()));
        return kExitConversion;
    } catch (const Error& e) {
        fail(cp1250::toUtf8(e.what()));
        return kExitUsage;
    }
    for (std::size_t i = 0; i < options.alignment.size(); ++i) {
        document.setAlignment(static_cast<int>(i) + 1, AlignOf(options.alignment[i]));
    }
    return std::nullopt;
}

// Generates the markup into the output. A run that may stop on a number is
// made in memory first, so that nothing is written when it does; any other
// is written as it is made.
int writeMarkup(const ConvertOptions& options, const GeneratorInput& in) {
    std::string output;
    const bool mayStop = !GeneratorNumbersValid(in);
    if (mayStop) {
        const GeneratorResult result = GenerateTable(in, output);
        if (result.error) {
            fail(cp1250::toUtf8(*result.error));
            return kExitConversion;
        }
    }
    Output out(options);
    if (out.fd() < 0) {
        return kExitUsage;
    }
    FileSink sink(out.fd(), options.to);
    if (mayStop) {
        sink.write(output);
    } else {
        GenerateTable(in, output, &sink, WorkerThreads());
    }
    return out.finish(sink) ? kExitOk : kExitUsage;
}

// The output of a streaming run, made when its first bytes come, so that a
// run that turns to the grid, or fails before writing, leaves no trace.
class StreamedOutput : public MarkupOutput {
public:
    explicit StreamedOutput(const ConvertOptions& options) : options_(options) {}
    void write(std::string_view bytes) override {
        if (!out_) {
            out_ = std::make_unique<Output>(options_);
            if (out_->fd() >= 0) {
                sink_ = std::make_unique<FileSink>(out_->fd(), TextEncoding::Windows1250);
            }
        }
        if (sink_) {
            sink_->write(bytes);
        }
    }
    bool failed() const override { return out_ && (!sink_ || !sink_->ok()); }
    // A regular file, not opened for appending (where every write goes to
    // the end), takes its blocks in their places.
    std::optional<std::uint64_t> position() override {
        write({});
        if (!sink_) {
            return std::nullopt;
        }
        struct stat st {};
        const int flags = ::fcntl(sink_->fd(), F_GETFL);
        if (::fstat(sink_->fd(), &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 ||
            (flags & O_APPEND) != 0) {
            return std::nullopt;
        }
        const off_t at = ::lseek(sink_->fd(), 0, SEEK_CUR);
        return at < 0 ? std::nullopt : std::optional<std::uint64_t>(static_cast<std::uint64_t>(at));
    }
    void writeAt(std::uint64_t offset, std::string_view bytes) override {
        sink_->writeAt(offset, bytes);
    }
    void skipTo(std::uint64_t offset) override {
        ::lseek(sink_->fd(), static_cast<off_t>(offset), SEEK_SET);
    }
    // After the last write: the exit status.
    int finish() {
        write({});
        if (!sink_) {
            return kExitUsage;
        }
        return out_->finish(*sink_) ? kExitOk : kExitUsage;
    }

private:
    const ConvertOptions& options_;
    std::unique_ptr<Output> out_;
    std::unique_ptr<FileSink> sink_;
};

// The streaming run: the text is read in pieces, twice, and the markup
// written as it is made. An exit status, or none (with the text in `input`)
// when the text needs the grid after all.
std::optional<int> convertStreamed(const ConvertOptions& options, const Document& document,
                                   std::string& input) {
    const std::string name = options.inputFile ? *options.inputFile : "standard input";
    int fd = STDIN_FILENO;
    if (options.inputFile) {
        fd = FileOpenRead(*options.inputFile);
        if (fd < 0) {
            fail("cannot read " + name + ": " + std::strerror(errno));
            return kExitUsage;
        }
    }
    struct CloseInput {
        int fd;
        ~CloseInput() {
            if (fd != STDIN_FILENO) {
                FileClose(fd);
            }
        }
    } closeInput{fd};
    try {
        bool tooLarge = false;
        const std::unique_ptr<TextSource> source = TextSource::Open(fd, kMaxInputBytes, tooLarge);
        if (tooLarge) {
            fail(name + ": " + cp1250::toUtf8(kMsgTableTooLarge) + " (more than " +
                 std::to_string(kMaxInputBytes) + " bytes)");
            return kExitUsage;
        }
        StreamOptions streaming;
        streaming.threads = WorkerThreads();
        streaming.from = options.from;
        streaming.to = options.to;
        streaming.alignment = options.alignment;
        StreamedOutput out(options);
        if (ConvertStreaming(document, *source, streaming, out)) {
            return out.finish();
        }
        // Only the grid can take this text: it is read whole, within the
        // grid's limit.
        if (source->size() > kMaxInputBytes) {
            fail(name + ": " + cp1250::toUtf8(kMsgTableTooLarge) + " (more than " +
                 std::to_string(kMaxInputBytes) + " bytes)");
            return kExitUsage;
        }
        input.resize(static_cast<std::size_t>(source->size()));
        std::size_t got = 0;
        while (got < input.size()) {
            const std::size_t n = source->readAt(got, input.data() + got, input.size() - got);
            if (n == 0) {
                throw ReadError("the input changed while it was read");
            }
            got += n;
        }
    } catch (const ReadError& e) {
        fail("cannot read " + name + ": " + e.what());
        return kExitUsage;
    }
    return std::nullopt;
}

int runConvert(const std::vector<std::string>& args, const std::string& programDir) {
    std::string usageError;
    const std::optional<ConvertOptions> options = ParseConvertOptions(args, usageError);
    if (!options) {
        fail(usageError + " (see kalupa-convert --help)");
        return kExitUsage;
    }
    if (printAsked(*options)) {
        return kExitOk;
    }
    Document document;
    if (!prepareSettings(*options, programDir, document)) {
        return kExitUsage;
    }
    std::string input;
    if (StreamingAllowed(document)) {
        if (const std::optional<int> done = convertStreamed(*options, document, input)) {
            return *done;
        }
    } else if (!readInput(*options, input)) {
        return kExitUsage;
    }
    if (const std::optional<int> failed = convertCells(*options, std::move(input), document)) {
        return *failed;
    }
    std::optional<GeneratorInput> in;
    try {
        in.emplace(MakeGeneratorInput(document));
    } catch (const Error& e) {
        fail(cp1250::toUtf8(e.what()));
        return kExitUsage;
    }
    return writeMarkup(*options, *in);
}

}  // namespace

int RunConvert(const std::vector<std::string>& args, const std::string& programDir) {
    // Memory running out anywhere (a table as large as the limits allow on a
    // small machine) ends the run with a message, never an abort; a regular
    // output file is then left as it was.
    try {
        return runConvert(args, programDir);
    } catch (const std::bad_alloc&) {
        fail("not enough memory for this table");
    } catch (const std::length_error&) {
        fail("not enough memory for this table");
    } catch (const std::exception& e) {
        fail(std::string("the conversion failed: ") + e.what());
    }
    return kExitUsage;
}

}  // namespace kalupa
