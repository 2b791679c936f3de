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
#include <unordered_set>
#include <vector>

#include "cells/line_scan.h"
#include "cells/spreadsheet_cells.h"
#include "cli/convert_options.h"
#include "cli/input_decoding.h"
#include "cli/streaming_convert.h"
#include "convert_io/markup_file.h"
#include "convert_io/utf16_source.h"
#include "document/document.h"
#include "html/generator.h"
#include "html/generator_input.h"
#include "html/markdown_table.h"
#include "import/table_import.h"
#include "params/own_settings.h"
#include "params/param_file.h"
#include "platform/cp1250.h"
#include "platform/error_text.h"
#include "platform/file_handle.h"
#include "platform/huge_pages.h"
#include "platform/language.h"
#include "platform/parallel_for.h"
#include "platform/path.h"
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

// Messages go to a terminal as one line each, their control characters shown
// escaped, so that no byte of a file or a name can drive the terminal.
void fail(const std::string& utf8Message) {
    std::string line = "kalupa-convert: ";
    AppendShowingControls(line, utf8Message, TextEncoding::Utf8);
    line += "\n";
    FileWriteAll(STDERR_FILENO, line.data(), line.size());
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
        } else if (given.setting->kind == SettingKind::Choice) {
            document.setChoice(*given.setting, given.choice);
        } else {
            document.setText(*given.setting, given.text);
        }
    }
}

// Whether the markup of a text of `shape` whose cells hold `cellBytes`
// bytes can stay within the generator's limits.
bool shapeFitsTheGrid(const Document& document, const TextShape& shape, std::uint64_t cellBytes) {
    const std::uint64_t cells =
        std::max<std::uint64_t>(shape.lines, 1) * (static_cast<std::uint64_t>(shape.maxTabs) + 1);
    return shape.lines < kMaxConvertedCells && cells <= kMaxConvertedCells &&
           OutputSizeBound(document.settings(), document.headerRowsText(), document.columns().grid,
                           shape.lines, shape.maxTabs + 1, cellBytes) <= kMaxOutputBytes;
}

// Whether the markup of `text` as cut at its line breaks and tabs can stay
// within the generator's limits, told by one pass over the text before any
// cell is made: the same bound the generator's input is checked against.
// `text` may be the input before it is decoded into `decodedSize` bytes:
// decoding keeps every tab and line break, so only the cells' bytes differ.
// A text of quoted cells read as spreadsheet cells is checked once cut.
bool fitsTheGrid(const Document& document, std::string_view text, std::uint64_t decodedSize) {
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
    return shapeFitsTheGrid(document, shape, shape.cellBytes + decodedSize - text.size());
}

// The text's encoding as the streaming run reads it: none for --from auto.
std::optional<TextEncoding> StreamedEncoding(InputEncoding from) {
    switch (from) {
        case InputEncoding::Utf8:
            return TextEncoding::Utf8;
        case InputEncoding::Auto:
            return std::nullopt;
        case InputEncoding::Windows1250:
        case InputEncoding::Utf16:
            break;
    }
    return TextEncoding::Windows1250;
}

// The byte order of a UTF-16 text the streaming run decodes in pieces first:
// --from utf-16 (its mark or NULs tell the order, else little-endian), or
// UTF-16 that --from auto recognises; none for any other text.
std::optional<Utf16Order> streamedUtf16(const ConvertOptions& options, const char* head,
                                        std::size_t headSize) {
    const std::optional<Utf16Order> found = RecognisedUtf16(std::string_view(head, headSize));
    if (options.from == InputEncoding::Utf16) {
        return found.value_or(Utf16Order::LittleEndian);
    }
    return options.from == InputEncoding::Auto ? found : std::nullopt;
}

bool isFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Whether two paths name one file that exists.
bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa {};
    struct stat sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// A file's name without its folder and its last extension.
std::string stem(const std::string& path) {
    std::string name = ExtractFileName(path);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) {
        name.resize(dot);
    }
    return name;
}

// The input format of a file of a run of many, by its extension.
InputFormat formatByName(const std::string& path) {
    std::string name = ExtractFileName(path);
    const std::size_t dot = name.rfind('.');
    std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    if (ext == "csv") {
        return InputFormat::Csv;
    }
    if (ext == "html" || ext == "htm") {
        return InputFormat::Html;
    }
    return InputFormat::Text;
}

// A CSV file streamed, read as the settings say; false when it needs the
// grid, also for a separator setting that names none (the grid's reading
// says so).
bool streamsCsv(const Document& document, const TextSource& source, const StreamOptions& streaming,
                MarkupOutput& out) {
    std::optional<CsvReading> reading;
    try {
        reading = CsvReadingOf(document.settings());
    } catch (const Error&) {
        return false;
    }
    return ConvertStreamingCsv(document, source, *reading, streaming, out);
}

// One run of the converter: its messages in the language it was given.
class ConvertRun {
public:
    explicit ConvertRun(Language language) : language_(language) {}

    // The exit status of a run with `args`.
    int run(const std::vector<std::string>& args, const std::string& programDir);

private:
    // A message of the converter's own in the run's language; UTF-8.
    std::string say(const char* english, const char* czech) const {
        return language_ == Language::Czech ? czech : english;
    }

    // Why a system call failed, in the run's language.
    std::string reasonOf(int code) const {
        return language_ == Language::Czech ? ErrorText(code) : SystemError{code}.reason();
    }

    // A failure of the core (Windows-1250) as UTF-8 in the run's language.
    std::string textOf(const Error& e) const { return cp1250::toUtf8(e.text(language_)); }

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

    // Why an input is too large for any table, after the message.
    std::string inputLimitText() {
        return say(" (more than ", " (víc než ") + std::to_string(kMaxInputBytes) +
               say(" bytes)", " bajtů)");
    }

    // The same for an input whose text, decoded, is that large.
    std::string decodedLimitText() {
        return say(" (more than ", " (víc než ") + std::to_string(kMaxInputBytes) +
               say(" bytes once decoded)", " bajtů po dekódování)");
    }

    // The input as messages name it.
    std::string inputName(const ConvertOptions& options) {
        return options.inputFile ? *options.inputFile : say("standard input", "standardní vstup");
    }

    // Whether the input must be refused before it is read as bytes: one that
    // starts with a UTF-16 byte-order mark read as Windows-1250 or UTF-8 would
    // be NULs between its letters, converted as if it were a table.
    bool refusedAsUtf16(const ConvertOptions& options, std::string_view head) {
        if (options.from == InputEncoding::Utf16 || options.from == InputEncoding::Auto ||
            !RecognisedUtf16(head)) {
            return false;
        }
        const std::string why = Utf16ByteOrderMark(head)
                                    ? say("it starts with a UTF-16 byte-order mark",
                                          "začíná značkou pořadí bajtů UTF-16")
                                    : say("every other byte is NUL", "každý druhý bajt je NUL");
        fail(inputName(options) + say(": the input is UTF-16 (", ": vstup je v UTF-16 (") + why +
             say("): give --from utf-16 or --from auto",
                 "): zadejte --from utf-16 nebo --from auto"));
        return true;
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
            fail(name + ": " + textOf(TableTooLarge()) + inputLimitText());
        } else {
            fail(say("cannot read ", "nelze číst ") + name + ": " + reasonOf(error.code));
        }
        return false;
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
    //
    // `text` is the program's text, except for a CSV file in UTF-8 or UTF-16
    // (`csvUnicode`): then it is that file's UTF-8, whose cells are cut before
    // they are decoded. The text is let go once its table is read, so that
    // the page and the cells taken from it are not held at once.
    bool takeTable(const ConvertOptions& options, std::string& text, Document& document,
                   bool csvUnicode = false) {
        const std::string name =
            options.inputFile ? *options.inputFile : say("standard input", "standardní vstup");
        std::optional<ImportedTable> table;
        if (options.input == InputFormat::Csv) {
            const CsvReading reading = CsvReadingOf(document.settings());
            table = csvUnicode ? ReadUtf8Csv(text, reading) : ReadCsv(text, reading);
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
        std::string().swap(text);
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
            const LoadOutcome outcome = LoadParams(path, document, kVersionText, &report);
            switch (outcome) {
                case LoadOutcome::Loaded:
                    if (report.endedAfterLine != 0) {
                        fail(path + say(": the file ends after line ", ": soubor končí po řádku ") +
                             std::to_string(report.endedAfterLine) +
                             say(", before its last line", ", před svým posledním řádkem"));
                        return false;
                    }
                    return true;
                case LoadOutcome::NoFile:
                case LoadOutcome::NotRegular:
                case LoadOutcome::TooLarge:
                    fail(say("cannot load the parameter file ", "nelze načíst soubor parametrů ") +
                         path + ": " +
                         (outcome == LoadOutcome::TooLarge
                              ? say("it is larger than 16 MiB", "je větší než 16 MiB")
                              : unreadableReason(path)));
                    return false;
                case LoadOutcome::VersionMismatch:
                    fail(path + say(", line 1: ", ", řádek 1: ") +
                         cp1250::toUtf8(language_ == Language::Czech
                                            ? kMsgParamVersionMismatch
                                            : kMsgParamVersionMismatchEnglish));
                    return false;
            }
        } catch (const ParamFileError& e) {
            fail(path + say(", line ", ", řádek ") + std::to_string(e.line()) + ": " + textOf(e));
            return false;
        }
        return false;
    }

    // Prints --help or --version; false when neither was asked for.
    bool printAsked(const ConvertOptions& options) {
        if (options.help) {
            const std::string usage = ConvertUsage(language_);
            FileWriteAll(STDOUT_FILENO, usage.data(), usage.size());
            return true;
        }
        if (options.version) {
            const std::string line = std::string("kalupa-convert ") + kVersionText + "\n" +
                                     say("Copyright (c) 2026 The Kalupa developers; MIT License.\n",
                                         "Copyright (c) 2026 vývojáři Kalupy; licence MIT.\n");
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

    void failTooLarge(const std::string& what) { fail(what + textOf(TableTooLarge())); }

    // The input cut into cells with the command line's alignment. An exit
    // status when that failed (after its message).
    std::optional<int> convertCells(const ConvertOptions& options, std::string input,
                                    Document& document) {
        document.cells().threads = WorkerThreads();
        // Limits before the text is made: no table within them comes from a text
        // larger than the input may be, and a text cut at its lines is checked
        // whole before it is decoded.
        const Decoding plan = PlanDecoding(input, options.from, WorkerThreads());
        if (plan.size > kMaxInputBytes) {
            fail(inputName(options) + ": " + textOf(TableTooLarge()) + decodedLimitText());
            return kExitUsage;
        }
        if (options.input == InputFormat::Text && plan.kind != Decoding::Kind::Utf16) {
            std::string_view undecoded = input;
            if (plan.kind == Decoding::Kind::Utf8 && StartsWithByteOrderMark(undecoded)) {
                undecoded.remove_prefix(3);  // the mark the decoding drops
            }
            if (!fitsTheGrid(document, undecoded, plan.size)) {
                failTooLarge("");
                return kExitUsage;
            }
        }
        // A CSV file's cells are cut before its characters become references.
        const bool csvUnicode =
            options.input == InputFormat::Csv && plan.kind != Decoding::Kind::AsIs;
        if (csvUnicode && plan.kind == Decoding::Kind::Utf16) {
            input = Utf16ToUtf8(input, plan.order);
        } else if (plan.kind != Decoding::Kind::AsIs && !csvUnicode) {
            input = Decode(input, plan);
        }
        try {
            if (options.input != InputFormat::Text) {
                if (!takeTable(options, input, document, csvUnicode)) {
                    return kExitUsage;
                }
            } else if (plan.kind == Decoding::Kind::Utf16 &&
                       !fitsTheGrid(document, input, input.size())) {
                failTooLarge("");
                return kExitUsage;
            } else {
                document.convertText(std::move(input));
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
                fail(cp1250::toUtf8(language_ == Language::Czech ? *result.error
                                                                 : result.errorEnglish));
                return kExitConversion;
            }
        }
        MarkupFile out(outputOf(options, options.to));
        if (!out.open()) {
            return finishOutput(options, out);
        }
        if (mayStop) {
            out.write(output);
        } else {
            struct IntoFile : OutputSink {
                MarkupFile& file;
                explicit IntoFile(MarkupFile& f) : file(f) {}
                void write(std::string_view bytes) override { file.write(bytes); }
            } sink(out);
            GenerateTable(in, output, &sink, WorkerThreads());
        }
        return finishOutput(options, out);
    }

    // The table of cells as a Markdown pipe table into the output.
    int writeMarkdown(const ConvertOptions& options, const Document& document) {
        const std::string table = MarkdownTable(document);
        MarkupFile out(outputOf(options, options.to));
        out.write(table);
        return finishOutput(options, out);
    }

    // The streaming run: the text is read in pieces, twice, and the markup
    // written as it is made. An exit status, or none (with the text in `input`)
    // when the text needs the grid after all.
    std::optional<int> convertStreamed(const ConvertOptions& options, const Document& document,
                                       std::string& input, bool& decoded) {
        const std::string name =
            options.inputFile ? *options.inputFile : say("standard input", "standardní vstup");
        int fd = STDIN_FILENO;
        if (options.inputFile) {
            fd = FileOpenRead(*options.inputFile);
            if (fd < 0) {
                fail(say("cannot read ", "nelze číst ") + name + ": " + reasonOf(errno));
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
            const std::unique_ptr<TextSource> source =
                TextSource::Open(fd, kMaxInputBytes, tooLarge);
            if (tooLarge) {
                fail(name + ": " + textOf(TableTooLarge()) + inputLimitText());
                return kExitUsage;
            }
            char head[kUtf16SampleBytes] = {};
            const std::size_t headSize = source->readAt(0, head, sizeof head);
            if (refusedAsUtf16(options, std::string_view(head, headSize))) {
                return kExitUsage;
            }
            StreamOptions streaming;
            streaming.threads = WorkerThreads();
            streaming.from = StreamedEncoding(options.from);
            streaming.to = options.to;
            streaming.alignment = options.alignment;
            const std::optional<Utf16Order> utf16 = streamedUtf16(options, head, headSize);
            const bool csv = options.input == InputFormat::Csv;
            std::unique_ptr<TextSource> decodedSource;
            if (utf16) {
                // A CSV file's cells are cut from UTF-8, before its
                // characters become references.
                decodedSource = DecodedUtf16Source(*source, *utf16, std::size_t{4} << 20,
                                                   csv ? Utf16Target::Utf8 : Utf16Target::Text);
                streaming.from = csv ? TextEncoding::Utf8 : TextEncoding::Windows1250;
                decoded = !csv;
            }
            const TextSource& text = decodedSource ? *decodedSource : *source;
            // The renderer writes the markup in its encoding already.
            MarkupFile out(outputOf(options, TextEncoding::Windows1250));
            if (csv ? streamsCsv(document, text, streaming, out)
                    : ConvertStreaming(document, text, streaming, out)) {
                return finishOutput(options, out);
            }
            // Only the grid can take this text (a CSV file as its bytes came):
            // it is read whole, within the grid's limit.
            const TextSource& whole = csv ? *source : text;
            if (whole.size() > kMaxInputBytes) {
                fail(name + ": " + textOf(TableTooLarge()) + inputLimitText());
                return kExitUsage;
            }
            input.resize(static_cast<std::size_t>(whole.size()));
            ReadExactly(whole, 0, input.data(), input.size());
        } catch (const ReadError& e) {
            fail(say("cannot read ", "nelze číst ") + name + ": " + textOf(e));
            return kExitUsage;
        }
        return std::nullopt;
    }

    // Whether a text file is refused before it is read whole: one pass over
    // it in pieces shows that no table within the grid's limits comes from
    // it, whatever its decoding makes of its cells (a UTF-8 character is one
    // byte at least). A file that cannot tell so (a stream, UTF-16, a line
    // too long for the pass, quoted spreadsheet cells) is read and checked
    // whole.
    bool refusedFromItsShape(const ConvertOptions& options, const Document& document) {
        if (!options.inputFile || options.input != InputFormat::Text ||
            options.from == InputEncoding::Utf16) {
            return false;
        }
        const int fd = FileOpenRead(*options.inputFile);
        if (fd < 0) {
            return false;  // the reading says why
        }
        struct CloseInput {
            int fd;
            ~CloseInput() { FileClose(fd); }
        } closeInput{fd};
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
            static_cast<std::uint64_t>(st.st_size) > kMaxInputBytes) {
            return false;  // refused by its size as it is read
        }
        try {
            bool tooLarge = false;
            const std::unique_ptr<TextSource> source =
                TextSource::Open(fd, kMaxInputBytes, tooLarge);
            char head[kUtf16SampleBytes] = {};
            if (source == nullptr ||
                RecognisedUtf16(std::string_view(head, source->readAt(0, head, sizeof head)))) {
                return false;
            }
            const std::optional<TextShape> shape =
                ScanSourceShape(*source, WorkerThreads(), document.settings().spreadsheetCells);
            if (!shape) {
                return false;
            }
            const std::uint64_t leastCellBytes = options.from == InputEncoding::Windows1250
                                                     ? shape->cellBytes
                                                     : shape->cellBytes / 3;
            if (shapeFitsTheGrid(document, *shape, leastCellBytes)) {
                return false;
            }
        } catch (const ReadError&) {
            return false;
        }
        failTooLarge("");
        return true;
    }

    // One table from its input to its output.
    int convertOne(const ConvertOptions& options, const std::string& programDir) {
        Document document;
        if (!prepareSettings(options, programDir, document)) {
            return kExitUsage;
        }
        std::string input;
        // Tables from HTML and Markdown's cells are read whole, and a text or
        // CSV file the streaming run turned over to the grid; such a text
        // comes decoded from UTF-16 already.
        bool decoded = false;
        if ((options.input == InputFormat::Text || options.input == InputFormat::Csv) &&
            options.format == OutputFormat::Html && StreamingAllowed(document)) {
            if (const std::optional<int> done =
                    convertStreamed(options, document, input, decoded)) {
                return *done;
            }
        } else if (refusedFromItsShape(options, document) || !readInput(options, input) ||
                   refusedAsUtf16(options, input)) {
            return kExitUsage;
        }
        ConvertOptions asRead = options;
        if (decoded) {
            asRead.from = InputEncoding::Windows1250;
        }
        if (const std::optional<int> failed = convertCells(asRead, std::move(input), document)) {
            return *failed;
        }
        if (options.format == OutputFormat::Markdown) {
            if (MarkdownCanHold(document)) {
                return writeMarkdown(options, document);
            }
            fail(inputName(options) +
                 say(": Markdown cannot hold merged cells: the table is written as HTML",
                     ": Markdown neumí sloučené buňky: tabulka se zapíše jako HTML"));
        }
        std::optional<GeneratorInput> in;
        try {
            in.emplace(MakeGeneratorInput(document));
        } catch (const Error& e) {
            fail(textOf(e));
            return kExitUsage;
        }
        return writeMarkup(options, *in);
    }

    // Many files in one run, each converted as a run of its own would convert
    // it and written to its own output; a file that fails is named and the
    // others still convert.
    int convertMany(const ConvertOptions& options, const std::string& programDir) {
        const std::string extension = options.format == OutputFormat::Markdown ? ".md" : ".html";
        std::string folder;
        if (options.outputFile) {
            folder = *options.outputFile;
            if (!folder.empty() && folder.back() != '/') {
                folder += '/';
            }
        }
        std::vector<std::string> outputs;
        for (const std::string& file : options.inputFiles) {
            std::string output = options.suffix ? ExtractFilePath(file) : folder;
            output += stem(file);
            output += options.suffix ? *options.suffix : extension;
            outputs.push_back(std::move(output));
        }
        RemoveAbandonedScratchFiles(outputs);
        abandonedScratchRemoved_ = true;
        std::unordered_set<std::string> targets;
        ConvertOptions each = options;  // without the list, copied for every file
        each.inputFiles.clear();
        bool failed = false;
        for (std::size_t i = 0; i < options.inputFiles.size(); ++i) {
            const std::string& file = options.inputFiles[i];
            const std::string& target = outputs[i];
            if (sameFile(file, target)) {
                std::string message = file;
                message += say(": its output would replace it: ", ": výstup by ho nahradil: ");
                message += target;
                fail(message);
                failed = true;
                continue;
            }
            if (!targets.insert(target).second) {
                std::string message = file;
                message += say(": its output ", ": jeho výstup ");
                message += target;
                message += say(" is another file's", " patří jinému souboru");
                fail(message);
                failed = true;
                continue;
            }
            ConvertOptions one = each;
            one.inputFile = file;
            one.outputFile = target;
            if (!options.inputGiven) {
                one.input = formatByName(file);
            }
            if (convertOne(one, programDir) != kExitOk) {
                failed = true;
            }
        }
        return failed ? kExitConversion : kExitOk;
    }

    // Where the markup of a run with `options` goes, the program's text encoded
    // into `encoding` as it is written.
    MarkupFile::Options outputOf(const ConvertOptions& options, TextEncoding encoding) const {
        MarkupFile::Options output;
        output.path = options.outputFile;
        output.encoding = encoding;
        output.threads = WorkerThreads();
        output.removeAbandoned = !abandonedScratchRemoved_;
        return output;
    }

    // The exit status once the markup is written: after a message when the file
    // could not be made or some of it did not reach its place.
    int finishOutput(const ConvertOptions& options, MarkupFile& out) const {
        if (out.finish()) {
            return kExitOk;
        }
        const std::string name =
            options.outputFile ? *options.outputFile : say("standard output", "standardní výstup");
        const OutputFailure failure = out.failure();
        fail((failure.step == OutputFailure::Step::Create ? say("cannot create ", "nelze vytvořit ")
                                                          : say("cannot write ", "nelze zapsat ")) +
             name + ": " + reasonOf(failure.code));
        return kExitUsage;
    }

    int runConvert(const std::vector<std::string>& args, const std::string& programDir) {
        std::string usageError;
        const std::optional<ConvertOptions> options =
            ParseConvertOptions(args, usageError, language_);
        if (!options) {
            fail(usageError + say(" (see kalupa-convert --help)", " (viz kalupa-convert --help)"));
            return kExitUsage;
        }
        if (printAsked(*options)) {
            return kExitOk;
        }
        const bool manyFiles =
            options->inputFiles.size() > 1 || options->suffix ||
            (!options->inputFiles.empty() && options->outputFile && isFolder(*options->outputFile));
        if (manyFiles) {
            if (options->outputFile && !isFolder(*options->outputFile)) {
                fail(*options->outputFile +
                     say(" is no folder: several FILEs are written into one",
                         " není adresář: více SOUBORŮ se zapisuje do adresáře") +
                     say(" (see kalupa-convert --help)", " (viz kalupa-convert --help)"));
                return kExitUsage;
            }
            return convertMany(*options, programDir);
        }
        return convertOne(*options, programDir);
    }

    Language language_;
    // A run of many files removes the scratch files abandoned beside its
    // outputs once, before the first, instead of reading the folder for each.
    bool abandonedScratchRemoved_ = false;
};

}  // namespace

int RunConvert(const std::vector<std::string>& args, const std::string& programDir) {
    return ConvertRun(MessageLanguage()).run(args, programDir);
}

int ConvertRun::run(const std::vector<std::string>& args, const std::string& programDir) {
    // Memory running out anywhere (a table as large as the limits allow on a
    // small machine) ends the run with a message, never an abort; a regular
    // output file is then left as it was.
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
