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
#include "platform/error_text.h"
#include "platform/file_handle.h"
#include "platform/huge_pages.h"
#include "platform/language.h"
#include "platform/parallel_for.h"
#include "platform/replace_file.h"
#include "platform/text_encoding.h"
#include "platform/text_lines.h"
#include "state/app_state.h"
#include "state/settings_location.h"

namespace kalupa {
namespace {

// The language of this run's messages: the locale's (MessageLanguage).
Language language = Language::English;

// A message of the converter's own in the run's language; UTF-8.
std::string say(const char* english, const char* czech) {
    return language == Language::Czech ? czech : english;
}

// Why a system call failed, in the run's language.
std::string reasonOf(int code) {
    return language == Language::Czech ? ErrorText(code) : std::strerror(code);
}

// A failure of the core (Windows-1250) as UTF-8 in the run's language.
std::string textOf(const Error& e) {
    return cp1250::toUtf8(e.text(language));
}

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

// Messages go to a terminal as one line each, their control characters shown
// escaped, so that no byte of a file or a name can drive the terminal.
void fail(const std::string& utf8Message) {
    std::string line = "kalupa-convert: ";
    AppendShowingControls(line, utf8Message, TextEncoding::Utf8);
    line += "\n";
    FileWriteAll(STDERR_FILENO, line.data(), line.size());
}

// Why a parameter file cannot be opened for reading, in a few words.
std::string unreadableReason(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return reasonOf(errno);  // no such file, too many links, ...
    }
    if (S_ISDIR(st.st_mode)) {
        return say("it is a folder", "je to adresář");
    }
    if (!S_ISREG(st.st_mode)) {
        return say("it is not a regular file", "není to obyčejný soubor");
    }
    return say("it cannot be read", "nelze ho číst");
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
    SystemError error;
    const std::string name =
        options.inputFile ? *options.inputFile : say("standard input", "standardní vstup");
    const bool ok = options.inputFile
                        ? ReadWholeFile(*options.inputFile, bytes, error, kMaxInputBytes)
                        : ReadAll(STDIN_FILENO, bytes, error, kMaxInputBytes);
    if (ok) {
        return true;
    }
    if (error.code == EFBIG) {
        fail(name + ": " + textOf(TableTooLarge()) + say(" (more than ", " (víc než ") +
             std::to_string(kMaxInputBytes) + say(" bytes)", " bajtů)"));
    } else {
        fail(say("cannot read ", "nelze číst ") + name + ": " + reasonOf(error.code));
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

// The settings of the own settings file beside the parameter file, then the
// preset's, each replaced by the command line's when given.
void applyOwnSettings(const ConvertOptions& options, const std::string& paramPath,
                      Document& document) {
    OwnSettings own;
    const std::string ownPath = OwnSettings::PathBeside(paramPath);
    SystemError error;
    switch (own.Load(ownPath, error)) {
        case OwnSettings::LoadResult::Loaded:
        case OwnSettings::LoadResult::Missing:
            break;
        case OwnSettings::LoadResult::NotRegular:
            fail(ownPath +
                 say(" is not read: it is not a regular file; its settings are the defaults",
                     " se nečte: není to obyčejný soubor; jeho nastavení jsou výchozí"));
            break;
        case OwnSettings::LoadResult::TooLarge:
            fail(ownPath +
                 say(" is not read: it is larger than 64 KiB; its settings are the defaults",
                     " se nečte: je větší než 64 KiB; jeho nastavení jsou výchozí"));
            break;
        case OwnSettings::LoadResult::Unreadable:
            fail(ownPath + say(" is not read: ", " se nečte: ") + reasonOf(error.code) +
                 say("; its settings are the defaults", "; jeho nastavení jsou výchozí"));
            break;
    }
    ApplyOwnSettings(own, document);
    if (options.preset) {
        ApplyPreset(*options.preset, document);
    }
    applyGivenSettings(options, document);
}

// The table of an HTML page or a CSV file into the document, what an HTML
// table says of itself included, and the command line's settings again over
// that. False after a message when the input holds no such table.
bool takeTable(const ConvertOptions& options, const std::string& text, Document& document) {
    const std::string name =
        options.inputFile ? *options.inputFile : say("standard input", "standardní vstup");
    std::optional<ImportedTable> table;
    if (options.input == InputFormat::Csv) {
        table = ReadCsv(text, CsvReadingOf(document.settings()));
    } else if (options.table) {
        table = ReadHtmlTable(text, *options.table - 1, HtmlReadingOf(document.settings()));
        if (!table) {
            fail(name + say(": the page has no table ", ": stránka nemá tabulku ") +
                 std::to_string(*options.table) + say(" (it has ", " (má jich ") +
                 std::to_string(ListHtmlTables(text, HtmlReading{}).size()) + ")");
            return false;
        }
    } else {
        table = ReadFirstHtmlTable(text, HtmlReadingOf(document.settings()));
        if (!table) {
            fail(name + say(": the page has no table with a cell",
                            ": stránka nemá žádnou tabulku s buňkou"));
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
                    fail(path + say(": the file ends after line ", ": soubor končí po řádku ") +
                         std::to_string(report.endedAfterLine) +
                         say(", before its last line", ", před svým posledním řádkem"));
                    return false;
                }
                return true;
            case LoadOutcome::NoFile:
                fail(say("cannot load the parameter file ", "nelze načíst soubor parametrů ") +
                     path + ": " + unreadableReason(path));
                return false;
            case LoadOutcome::VersionMismatch:
                fail(path + say(", line 1: ", ", řádek 1: ") +
                     cp1250::toUtf8(language == Language::Czech ? kMsgParamVersionMismatch
                                                                : kMsgParamVersionMismatchEnglish));
                return false;
        }
    } catch (const ParamFileError& e) {
        fail(path + say(", line ", ", řádek ") + std::to_string(e.line()) + ": " + textOf(e));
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
        : name_(options.outputFile ? *options.outputFile
                                   : say("standard output", "standardní výstup")) {
        if (!options.outputFile) {
            fd_ = STDOUT_FILENO;
            return;
        }
        struct stat st {};
        if (::stat(name_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            fd_ = FileCreate(name_);
            own_ = fd_ >= 0;
        } else {
            SystemError error;
            replacement_ = std::make_unique<FileReplacement>();
            if (replacement_->Begin(name_, error)) {
                fd_ = replacement_->handle();
            } else {
                fail(say("cannot create ", "nelze vytvořit ") + name_ + ": " +
                     reasonOf(error.code));
                return;
            }
        }
        if (fd_ < 0) {
            fail(say("cannot create ", "nelze vytvořit ") + name_ + ": " + reasonOf(errno));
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
        SystemError error;
        bool ok = true;
        if (!sink.ok()) {
            error.code = sink.error();
            ok = false;
        } else if (replacement_) {
            ok = replacement_->Commit(error);
        } else if (own_) {
            own_ = false;
            if (!FileClose(fd_)) {
                error.code = errno;
                ok = false;
            }
        }
        if (!ok) {
            fail(say("cannot write ", "nelze zapsat ") + name_ + ": " + reasonOf(error.code));
        }
        return ok;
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
        const char* usage = ConvertUsage(language);
        FileWriteAll(STDOUT_FILENO, usage, std::strlen(usage));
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
        fail(textOf(e));
        return kExitConversion;
    } catch (const Error& e) {
        fail(textOf(e));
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
            fail(cp1250::toUtf8(language == Language::Czech ? *result.error : result.errorEnglish));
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
    const std::optional<ConvertOptions> options = ParseConvertOptions(args, usageError, language);
    if (!options) {
        fail(usageError + say(" (see kalupa-convert --help)", " (viz kalupa-convert --help)"));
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
        fail(textOf(e));
        return kExitUsage;
    }
    return writeMarkup(*options, *in);
}

}  // namespace

int RunConvert(const std::vector<std::string>& args, const std::string& programDir) {
    // Memory running out anywhere (a table as large as the limits allow on a
    // small machine) ends the run with a message, never an abort; a regular
    // output file is then left as it was.
    language = MessageLanguage();
    const std::string notEnoughMemory =
        say("not enough memory for this table", "na tuto tabulku není dost paměti");
    try {
        return runConvert(args, programDir);
    } catch (const std::bad_alloc&) {
        fail(notEnoughMemory);
    } catch (const std::length_error&) {
        fail(notEnoughMemory);
    } catch (const std::exception& e) {
        fail(say("the conversion failed: ", "převod selhal: ") + std::string(e.what()));
    }
    return kExitUsage;
}

}  // namespace kalupa
