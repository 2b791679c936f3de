#include "cli/run_convert.h"

#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <thread>
#include <vector>

#include "cli/convert_options.h"
#include "document/document.h"
#include "html/generator.h"
#include "html/generator_input.h"
#include "import/table_import.h"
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
    bool ok() const { return ok_; }
    int error() const { return errno_; }

private:
    void put(std::string_view bytes) {
        if (ok_ && !FileWriteAll(fd_, bytes.data(), bytes.size())) {
            ok_ = false;
            errno_ = errno;
        }
    }

    int fd_;
    TextEncoding encoding_;
    bool ok_ = true;
    int errno_ = 0;
};

// The input as the program's text: UTF-16 and UTF-8 recognised (--from auto),
// UTF-8 decoded side by side in parts.
std::string DecodeInput(std::string input, InputEncoding encoding, int threads) {
    const std::optional<Utf16Order> mark = Utf16ByteOrderMark(input);
    if (encoding == InputEncoding::Utf16 || (encoding == InputEncoding::Auto && mark)) {
        return Utf16ToText(input, mark.value_or(Utf16Order::LittleEndian));
    }
    std::optional<TextEncoding> from;
    if (encoding != InputEncoding::Auto) {
        from = encoding == InputEncoding::Utf8 ? TextEncoding::Utf8 : TextEncoding::Windows1250;
    }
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

// The settings given on the command line.
void applyGivenSettings(const ConvertOptions& options, Document& document) {
    for (const SettingOption& given : options.settings) {
        if (given.setting->kind == SettingKind::Flag) {
            document.setFlag(*given.setting, given.on);
        } else {
            document.setText(*given.setting, given.text);
        }
    }
}

// The settings of the own settings file beside the parameter file, each
// replaced by the command line's when given.
void applyOwnSettings(const ConvertOptions& options, const std::string& paramPath,
                      Document& document) {
    OwnSettings own;
    own.Load(OwnSettings::PathBeside(paramPath));
    ApplyOwnSettings(own, document);
    applyGivenSettings(options, document);
}

// The table of an HTML page or a CSV file into the document, what an HTML
// table says of itself included, and the command line's settings again over
// that. False after a message when the input holds no such table.
bool takeTable(const ConvertOptions& options, const std::string& text, Document& document) {
    const std::string name = options.inputFile ? *options.inputFile : "standard input";
    std::optional<ImportedTable> table;
    if (options.input == InputFormat::Csv) {
        table = ReadCsv(text, CsvReadingOf(document.settings()));
    } else if (options.table) {
        table = ReadHtmlTable(text, *options.table - 1, HtmlReadingOf(document.settings()));
        if (!table) {
            fail(name + ": the page has no table " + std::to_string(*options.table) + " (it has " +
                 std::to_string(ListHtmlTables(text, HtmlReading{}).size()) + ")");
            return false;
        }
    } else {
        table = ReadFirstHtmlTable(text, HtmlReadingOf(document.settings()));
        if (!table) {
            fail(name + ": the page has no table with a cell");
            return false;
        }
    }
    TakeTable(document, std::move(*table));
    applyGivenSettings(options, document);
    return true;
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

// The document of a run: the parameter file, the own settings and the
// command line's settings, then the input cut into cells with the command
// line's alignment. An exit status when a step failed (after its message).
std::optional<int> prepareDocument(const ConvertOptions& options, const std::string& programDir,
                                   Document& document) {
    if (!loadSettings(options.paramsFile, programDir, document)) {
        return kExitUsage;
    }
    document.columns().numberRows();
    applyOwnSettings(options, paramFilePath(options.paramsFile, programDir), document);

    document.cells().threads = WorkerThreads();
    std::string input;
    if (!readInput(options, input)) {
        return kExitUsage;
    }
    input = DecodeInput(std::move(input), options.from, WorkerThreads());
    try {
        if (options.input == InputFormat::Text) {
            document.convertText(std::move(input));
        } else if (!takeTable(options, input, document)) {
            return kExitUsage;
        }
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
    if (const std::optional<int> failed = prepareDocument(*options, programDir, document)) {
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
