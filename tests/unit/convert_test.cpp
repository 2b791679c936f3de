#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "boundary_characters.h"
#include "cells/cell_table.h"
#include "converter_run.h"
#include "document/column_table.h"
#include "document/settings.h"
#include "html/generator.h"
#include "html/generator_input.h"
#include "platform/cp1250.h"
#include "platform/file_handle.h"
#include "platform/nul_bytes.h"
#include "platform/text_encoding.h"
#include "test_support.h"

namespace kalupa {
namespace {

using test::CrLfLines;
using test::Example1Output;
using test::ReadBytes;
using test::TempDir;
using test::W;
using test::WriteBytes;
using Strings = std::vector<std::string>;
using test::Convert;
using test::Locale;
using test::Outcome;

const std::string kExample1Input = W("Název\tCena\r\nJablko\t12\r\nHruška\t");

// The lines of a parameter file with every field at its default.
Strings DefaultParamLines() {
    return test::DefaultParamFileLines("0", "0", "0", "0");
}

TEST(Convert, WorkedExampleFromStandardInput) {
    const Outcome run = Convert({"--align", "LP"}, kExample1Input);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, Example1Output());
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(Convert({"--align", "LP", "-"}, kExample1Input).out, Example1Output());
}

TEST(Convert, InputFileAndOutputFile) {
    TempDir dir;
    WriteBytes(dir.file("in.txt"), kExample1Input);
    const Outcome run =
        Convert({"--output", dir.file("out.html"), "--align", "LPSSS", dir.file("in.txt")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(ReadBytes(dir.file("out.html")), Example1Output()) << "extra codes are ignored";
}

TEST(Convert, MissingCodesAreLeft) {
    const Outcome run = Convert({"--align", "P"}, "a\tb\r\nc\td");
    EXPECT_NE(run.out.find("<td class=rs>d</td>"), std::string::npos);
    EXPECT_NE(run.out.find("<th>a</th>"), std::string::npos);
}

TEST(Convert, LineEndsAllCutRows) {
    const std::string expected = Convert({}, "a\tb\r\nc\td\r\n").out;
    EXPECT_NE(expected.find("<td class=rs>c</td>"), std::string::npos);
    for (const char* input : {"a\tb\nc\td", "a\tb\rc\td\r", "a\tb\r\nc\td"}) {
        EXPECT_EQ(Convert({}, input).out, expected) << input;
    }
}

TEST(Convert, SettingsFromAParameterFile) {
    TempDir dir;
    Strings lines = DefaultParamLines();
    lines[40] = "N";         // chbCentrovat
    lines[53] = "border=1";  // eTable
    lines[7] = "0";          // eZahlavi
    WriteBytes(dir.file("p.dat"), CrLfLines(lines));
    const Outcome run = Convert({"--params", dir.file("p.dat")}, "x");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, CrLfLines({"<table border=1>", "<tbody>", "<tr>", "<td class=rs>x</td>",
                                  "</tr>", "</tbody>", "</table>"}));
    EXPECT_EQ(ReadBytes(dir.file("p.dat")), CrLfLines(lines)) << "never written";
}

TEST(Convert, SettingsTheWindowSavedInTheConfigFolder) {
    TempDir dir;
    Strings lines = DefaultParamLines();
    lines[40] = "N";         // chbCentrovat
    lines[53] = "border=1";  // eTable
    lines[7] = "0";          // eZahlavi
    ASSERT_EQ(::mkdir(dir.file("kalupa").c_str(), 0700), 0);
    WriteBytes(dir.file("kalupa/data_kalupa.dat"), CrLfLines(lines));
    const Outcome run = Convert({}, "x", dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, CrLfLines({"<table border=1>", "<tbody>", "<tr>", "<td class=rs>x</td>",
                                  "</tr>", "</tbody>", "</table>"}));
    WriteBytes(dir.file("defaults.dat"), CrLfLines(DefaultParamLines()));
    EXPECT_EQ(Convert({}, "x").out, Convert({"--params", dir.file("defaults.dat")}, "x").out)
        << "without a file in the config folder: the default settings";
    lines[0] = "Verze 0.9";
    WriteBytes(dir.file("kalupa/data_kalupa.dat"), CrLfLines(lines));
    const Outcome stale = Convert({}, "x", dir.path());
    EXPECT_EQ(stale.status, 2);
    EXPECT_NE(stale.err.find(dir.file("kalupa/data_kalupa.dat")), std::string::npos) << stale.err;
}

TEST(Convert, OneLineModeEndsWithoutABreak) {
    TempDir dir;
    Strings lines = DefaultParamLines();
    lines[47] = "A";  // chbVseDoJedneRadky
    WriteBytes(dir.file("p.dat"), CrLfLines(lines));
    const Outcome run = Convert({"--params", dir.file("p.dat"), "--align", "LP"}, kExample1Input);
    EXPECT_EQ(run.status, 0) << run.err;
    std::string expected = Example1Output();
    std::string joinedLines;
    for (std::size_t at = 0, end; (end = expected.find("\r\n", at)) != std::string::npos;
         at = end + 2) {
        joinedLines += expected.substr(at, end - at);
    }
    EXPECT_EQ(run.out, joinedLines);
}

// A large table goes through the converter's streaming path; its bytes must
// be those of the same conversion made in memory.
TEST(Convert, LargeTableEqualsTheConversionInMemory) {
    std::string input;
    for (int r = 1; r <= 60000; ++r) {
        input += "r" + std::to_string(r) + "\t" + (r % 3 == 0 ? "" : "x~") + "\t" +
                 std::to_string(r * 7) + "\r\n";
    }
    TempDir dir;
    Strings lines = DefaultParamLines();
    lines[7] = "100";    // eZahlavi
    lines[8] = "4";      // eSkupina
    lines[48] = "A";     // chbPosRadek
    lines[49] = "A";     // chbSlucovatBunky
    lines[33] = "A";     // chbOdskoky
    lines[55] = "even";  // eTRTD1
    WriteBytes(dir.file("p.dat"), CrLfLines(lines));
    const Outcome run = Convert({"--params", dir.file("p.dat"), "--align", "SLP"}, input);
    ASSERT_EQ(run.status, 0) << run.err;

    CellTable cells;
    cells.setCountText(CountField::HeaderRows, "100");
    cells.setCountText(CountField::GroupSize, "4");
    cells.convertText(input);
    cells.columnAlignment = "SLP";
    Settings settings = DefaultSettings();
    settings.lastRowStyle = true;
    settings.mergeCells = true;
    settings.indent = true;
    settings.style1RowAttributes = "even";
    ColumnTable columns;
    const GeneratorInput in = MakeGeneratorInput(cells, settings, columns);
    std::string expected;
    ASSERT_FALSE(GenerateTable(in, expected).error);
    EXPECT_EQ(run.out.size(), expected.size());
    EXPECT_TRUE(run.out == expected);
}

// Runs kalupa-convert with `input` coming through a pipe, or from a regular
// file whose offset stands `skip` bytes in (as after `head -c` in a shell).
Outcome ConvertFrom(const Strings& args, const std::string& input, bool pipe, std::size_t skip) {
    TempDir dir;
    const std::string in = dir.file("stdin");
    const std::string out = dir.file("stdout");
    const std::string err = dir.file("stderr");
    WriteBytes(in, input);
    int feed[2] = {-1, -1};
    pid_t feeder = -1;
    if (pipe) {
        EXPECT_EQ(::pipe(feed), 0);
        feeder = ::fork();
        if (feeder == 0) {
            ::close(feed[0]);
            FileWriteAll(feed[1], input.data(), input.size());
            ::_exit(0);
        }
        ::close(feed[1]);
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        int fd = pipe ? feed[0] : ::open(in.c_str(), O_RDONLY);
        if (!pipe) {
            ::lseek(fd, static_cast<off_t>(skip), SEEK_SET);
        }
        ExecConverter(fd, out, err, dir.file("config"), args, Locale{});
    }
    if (pipe) {
        ::close(feed[0]);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (feeder > 0) {
        ::waitpid(feeder, nullptr, 0);
    }
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadBytes(out), ReadBytes(err)};
}

// Wherever the table comes from, its markup is the same: a pipe small enough
// to be kept in memory, one of 12 MB kept in a temporary file, and a regular
// file read from where its offset stands.
TEST(Convert, TableFromAPipeOrFromWhereTheFileStands) {
    std::string large;
    for (int r = 0; large.size() < (std::size_t{12} << 20); ++r) {
        large += W("Žluťoučký kůň\t") + std::to_string(r) + "\t<&>\r\n";
    }
    const std::string small = kExample1Input;
    const std::string skipped = "these bytes are not read\r\n";
    const struct {
        const char* name;
        const std::string& input;
        bool pipe;
        std::size_t skip;
        const std::string& expectedFrom;
    } cases[] = {
        {"small pipe", small, true, 0, small},
        {"large pipe", large, true, 0, large},
        {"file at an offset", skipped + large, false, skipped.size(), large},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Strings& args : {Strings{}, Strings{"--to", "utf-8", "--escape"}}) {
            const Outcome run = ConvertFrom(args, c.input, c.pipe, c.skip);
            ASSERT_EQ(run.status, 0) << run.err;
            EXPECT_TRUE(run.out == Convert(args, c.expectedFrom).out);
        }
    }
}

// Standard output shared with other writers (as in a shell's "{ echo;
// kalupa-convert; echo; } > file", or ">>"): the markup goes where the
// output stands, written by the threads in their places, and what is written
// after it follows it.
TEST(Convert, MarkupGoesWhereTheSharedOutputStands) {
    std::string table;
    for (int r = 0; table.size() < (std::size_t{3} << 20); ++r) {
        table += "r" + std::to_string(r) + "\tcell\t" + std::to_string(r * 3) + "\r\n";
    }
    const std::string markup = Convert({}, table).out;
    for (const int append : {0, O_APPEND}) {
        SCOPED_TRACE(append != 0 ? "appending" : "at the offset");
        TempDir dir;
        WriteBytes(dir.file("in.txt"), table);
        const std::string path = dir.file("shared.html");
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | append, 0600);
        ASSERT_TRUE(FileWriteAll(fd, "before\n", 7));
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(fd, STDOUT_FILENO);
            ::setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
            std::string program = KALUPA_CONVERT_PATH;
            std::string input = dir.file("in.txt");
            char* argv[] = {program.data(), input.data(), nullptr};
            ::execv(program.c_str(), argv);
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(FileWriteAll(fd, "after\n", 6));
        ::close(fd);
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_TRUE(ReadBytes(path) == "before\n" + markup + "after\n");
    }
}

// A signal that ends the converter while it writes --output's scratch file
// removes that file: the old file stays whole and nothing is left beside it,
// and the exit status tells the signal. The signal is sent the moment the
// scratch file appears (inotify), when the markup is being written.
TEST(Convert, ASignalDuringTheOutputLeavesNoScratchFile) {
    TempDir dir;
    std::string table;
    for (int r = 0; table.size() < (std::size_t{64} << 20); ++r) {
        table += "row " + std::to_string(r) + "\tsome cell text\t" + std::to_string(r) + "\r\n";
    }
    WriteBytes(dir.file("in.txt"), table);
    table.clear();
    table.shrink_to_fit();
    const std::string out = dir.file("out.html");
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        WriteBytes(out, "old markup");
        const int watch = ::inotify_init1(IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(::inotify_add_watch(watch, dir.path().c_str(), IN_CREATE), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ExecConverter(::open("/dev/null", O_RDONLY), dir.file("stdout"), dir.file("stderr"),
                          dir.file("config"), {"--output", out, dir.file("in.txt")}, Locale{});
        }
        bool seen = false;
        alignas(inotify_event) char events[4096];
        while (!seen) {
            const ssize_t n = ::read(watch, events, sizeof events);
            ASSERT_GT(n, 0);
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                seen = seen || (event->len > 0 &&
                                std::string_view(event->name).starts_with("out.html.kalupa-"));
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        ::kill(pid, signal);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(watch);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status) << ": finished first";
        EXPECT_EQ(WTERMSIG(status), signal);
        EXPECT_EQ(ReadBytes(out), "old markup");
        Strings entries;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            entries.push_back(entry.path().filename().string());
        }
        std::sort(entries.begin(), entries.end());
        EXPECT_EQ(entries, (Strings{"in.txt", "out.html", "stderr", "stdout"}));
    }
}

// UTF-16 without a byte-order mark, in either byte order: --from auto and
// --from utf-16 read it as UTF-16, any other reading refuses it as it
// refuses UTF-16 with its mark; never markup laced with NULs.
TEST(Convert, Utf16WithoutAMarkIsNeverConvertedAsNuls) {
    const std::string table = "Název\tCena\r\nčaj\t12\r\n";
    const std::string markup = Convert({}, W(table)).out;
    ASSERT_NE(markup.find(W("<td class=rs>čaj</td>")), std::string::npos);
    const std::string le = test::Utf16Of(table, Utf16Order::LittleEndian, false);
    const std::string be = test::Utf16Of(table, Utf16Order::BigEndian, false);
    const std::string refused =
        "kalupa-convert: standard input: the input is UTF-16 (every other byte is NUL): give "
        "--from utf-16 or --from auto\n";
    const struct {
        const char* name;
        Strings args;
        const std::string& input;
        int status;
        std::string out;
        std::string err;
    } cases[] = {
        {"little-endian, the default", {}, le, 2, "", refused},
        {"big-endian, the default", {}, be, 2, "", refused},
        {"little-endian as Windows-1250", {"--from", "windows-1250"}, le, 2, "", refused},
        {"big-endian as UTF-8", {"--from", "utf-8"}, be, 2, "", refused},
        {"little-endian as CSV", {"--input", "csv"}, le, 2, "", refused},
        {"little-endian, auto", {"--from", "auto"}, le, 0, markup, ""},
        {"big-endian, auto", {"--from", "auto"}, be, 0, markup, ""},
        {"big-endian, UTF-16", {"--from", "utf-16"}, be, 0, markup, ""},
        {"little-endian, UTF-16", {"--from", "utf-16"}, le, 0, markup, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome run = Convert(c.args, c.input);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out.find('\0'), std::string::npos);
    }
    // From a file, read in pieces on the streaming path, the same.
    TempDir dir;
    WriteBytes(dir.file("be.txt"), be);
    EXPECT_EQ(Convert({dir.file("be.txt")}).err,
              "kalupa-convert: " + dir.file("be.txt") +
                  ": the input is UTF-16 (every other byte is NUL): give --from utf-16 or --from "
                  "auto\n");
    EXPECT_EQ(Convert({"--from", "auto", dir.file("be.txt")}).out, markup);
}

// A NUL byte never reaches the markup: a text or CSV table with one is
// refused, naming its line (the window refuses it the same way), and a page
// is read as a browser reads it, without its NULs.
TEST(Convert, NulBytesAreRefusedOrDropped) {
    using namespace std::string_literals;
    const auto says = [](int line) {
        return "kalupa-convert: The text holds a NUL character (byte 0) on line " +
               std::to_string(line) + ".\n";
    };
    const std::string page = "<table><tr><td>a</td><td title=x>b</td></tr></table>";
    const std::string pageMarkup = Convert({"--input", "html"}, page).out;
    ASSERT_NE(pageMarkup.find("<th>b</th>"), std::string::npos);
    TempDir dir;
    WriteBytes(dir.file("nul.txt"), "a\tb\r\nc\td\r\ne\0f\r\n"s);
    const struct {
        const char* name;
        Strings args;
        std::string input;
        int status;
        std::string out;
        std::string err;
    } cases[] = {
        {"first byte", {}, "\0a\tb\r\n"s, 2, "", says(1)},
        {"in a cell of line 2", {}, "a\tb\r\nc\0\td\r\n"s, 2, "", says(2)},
        {"last line without a break", {}, "a\r\nb\r\n\0"s, 2, "", says(3)},
        {"after lines ended by CR", {}, "a\rb\rc\0"s, 2, "", says(3)},
        {"after a blank line", {}, "a\r\n\r\n\0"s, 2, "", says(3)},
        {"in a quoted spreadsheet cell", {"--spreadsheet"}, "\"a\nb\0\"\tc\r\n"s, 2, "", says(2)},
        {"read as UTF-8", {"--from", "utf-8"}, "\xC4\x8D\t\0\r\n"s, 2, "", says(1)},
        {"read as UTF-8, auto", {"--from", "auto"}, "\xC4\x8D\r\n\0"s, 2, "", says(2)},
        {"a file, read in pieces", {dir.file("nul.txt")}, "", 2, "", says(3)},
        {"a CSV file", {"--input", "csv"}, "a;b\r\nc;\0d\r\n"s, 2, "", says(2)},
        {"a page: in a cell's text",
         {"--input", "html"},
         "<table><tr><td>\0a</td><td title=x>b\0</td></tr></table>"s,
         0,
         pageMarkup,
         ""},
        {"a page: in a tag and an attribute",
         {"--input", "html"},
         "<table><t\0r><td>a</td><td ti\0tle=x>b</td></tr></table>"s,
         0,
         pageMarkup,
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome run = Convert(c.args, c.input);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
    }
    EXPECT_EQ(Convert({}, "abc\0\r\n"s, "", Locale{nullptr, "cs_CZ.UTF-8", nullptr, nullptr}).err,
              "kalupa-convert: Text obsahuje na řádku 1 znak NUL (bajt 0).\n");
}

// The readers' refusals speak the terminal's language: an English locale
// reads no Czech from the HTML, CSV or text reader, a Czech one no English.
TEST(Convert, ReadersRefuseInTheLocalesLanguage) {
    std::string wide = "<table>";
    for (int r = 0; r < 200; ++r) {
        wide += "<tr><td colspan=1000 rowspan=65534>x";
    }
    const Locale czech{nullptr, "cs_CZ.UTF-8", nullptr, nullptr};
    const struct {
        const char* name;
        Strings args;
        std::string input;
        std::string english;
        std::string czech;
    } cases[] = {
        {"HTML table too large",
         {"--input", "html"},
         wide,
         "kalupa-convert: The table is too large.\n",
         "kalupa-convert: Tabulka je příliš velká.\n"},
        {"CSV separator of two characters",
         {"--input", "csv", "--separator", ";;"},
         "a;b\r\n",
         "kalupa-convert: The CSV separator must be one character, or \\t for a tab.\n",
         "kalupa-convert: Oddělovač v CSV musí být jeden znak, nebo \\t pro tabulátor.\n"},
        {"CSV with a NUL",
         {"--input", "csv"},
         std::string("a;b\r\nc\0;d\r\n", 11),
         "kalupa-convert: The text holds a NUL character (byte 0) on line 2.\n",
         "kalupa-convert: Text obsahuje na řádku 2 znak NUL (bajt 0).\n"},
        {"text with a NUL",
         {},
         std::string("abc\0\r\n", 6),
         "kalupa-convert: The text holds a NUL character (byte 0) on line 1.\n",
         "kalupa-convert: Text obsahuje na řádku 1 znak NUL (bajt 0).\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome english = Convert(c.args, c.input);
        EXPECT_EQ(english.status, 2);
        EXPECT_EQ(english.err, c.english);
        const Outcome inCzech = Convert(c.args, c.input, "", czech);
        EXPECT_EQ(inCzech.status, 2);
        EXPECT_EQ(inCzech.err, c.czech);
    }
}

// A UTF-16 table of several pieces is decoded in pieces on the streaming
// path and converted as the same table in UTF-8 is, also when a line too
// long for the streaming renderer turns the run over to the grid.
TEST(Convert, Utf16TablesStreamAsUtf8Ones) {
    std::string table;
    for (int r = 0; table.size() < (std::size_t{6} << 20); ++r) {
        table += "řádek " + std::to_string(r) + "\t→ 😀\tčaj ½€\r\n";
    }
    const std::string longLine = table + std::string(std::size_t{3} << 20, 'x') + "\r\n";
    TempDir dir;
    for (const auto& [name, text] :
         {std::pair{"pieces", table}, std::pair{"a long line", longLine}}) {
        SCOPED_TRACE(name);
        WriteBytes(dir.file("in8.txt"), text);
        WriteBytes(dir.file("le.txt"), test::Utf16Of(text, Utf16Order::LittleEndian, true));
        WriteBytes(dir.file("be.txt"), test::Utf16Of(text, Utf16Order::BigEndian, false));
        const Outcome utf8 = Convert({"--from", "utf-8", "--to", "utf-8", dir.file("in8.txt")});
        ASSERT_EQ(utf8.status, 0) << utf8.err;
        for (const Strings& args : {Strings{"--from", "utf-16", dir.file("le.txt")},
                                    Strings{"--from", "auto", dir.file("be.txt")}}) {
            Strings all = args;
            all.insert(all.begin(), {"--to", "utf-8"});
            const Outcome run = Convert(all);
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_TRUE(run.out == utf8.out) << args[1];
        }
    }
}

// A parameter file is read only when it is a regular file of at most
// 16 MiB: a FIFO (which would wait for a writer) or a sparse huge file is
// refused at once, naming the file.
TEST(Convert, OnlyASmallRegularParameterFileIsRead) {
    TempDir dir;
    const std::string fifo = dir.file("fifo.dat");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge = dir.file("huge.dat");
    WriteBytes(huge, CrLfLines(DefaultParamLines()));
    std::filesystem::resize_file(huge, std::uintmax_t{3} << 30);
    const struct {
        std::string path;
        std::string why;
    } cases[] = {
        {fifo, "it is not a regular file"},
        {huge, "it is larger than 16 MiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const Outcome run = Convert({"--params", c.path}, "a\tb\r\n");
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err,
                  "kalupa-convert: cannot load the parameter file " + c.path + ": " + c.why + "\n");
    }
}

// A table as a spreadsheet copies it: a quoted cell with a line break and
// doubled quotes, and cell texts with markup characters.
const std::string kSpreadsheetInput = W("Čaj\t\"řádek 1\nřádek 2 \"\"x\"\"\"\r\na < b\tR&D\r\n");

TEST(Convert, TableOptionsOnTheCommandLine) {
    const Outcome run = Convert(
        {"--spreadsheet", "--escape", "--caption", "Ceník", "--align", "LP"}, kSpreadsheetInput);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, CrLfLines({"<center>", "<table>", W("<caption>Ceník</caption>"), "<thead>",
                                  "<tr>", W("<th>Čaj</th>"), W("<th>řádek 1<br>řádek 2 \"x\"</th>"),
                                  "</tr>", "</thead>", "<tbody>", "<tr>",
                                  "<td class=rs>a &lt; b</td>", "<td class=rsr>R&amp;D</td>",
                                  "</tr>", "</tbody>", "</table>", "</center>"}));

    // Texts are one-line texts: a line break in one becomes a blank.
    const Outcome oneLine = Convert({"--caption", "a\r\nb"}, "x");
    EXPECT_NE(oneLine.out.find("<caption>a  b</caption>\r\n"), std::string::npos) << oneLine.out;
    const Outcome breaks = Convert({"--spreadsheet", "--cell-break", " / "}, kSpreadsheetInput);
    EXPECT_NE(breaks.out.find(W("<th>řádek 1 / řádek 2 \"x\"</th>")), std::string::npos)
        << breaks.out;
    EXPECT_NE(breaks.out.find("<td class=rs>a < b</td>"), std::string::npos) << "no escaping";

    // Escaping reads each cell's text before its breaks go in: the break is
    // markup, and nothing the cell holds is, not even text like the break.
    struct Escaped {
        Strings args;
        const char* input;
        const char* cell;
    };
    for (const Escaped& e : {
             Escaped{{"--cell-break", "<"}, "\"<script>\"\r\n", "<th>&lt;script&gt;</th>"},
             Escaped{{}, "a<br>b\r\n", "<th>a&lt;br&gt;b</th>"},
             Escaped{{}, "\"a<b\nc\"\r\n", "<th>a&lt;b<br>c</th>"},
             Escaped{
                 {"--cell-break", "<br />"}, "\"<br>\r\n&\"\r\n", "<th>&lt;br&gt;<br />&amp;</th>"},
         }) {
        Strings args = {"--spreadsheet", "--escape"};
        args.insert(args.end(), e.args.begin(), e.args.end());
        const Outcome escaped = Convert(args, e.input);
        EXPECT_NE(escaped.out.find(e.cell), std::string::npos) << e.input << escaped.out;
    }

    // Without the options: cut at every line break.
    const Outcome plain = Convert({}, kSpreadsheetInput);
    EXPECT_NE(plain.out.find(W("<td class=rs>řádek 2 \"\"x\"\"\"</td>")), std::string::npos);
    EXPECT_EQ(plain.out.find("caption"), std::string::npos);
}

TEST(Convert, TableOptionsFromTheOwnSettingsFileBesideTheParameterFile) {
    TempDir dir;
    WriteBytes(dir.file("p.dat"), CrLfLines(DefaultParamLines()));
    WriteBytes(dir.file("kalupa_nastaveni.ini"),
               W("spreadsheetCells=1\ncellBreak=<br/>\nescapeMarkup=1\ncaption=Nápoje\n"));
    const Outcome run = Convert({"--params", dir.file("p.dat")}, kSpreadsheetInput);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(W("<caption>Nápoje</caption>")), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(W("<th>řádek 1<br/>řádek 2 \"x\"</th>")), std::string::npos);
    EXPECT_NE(run.out.find("a &lt; b"), std::string::npos);

    // The command line overrides the file, and turns each option off.
    const Outcome off =
        Convert({"--params", dir.file("p.dat"), "--no-spreadsheet", "--no-escape", "--caption", ""},
                kSpreadsheetInput);
    EXPECT_EQ(off.out, Convert({}, kSpreadsheetInput).out);
}

// The alignment the window kept applies to a table with as many columns,
// with the option on in the file or on the command line; --align wins.
TEST(Convert, KeptAlignmentOfTheWindow) {
    TempDir dir;
    WriteBytes(dir.file("p.dat"), CrLfLines(DefaultParamLines()));
    const auto run = [&](const char* own, const Strings& more, const char* input) {
        WriteBytes(dir.file("kalupa_nastaveni.ini"), own);
        Strings args = {"--params", dir.file("p.dat")};
        args.insert(args.end(), more.begin(), more.end());
        return Convert(args, input).out;
    };
    const char* kept = "rememberAlignment=1\ncolumnAlignment=LP\n";
    const char* keptOff = "columnAlignment=LP\n";
    EXPECT_NE(run(kept, {}, "a\tb\nc\td").find("<td class=rsr>d</td>"), std::string::npos);
    EXPECT_NE(run(keptOff, {"--remember-alignment"}, "a\tb\nc\td").find("<td class=rsr>d</td>"),
              std::string::npos);
    EXPECT_EQ(run(kept, {"--no-remember-alignment"}, "a\tb\nc\td"), Convert({}, "a\tb\nc\td").out);
    EXPECT_EQ(run(kept, {}, "a\tb\tx\nc\td\ty"), Convert({}, "a\tb\tx\nc\td\ty").out)
        << "another column count";
    EXPECT_NE(run(kept, {"--align", "SL"}, "a\tb\nc\td").find("<td class=rsc>c</td>"),
              std::string::npos);
}

// Help and messages follow the locale, in one language each: Czech when the
// locale names Czech, English otherwise; the exit statuses stay.
struct LocaleCase {
    const char* name;
    Locale locale;
    bool czech;
};

class ConvertLocales : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(ConvertLocales, HelpAndMessagesInOneLanguage) {
    const LocaleCase& c = GetParam();
    TempDir dir;
    const auto run = [&](const Strings& args, const std::string& input = "") {
        return Convert(args, input, "", c.locale);
    };
    const Outcome help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind(c.czech ? "Použití: " : "Usage: ", 0), 0u) << help.out;
    struct Failure {
        Strings args;
        std::string input;
        int status;
        std::string english;
        std::string czech;
    };
    WriteBytes(dir.file("bad.dat"), CrLfLines({"Verze 0.9"}));
    const std::string folder = dir.file("folder");
    std::filesystem::create_directory(folder);
    const std::string unmade = dir.file("missing/out.html");
    const Failure failures[] = {
        {{"-x"},
         "",
         2,
         "unknown option -x (see kalupa-convert --help)",
         "neznámá volba -x (viz kalupa-convert --help)"},
        {{"--align"}, "", 2, "--align needs a value", "--align potřebuje hodnotu"},
        {{"--input", "html"},
         "<p>x</p>",
         2,
         "standard input: the page has no table with a cell",
         "standardní vstup: stránka nemá žádnou tabulku s buňkou"},
        {{"--table", "2"}, "", 2, "--table needs --input html", "--table potřebuje --input html"},
        {{"--params", dir.file("bad.dat")},
         "x",
         2,
         "line 1: The version of this parameter file",
         "řádek 1: Verze tohoto datového souboru neodpovídá verzi programu."},
        {{"--params", dir.file("missing.dat")},
         "x",
         2,
         "cannot load the parameter file",
         "nelze načíst soubor parametrů"},
        {{dir.file("missing.txt")}, "", 2, "cannot read", "nelze číst"},
        // The system's reason in the words' language, whichever way the
        // input is read: streamed, or whole for a table of another format.
        {{folder},
         "",
         2,
         "cannot read " + folder + ": Is a directory",
         "nelze číst " + folder + ": je to adresář"},
        {{"--input", "csv", folder},
         "",
         2,
         "cannot read " + folder + ": Is a directory",
         "nelze číst " + folder + ": je to adresář"},
        {{"-o", unmade},
         "a\tb\n",
         2,
         "cannot create " + unmade + ": No such file or directory",
         "nelze vytvořit " + unmade + ": adresář nebo soubor neexistuje"},
        {{"-o", "/dev/full"},
         "a\tb\n",
         2,
         "cannot write /dev/full: No space left on device",
         "nelze zapsat /dev/full: na zařízení není volné místo"},
        {{"--input", "csv", "-o", "/dev/full"},
         "a;b\n",
         2,
         "cannot write /dev/full: No space left on device",
         "nelze zapsat /dev/full: na zařízení není volné místo"},
        {{},
         std::string("\xFF\xFE"
                     "a\0",
                     4),
         2,
         "standard input: the input is UTF-16 (it starts with a UTF-16 byte-order mark): give "
         "--from utf-16 or --from auto",
         "standardní vstup: vstup je v UTF-16 (začíná značkou pořadí bajtů UTF-16): zadejte "
         "--from utf-16 nebo --from auto"},
    };
    for (const Failure& f : failures) {
        const Outcome out = run(f.args, f.input);
        EXPECT_EQ(out.status, f.status) << out.err;
        EXPECT_NE(out.err.find(c.czech ? f.czech : f.english), std::string::npos) << out.err;
        EXPECT_EQ(out.err.find(c.czech ? f.english : f.czech), std::string::npos) << out.err;
    }
    // A system's reason in the same language as the words around it.
    const Outcome missing = run({dir.file("missing.txt")});
    EXPECT_NE(missing.err.find(c.czech ? "adresář nebo soubor neexistuje" : "No such file"),
              std::string::npos)
        << missing.err;
}

INSTANTIATE_TEST_SUITE_P(
    Locales, ConvertLocales,
    ::testing::Values(
        LocaleCase{"C", {}, false}, LocaleCase{"LangCzech", {.lang = "cs_CZ.UTF-8"}, true},
        LocaleCase{"LcMessagesCzech", {.lcMessages = "cs_CZ.UTF-8", .lang = "en_US.UTF-8"}, true},
        LocaleCase{
            "LcAllWins", {.lcAll = "en_GB.UTF-8", .lcMessages = "cs_CZ", .lang = "cs_CZ"}, false},
        LocaleCase{"German", {.lang = "de_DE.UTF-8"}, false},
        LocaleCase{"LanguageList", {.language = "de:cs:en", .lang = "de_DE.UTF-8"}, true},
        LocaleCase{"LanguageIgnoredInC", {.language = "cs", .lang = "C.UTF-8"}, false}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// A CSV file of many blocks, its quoted cells holding separators, line
// breaks and doubled quotes wherever the blocks fall, gives the markup of
// the same table as text, read from a file and from a pipe alike; so does
// one whose cells hold tabs, which the grid reads, and one in UTF-16.
TEST(Convert, LargeCsvFileGivesItsTablesMarkup) {
    TempDir dir;
    // A line's pieces, appended in place.
    const auto append = [](std::string& out, std::initializer_list<std::string_view> pieces) {
        for (const std::string_view piece : pieces) {
            out += piece;
        }
    };
    const std::string leading = W("Žluť");
    for (const bool tabs : {false, true}) {
        std::string csv;
        std::string text;
        for (int r = 0; r < 30000; ++r) {
            const std::string n = std::to_string(r);
            const bool tab = tabs && r == 29000;
            append(csv, {leading, n, ";\"a;", n, "\";\"x\r\ny\";\"say \"\"", n, "\"\"\";",
                         tab ? "t\tb" : "tb", "\r\n"});
            append(text, {leading, n, "\ta;", n, "\tx<br>y\tsay \"", n, "\"\t", tab ? "t b" : "tb",
                          "\r\n"});
        }
        const std::string file = dir.file("big.csv");
        WriteBytes(file, csv);
        const Outcome fromText = Convert({}, text);
        const Outcome fromFile = Convert({"--input", "csv", file});
        const Outcome fromPipe = Convert({"--input", "csv"}, csv);
        ASSERT_EQ(fromText.status, 0) << fromText.err;
        EXPECT_EQ(fromFile.status, 0) << fromFile.err;
        EXPECT_EQ(fromPipe.status, 0) << fromPipe.err;
        std::string expected = fromText.out;
        if (tabs) {
            const std::size_t at = expected.find(">t b<");
            ASSERT_NE(at, std::string::npos);
            expected[at + 2] = '\t';
        }
        EXPECT_EQ(fromFile.out, expected);
        EXPECT_EQ(fromPipe.out, expected);
        // In UTF-16 the file is decoded into UTF-8 first, its cells cut there.
        const std::string file16 = dir.file("big16.csv");
        WriteBytes(file16, test::Utf16Of(cp1250::toUtf8(csv), Utf16Order::BigEndian, true));
        for (const char* from : {"utf-16", "auto"}) {
            const Outcome fromUtf16 = Convert({"--input", "csv", "--from", from, file16});
            EXPECT_EQ(fromUtf16.status, 0) << fromUtf16.err;
            EXPECT_EQ(fromUtf16.out, expected) << from;
        }
    }
}

// A quote that is never closed is text, as LibreOffice Calc writes it.
TEST(Convert, UnclosedQuoteIsText) {
    const Outcome run = Convert({"--spreadsheet"}, "a\r\nb\t\"c\nd\r\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("<td class=rs>\"c</td>"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("<td class=rt>d</td>"), std::string::npos) << run.out;
}

// The structure options and the preset: the preset replaces the parameter
// file's settings it names, and the options given with it still apply.
TEST(Convert, StructureOptionsAndThePreset) {
    const std::string table = W("Zboží\tCena\r\nČaj\t35\r\n^\t40\r\nCelkem <b>\t75\r\n");
    const Outcome run = Convert({"--preset", "html5", "--row-spans", "--accessible-headers",
                                 "--header-columns", "1", "--footer-rows", "1", "--escape",
                                 "--caption", "Ceny <a> & b", "--to", "utf-8", "--align", "LP"},
                                table);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              test::CrLfLines({"<table class=\"kalupa\">",
                               "\t<caption>Ceny &lt;a&gt; &amp; b</caption>",
                               "\t<thead>",
                               "\t\t<tr>",
                               "\t\t\t<th class=\"zl\" scope=\"col\">Zboží</th>",
                               "\t\t\t<th class=\"zr\" scope=\"col\">Cena</th>",
                               "\t\t</tr>",
                               "\t</thead>",
                               "\t<tbody>",
                               "\t\t<tr>",
                               "\t\t\t<th class=\"zl\" rowspan=\"2\" scope=\"rowgroup\">Čaj</th>",
                               "\t\t\t<td class=\"rsr\">35</td>",
                               "\t\t</tr>",
                               "\t\t<tr>",
                               "\t\t\t<td class=\"rtr\">40</td>",
                               "\t\t</tr>",
                               "\t</tbody>",
                               "\t<tfoot>",
                               "\t\t<tr>",
                               "\t\t\t<th class=\"zl\" scope=\"row\">Celkem &lt;b&gt;</th>",
                               "\t\t\t<td class=\"rpr\">75</td>",
                               "\t\t</tr>",
                               "\t</tfoot>",
                               "</table>"}));
    // Without the options, "^" is text and the caption as it always was.
    const Outcome plain = Convert({"--caption", "Ceny <a>"}, table);
    EXPECT_NE(plain.out.find("<caption>Ceny <a></caption>"), std::string::npos);
    EXPECT_NE(plain.out.find("<td class=rt>^</td>"), std::string::npos);
    EXPECT_NE(plain.out.find("<center>"), std::string::npos);
}

// A number column is "C" or "Č" on the command line; the options of the
// settings table reach the markup, on the streaming path and on the grid's
// (merged cells) alike.
TEST(Convert, NumberColumnsAndWebOptions) {
    const std::string table = W("Zboží\tCena\r\nChléb\t1234,5\r\nMáslo\t-7\r\n");
    for (const char* code : {"LC", "L\xC4\x8C"}) {
        const Outcome run = Convert({"--align", code, "--data-labels", "--column-groups"}, table);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find(W("<td class=rsr data-label=\"Cena\">1\u00A0234,5</td>")),
                  std::string::npos)
            << run.out;
        EXPECT_NE(run.out.find("<td class=rtr data-label=\"Cena\">&#8722;7</td>"),
                  std::string::npos);
        EXPECT_NE(run.out.find("<colgroup>\r\n<col span=\"2\">\r\n</colgroup>\r\n"),
                  std::string::npos);
        // Row spans take the grid's way: the same markup.
        const Outcome grid =
            Convert({"--align", code, "--data-labels", "--column-groups", "--row-spans"}, table);
        EXPECT_EQ(grid.out, run.out);
    }
    const Outcome english =
        Convert({"--align", "LC", "--number-format", "english", "--align-decimal", "--to", "utf-8"},
                "Item\tPrice\r\nBread\t1234.5\r\nButter\t-7\r\n");
    EXPECT_NE(english.out.find("<td class=rsr>1,234.5</td>"), std::string::npos) << english.out;
    EXPECT_NE(english.out.find("<td class=rtr>\u22127\u2008\u2007</td>"), std::string::npos);
    const Outcome narrow =
        Convert({"--align", "LC", "--narrow-group-space", "--to", "utf-8"}, table);
    EXPECT_NE(narrow.out.find("<td class=rsr>1\u202F234,5</td>"), std::string::npos);
    const Outcome directed = Convert({"--auto-direction"}, "a\r\n&#1488;\r\n");
    EXPECT_NE(directed.out.find("<td class=rs dir=\"auto\">&#1488;</td>"), std::string::npos);
}

TEST(Convert, UsageErrors) {
    const Strings cases[] = {
        {"--align", "LX"},
        {"--align", "c"},
        {"--align", "L\xC4"},
        {"--align"},
        {"--params"},
        {"--output"},
        {"--bogus"},
        {"a", "b"},
        {"--from", "utf8"},
        {"--from"},
        {"--to", "auto"},
        {"--to", "latin-2"},
        {"--caption"},
        {"--cell-break"},
        {"--preset"},
        {"--preset", "html4"},
        {"--footer-rows", "x"},
        {"--footer-rows", "-1"},
        {"--header-columns", ""},
        {"--header-columns", "99999999999"},
        {"--no-footer-rows", "1"},
        {"--input", "xml"},
        {"--input"},
        {"--table", "0"},
        {"--table", "x"},
        {"--table", "2"},
        {"--from", "utf-32"},
        {"--to", "utf-16"},
    };
    for (const Strings& args : cases) {
        const Outcome run = Convert(args, "x");
        EXPECT_EQ(run.status, 2) << args[0];
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("kalupa-convert"), std::string::npos);
    }
}

// Each --from / --to pair on one table of the boundary characters: the UTF-8
// input gives the markup of the Windows-1250 one with references, and the
// markup's bytes follow --to.
TEST(Convert, EncodingPairs) {
    std::string utf8 =
        "\xEF\xBB\xBF"
        "A\tB\n";
    std::string text = "A\tB\n";
    for (const test::BoundaryCharacter& c : test::kBoundaryCharacters) {
        utf8.append(c.utf8).push_back('\t');
        text.append(c.text).push_back('\t');
    }
    const std::string body = utf8.substr(3);
    const std::string utf16 = test::Utf16Of(body, Utf16Order::LittleEndian, true);
    const std::string utf16BigEndian = test::Utf16Of(body, Utf16Order::BigEndian, true);
    const std::string utf16WithoutMark = test::Utf16Of(body, Utf16Order::LittleEndian, false);
    const std::string markup = Convert({}, text).out;
    ASSERT_NE(markup.find("<td class=rs>&#8594;</td>"), std::string::npos) << markup;
    ASSERT_NE(markup.find("<td class=rs>&#128512;</td>"), std::string::npos) << markup;
    ASSERT_NE(markup.find("<td class=rs>a & b</td>"), std::string::npos) << markup;
    // In UTF-8 the characters Windows-1250 lacks are the characters themselves.
    std::string markupUtf8 = cp1250::toUtf8(markup);
    for (const test::BoundaryCharacter& c : test::kBoundaryCharacters) {
        const std::string_view character = c.utf8.starts_with("&#") ? "→" : c.utf8;
        for (std::size_t at = 0;
             c.text.starts_with("&#") && (at = markupUtf8.find(c.text, at)) != std::string::npos;) {
            markupUtf8.replace(at, c.text.size(), character);
        }
    }
    ASSERT_NE(markupUtf8.find("<td class=rs>Žluťoučký kůň úpěl ďábelské ódy</td>"),
              std::string::npos);
    ASSERT_NE(markupUtf8.find("<td class=rs>→</td>\r\n<td class=rs>½</td>"), std::string::npos);
    ASSERT_NE(markupUtf8.find("<td class=rs>\xF0\x9F\x98\x80</td>"), std::string::npos);
    const struct {
        Strings args;
        const std::string& input;
        const std::string& expected;
    } cases[] = {
        {{}, text, markup},
        {{"--from", "windows-1250", "--to", "windows-1250"}, text, markup},
        {{"--from", "windows-1250", "--to", "utf-8"}, text, markupUtf8},
        {{"--from", "utf-8", "--to", "windows-1250"}, utf8, markup},
        {{"--from", "UTF-8", "--to", "utf-8"}, utf8, markupUtf8},
        {{"--from", "auto"}, utf8, markup},
        {{"--from", "auto"}, text, markup},
        {{"--from", "auto", "--to", "utf-8"}, utf8, markupUtf8},
        {{"--from", "auto", "--to", "utf-8"}, text, markupUtf8},
        {{"--to", "utf-8", "--from", "utf-8", "--from", "auto"}, utf8, markupUtf8},
        // Excel's "Unicode text": UTF-16LE with its mark; big-endian with its own.
        {{"--from", "utf-16"}, utf16, markup},
        {{"--from", "auto"}, utf16, markup},
        {{"--from", "auto", "--to", "utf-8"}, utf16BigEndian, markupUtf8},
        {{"--from", "utf-16"}, utf16WithoutMark, markup},
    };
    for (const auto& c : cases) {
        std::string name;
        for (const std::string& a : c.args) {
            name += a + " ";
        }
        const Outcome run = Convert(c.args, c.input);
        EXPECT_EQ(run.status, 0) << name << run.err;
        EXPECT_TRUE(run.out == c.expected) << name;
    }
    // By default, the bytes of a UTF-8 file are taken as Windows-1250.
    EXPECT_NE(Convert({}, utf8).out.find(W("<th>ď»żA</th>")), std::string::npos);
}

// Tables of HTML pages and CSV files: what the table says of itself (its
// merged cells, header rows and caption) under the command line's options.
TEST(Convert, TablesOfPagesAndCsvFiles) {
    const std::string page = W(
        "<html><body><p>Úvod</p><table><caption>Ceny</caption><thead><tr><th colspan=2>T</th></tr>"
        "<tr><th>A</th><th>B</th></tr></thead><tr><td>a<br>b</td><td><b>&nbsp;x</b></td></tr>"
        "</table><table><tr><td>druhá</td></tr></table></body></html>");
    const std::string markup = CrLfLines({
        "<center>",
        "<table>",
        "<caption>Ceny</caption>",
        "<thead>",
        "<tr>",
        "<th colspan=\"2\">T</th>",
        "</tr>",
        "<tr>",
        "<th>A</th>",
        "<th>B</th>",
        "</tr>",
        "</thead>",
        "<tbody>",
        "<tr>",
        "<td class=rs>a<br>b</td>",
        "<td class=rs>\xA0x</td>",
        "</tr>",
        "</tbody>",
        "</table>",
        "</center>",
    });
    auto replaced = [](std::string text, const std::string& part, const std::string& by) {
        return text.replace(text.find(part), part.size(), by);
    };
    const struct {
        const char* name;
        Strings args;
        std::string input;
        int status;
        std::string out;  // the markup, or a part of the message
    } cases[] = {
        {"first table", {"--input", "html"}, page, 0, markup},
        {"the command line wins",
         {"--input", "html", "--caption", ""},
         page,
         0,
         replaced(markup, "<caption>Ceny</caption>\r\n", "")},
        {"markup kept",
         {"--input", "html", "--keep-markup"},
         page,
         0,
         replaced(markup, "\xA0x", "<b>\xA0x</b>")},
        {"second table",
         {"--input", "html", "--table", "2"},
         page,
         0,
         "<th>" + W("druhá") + "</th>"},
        {"no third table", {"--input", "html", "--table", "3"}, page, 2, "no table 3 (it has 2)"},
        {"no table", {"--input", "html"}, "<p>text</p>", 2, "no table with a cell"},
        {"CSV found", {"--input", "csv"}, "a;b\n\"c;d\";1,5\n", 0, "<td class=rs>c;d</td>"},
        {"CSV named",
         {"--input", "csv", "--separator", ","},
         "a;b\n\"c;d\";1,5\n",
         0,
         "<td class=rs>5</td>"},
        {"CSV bad separator",
         {"--input", "csv", "--separator", ";;"},
         "a",
         2,
         "The CSV separator must be one character"},
        {"CSV in UTF-16",
         {"--input", "csv", "--from", "auto"},
         test::Utf16Of("a\tb\r\nč\t→\r\n", Utf16Order::LittleEndian, true),
         0,
         "<td class=rs>&#8594;</td>"},
        // The reference of a character Windows-1250 lacks cuts no cell.
        {"CSV in UTF-8 with a minus sign",
         {"--input", "csv", "--from", "utf-8"},
         "a;b\nx;\xE2\x88\x92"
         "7\n",
         0,
         "<td class=rs>x</td>\r\n<td class=rs>&#8722;7</td>\r\n</tr>"},
        {"CSV in UTF-16 with a minus sign",
         {"--input", "csv", "--from", "utf-16"},
         test::Utf16Of("a;b\nx;−7\n", Utf16Order::BigEndian, true),
         0,
         "<td class=rs>x</td>\r\n<td class=rs>&#8722;7</td>\r\n</tr>"},
    };
    for (const auto& c : cases) {
        const Outcome run = Convert(c.args, c.input);
        EXPECT_EQ(run.status, c.status) << c.name << run.err;
        const std::string& shown = c.status == 0 ? run.out : run.err;
        if (c.status == 0 && c.out.starts_with("<center>")) {
            EXPECT_EQ(run.out, c.out) << c.name;
        } else {
            EXPECT_NE(shown.find(c.out), std::string::npos) << c.name << ": " << shown;
        }
    }
}

// Markup of several megabytes is written as UTF-8 in parts converted side by
// side: the bytes are those of the whole markup converted at once.
TEST(Convert, LargeMarkupInUtf8IsTheWholeMarkupConverted) {
    std::string table;
    for (int row = 0; row < 40000; ++row) {
        table += W("Žluťoučký kůň\tpěl ďábelské ódy\t") + std::to_string(row) + "\r\n";
    }
    const Outcome asBytes = Convert({}, table);
    const Outcome utf8 = Convert({"--to", "utf-8"}, table);
    ASSERT_EQ(asBytes.status, 0) << asBytes.err;
    ASSERT_EQ(utf8.status, 0) << utf8.err;
    ASSERT_GT(asBytes.out.size(), std::size_t{4} << 20);
    EXPECT_TRUE(utf8.out == cp1250::toUtf8(asBytes.out));
}

// A large input is recognised and decoded in parts that start after a line
// feed: one character beyond ASCII or one bad byte anywhere decides, and a
// mark at the start of a later line is a character, not a mark.
TEST(Convert, LargeInputRecognisedAndDecodedWhole) {
    std::string ascii;
    for (int r = 0; ascii.size() < (3u << 20); ++r) {
        ascii += "row " + std::to_string(r) + "\tcell\tanother cell\n";
    }
    const std::string mark = "\xEF\xBB\xBF";
    const struct {
        const char* name;
        std::string tail;  // the last lines, UTF-8
        std::string text;  // what they are as Windows-1250 text
        bool utf8;         // --from auto takes the input as UTF-8
    } cases[] = {
        {"arrow at the end", "x\t→\n", "x\t&#8594;\n", true},
        {"ASCII only", "x\ty\n", "x\ty\n", false},
        {"bad byte at the end", "Kč\t\xE8\n", "K\xC4\x8D\t\xE8\n", false},
        {"mark at a line start", mark + "x\tč\n", "&#65279;x\t\xE8\n", true},
    };
    for (const auto& c : cases) {
        const std::string input = ascii + c.tail;
        const std::string expected = Convert({}, ascii + (c.utf8 ? c.text : c.tail)).out;
        const Outcome run = Convert({"--from", "auto"}, input);
        EXPECT_EQ(run.status, 0) << c.name << run.err;
        EXPECT_TRUE(run.out == expected) << c.name;
        if (c.utf8) {
            EXPECT_TRUE(Convert({"--from", "utf-8"}, input).out == expected) << c.name;
        }
    }
    // A mark at the very start is dropped.
    EXPECT_TRUE(Convert({"--from", "auto"}, mark + ascii).out == Convert({}, ascii).out);
}

// File names beyond Windows-1250 reach the file system as they are given.
TEST(Convert, FileNamesBeyondWindows1250) {
    TempDir dir;
    const std::string in = dir.file("tabulka-Ж\xF0\x9F\x98\x80.txt");
    const std::string out = dir.file("výstup-Ж\xF0\x9F\x98\x80.html");
    WriteBytes(in, kExample1Input);
    const Outcome run = Convert({"--align", "LP", "--output", out, in});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadBytes(out), Example1Output());
}

TEST(Convert, ParameterFilesThatCannotBeLoadedWhole) {
    TempDir dir;
    const std::string output = dir.file("out.html");
    struct Case {
        const char* name;
        int line;             // 0: the file is missing
        const char* text;     // the text of that line
        const char* message;  // part of the message
    };
    const Case cases[] = {
        {"missing.dat", 0, "", "missing.dat"}, {"old.dat", 1, "Verze 1.2", "line 1"},
        {"header.dat", 8, "x", "line 8"},      {"group.dat", 9, "2x", "line 9"},
        {"bounds.dat", 3, "?", "line 3"},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file(c.name);
        if (c.line > 0) {
            Strings lines = DefaultParamLines();
            lines[static_cast<std::size_t>(c.line - 1)] = c.text;
            WriteBytes(path, CrLfLines(lines));
        }
        const Outcome run = Convert({"--params", path, "--output", output}, "a\tb");
        EXPECT_EQ(run.status, 2) << c.name;
        EXPECT_NE(run.err.find(path), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(output)) << c.name << ": nothing written";
    }
}

TEST(Convert, UnwritableOutput) {
    TempDir dir;
    const Outcome run = Convert({"--output", dir.file("no/such/out.html")}, "a");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
}

TEST(Convert, VersionAndHelp) {
    const Outcome version = Convert({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.starts_with(std::string("kalupa-convert ") + kVersionText + "\n"))
        << version.out;
    EXPECT_NE(version.out.find("MIT License"), std::string::npos) << version.out;
    EXPECT_EQ(Convert({"-V"}).out, version.out);
    EXPECT_EQ(Convert({"-h"}).out, Convert({"--help"}).out);
    const Outcome help = Convert({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* option :
         {"--params", "--spreadsheet", "--cell-break TEXT", "--escape", "--caption TEXT",
          "--row-spans", "--accessible-headers", "--header-columns N", "--header-ids",
          "--id-prefix TEXT", "--footer-rows N", "--group-bodies", "--preset html5",
          "--remember-alignment"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
        // The Czech help names every option too.
        EXPECT_NE(Convert({"--help"}, "", "", {.lang = "cs_CZ.UTF-8"}).out.find(option),
                  std::string::npos)
            << option;
    }
}

TEST(Convert, EmptyInputGivesTheFrame) {
    const Outcome run = Convert({}, "");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, CrLfLines({"<center>", "<table>", "</table>", "</center>"}));
}

// Whatever bytes arrive, the converter ends normally: with markup, or, for
// a text with a NUL byte, with the refusal naming that byte's line.
TEST(Convert, ArbitraryBytesNeverCrash) {
    unsigned state = 12345;
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return static_cast<char>((state >> 16) & 0xFF);
    };
    for (int round = 0; round < 12; ++round) {
        std::string input;
        const int size = 1 + round * 300;
        for (int i = 0; i < size; ++i) {
            const char c = next();
            // Plenty of tabs, line ends and merge markers among the other bytes.
            const char pick[] = {c, '\t', '\r', '\n', '~', '\0'};
            input.push_back(pick[static_cast<unsigned char>(next()) % 6]);
        }
        const Outcome run = Convert({"--align", "PSL"}, input);
        const std::size_t nul = input.find('\0');
        if (nul != std::string::npos && !Utf16OrderByNuls(input)) {
            EXPECT_EQ(run.status, 2) << "round " << round;
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err, "kalupa-convert: The text holds a NUL character (byte 0) on line " +
                                   std::to_string(LineAt(input, nul)) + ".\n");
            continue;
        }
        EXPECT_EQ(run.status, 0) << "round " << round << ": " << run.err;
        ASSERT_GE(run.out.size(), 2u);
        EXPECT_EQ(run.out.substr(run.out.size() - 2), "\r\n");
        EXPECT_EQ(run.out.rfind("</center>\r\n"), run.out.size() - 11);
    }
}

// ------------------------------------------------------------ hostile input

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;  // the sanitizer's shadow memory needs no cap
#else
constexpr bool kSanitized = false;
#endif
// What the sanitizer's own memory adds to every run.
constexpr long kSanitizerMb = kSanitized ? 512 : 0;

struct Limited {
    Outcome run;
    long peakKb = 0;  // the converter's peak resident memory
};

// Runs kalupa-convert with its address space capped at `capBytes` (0: none),
// as `prlimit --as` does, and killed after `seconds`. Standard input is
// `input`, or an endless stream of table rows when `endless`.
Limited ConvertLimited(const Strings& args, const std::string& input, bool endless, rlim_t capBytes,
                       unsigned seconds) {
    TempDir dir;
    const std::string in = dir.file("stdin");
    const std::string out = dir.file("stdout");
    const std::string err = dir.file("stderr");
    WriteBytes(in, input);
    int feed[2] = {-1, -1};
    pid_t feeder = -1;
    if (endless) {
        EXPECT_EQ(::pipe(feed), 0);
        feeder = ::fork();
        if (feeder == 0) {
            ::close(feed[0]);
            std::string rows;
            for (int i = 0; i < 4096; ++i) {
                rows += "abc\tdef\tghi\r\n";
            }
            while (::write(feed[1], rows.data(), rows.size()) > 0) {
            }
            ::_exit(0);  // the converter stopped reading
        }
        ::close(feed[1]);
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (capBytes != 0) {
            const rlimit cap{capBytes, capBytes};
            ::setrlimit(RLIMIT_AS, &cap);
        }
        ::alarm(seconds);
        ExecConverter(endless ? feed[0] : ::open(in.c_str(), O_RDONLY), out, err,
                      dir.file("config"), args, Locale{});
    }
    if (endless) {
        ::close(feed[0]);
    }
    Limited result;
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    if (feeder > 0) {
        ::kill(feeder, SIGKILL);
        ::waitpid(feeder, nullptr, 0);
    }
    result.run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.run.out = ReadBytes(out);
    result.run.err = ReadBytes(err);
    result.peakKb = usage.ru_maxrss;
    return result;
}

std::string ParamFile(const TempDir& dir, const char* name,
                      const std::vector<std::pair<int, std::string>>& changes,
                      std::size_t keepLines = 0) {
    Strings lines = DefaultParamLines();
    for (const auto& [line, text] : changes) {
        lines[static_cast<std::size_t>(line - 1)] = text;
    }
    if (keepLines != 0) {
        lines.resize(keepLines);
    }
    WriteBytes(dir.file(name), CrLfLines(lines));
    return dir.file(name);
}

// Every hostile input ends in exit 2 with one short line on standard error,
// nothing on standard output, no output file, and memory within the cap.
TEST(Convert, HostileInputsEndInExit2WithOneShortLine) {
    TempDir dir;
    const std::string output = dir.file("out.html");
    const std::string tooLarge = "The table is too large.";
    {
        const int fd = ::open(dir.file("sparse.txt").c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_EQ(::ftruncate(fd, off_t{4400} << 20), 0);  // 4.4 GB of holes
        ::close(fd);
    }
    // As many lines (lone CRs) as a table may have cells: one is a cell at least.
    WriteBytes(dir.file("lines.txt"), std::string(kMaxConvertedCells, '\r'));
    ::mkdir(dir.file("folder.dat").c_str(), 0700);
    ::mkfifo(dir.file("fifo.dat").c_str(), 0600);
    ::symlink("loop-b.dat", dir.file("loop-a.dat").c_str());
    ::symlink("loop-a.dat", dir.file("loop-b.dat").c_str());
    // Indentation with spaces, the count on line 46.
    auto indent = [&](const char* name, const char* spaces) {
        return ParamFile(dir, name, {{34, "A"}, {44, "N"}, {45, "A"}, {46, spaces}});
    };
    const std::string merged = ParamFile(dir, "merged.dat", {{50, "A"}});  // chbSlucovatBunky
    std::string rows300;
    for (int i = 0; i < 300; ++i) {
        rows300 += "a\tb\tc\r\n";
    }
    // Bytes that start no UTF-8 sequence, each "&#65533;" once decoded: past
    // the input's limit as text, and past the markup's when escaped.
    // NOLINTBEGIN(bugprone-string-constructor): large on purpose.
    WriteBytes(dir.file("invalid.txt"), std::string(170'000'000, '\xFF'));
    WriteBytes(dir.file("invalid-escaped.txt"), std::string(28'000'000, '\xFF'));
    // NOLINTEND(bugprone-string-constructor)
    // A spreadsheet's "Unicode text": UTF-16LE after its byte-order mark.
    const std::string utf16 = test::Utf16Of("a\tb\r\nc\td\r\n", Utf16Order::LittleEndian, true);
    WriteBytes(dir.file("unicode.txt"), utf16);
    const std::string utf16Says =
        "the input is UTF-16 (it starts with a UTF-16 byte-order mark): "
        "give --from utf-16 or --from auto";
    // A cell break of 100 KB: one quoted cell, and one cell of a page, with
    // 20,000 line breaks make 2 GB of cell text.
    // A break text longer than the window lets anyone type (and the command
    // line takes), kept in the own settings file beside a parameter file.
    ::mkdir(dir.file("long-break").c_str(), 0700);
    const std::string longBreakParams = ParamFile(dir, "long-break/p.dat", {});
    WriteBytes(dir.file("long-break/kalupa_nastaveni.ini"),
               "cellBreak=" + std::string(60'000, 'b') + "\n");
    const std::string manyBreaks = "\"" + std::string(20'000, '\n') + "\"\r\n";
    std::string pageBreaks = "<table><tr><td>x";
    for (int i = 0; i < 20'000; ++i) {
        pageBreaks += "<br>";
    }
    pageBreaks += "y</td></tr></table>";
    constexpr rlim_t kCap = 2'000'000'000;
    struct Case {
        const char* name;
        Strings args;
        std::string input;
        bool endless;
        bool capped;       // run under the memory cap (left out with sanitizers)
        std::string says;  // part of the message
        long peakMb;       // bound of the peak resident memory
    };
    const Case cases[] = {
        {"/dev/zero", {"/dev/zero"}, "", false, true, tooLarge, 1400},
        // Padded fractions need the grid (each number column's longest
        // fraction), which takes a table of limited size; without them the
        // table is converted in pieces, whatever its size.
        {"endless pipe, padded fractions", {"--align-decimal"}, "", true, true, tooLarge, 1400},
        {"sparse 4.4 GB file", {dir.file("sparse.txt")}, "", false, false, tooLarge, 64},
        {"2^27 lines, padded fractions",
         {"--align-decimal", dir.file("lines.txt")},
         "",
         false,
         false,
         tooLarge,
         300},
        // A file that only the grid takes is refused from the first pass
        // over it, before it is read whole.
        {"2^27 lines, fractions padded",
         {"--align-decimal", dir.file("lines.txt")},
         "",
         false,
         false,
         tooLarge,
         64},
        {"2^27 lines read as UTF-8, fractions padded",
         {"--align-decimal", "--from", "utf-8", dir.file("lines.txt")},
         "",
         false,
         false,
         tooLarge,
         64},
        {"huge indentation",
         {"--params", indent("i1.dat", "2147483647")},
         "a\tb\r\nc\td",
         false,
         false,
         tooLarge,
         64},
        {"indentation too large for 300 rows",
         {"--params", indent("i2.dat", "16777214")},
         rows300,
         false,
         false,
         tooLarge,
         64},
        {"2 MB number line",
         {"--params", ParamFile(dir, "long.dat", {{8, std::string(2'000'000, '7') + "x"}})},
         "a",
         false,
         false,
         "line 8: '7777777",
         64},
        {"terminal escapes",
         {"--params", ParamFile(dir, "esc.dat", {{9, "\x1b]0;owned\x07\x1b[2J"}})},
         "a",
         false,
         false,
         "'\\x1B]0;owned\\x07\\x1B[2J'",
         64},
        {"8-bit CSI in a file name",
         {dir.file("\x9B"
                   "2Jtable.txt")},
         "a",
         false,
         false,
         "\\x9B2Jtable.txt",
         64},
        {"folder", {"--params", dir.file("folder.dat")}, "a", false, false, "is a folder", 64},
        {"FIFO", {"--params", dir.file("fifo.dat")}, "a", false, false, "not a regular file", 64},
        {"link loop",
         {"--params", dir.file("loop-a.dat")},
         "a",
         false,
         false,
         "Too many levels of symbolic links",
         64},
        {"cut after line 10",
         {"--params", ParamFile(dir, "cut.dat", {}, 10)},
         "a",
         false,
         false,
         "ends after line 10",
         64},
        {"invalid UTF-8 past the input's limit once decoded",
         {"--from", "utf-8", dir.file("invalid.txt")},
         "",
         false,
         false,
         "(more than 1342177280 bytes once decoded)",
         260},
        {"invalid UTF-8 past the markup's limit once decoded and escaped",
         {"--from", "utf-8", "--escape", dir.file("invalid-escaped.txt")},
         "",
         false,
         false,
         tooLarge,
         64},
        {"UTF-16 read as Windows-1250", {}, utf16, false, false, utf16Says, 64},
        {"UTF-16 read as Windows-1250, as asked",
         {"--from", "windows-1250", dir.file("unicode.txt")},
         "",
         false,
         false,
         utf16Says,
         64},
        {"UTF-16 read as UTF-8", {"--from", "utf-8"}, utf16, false, false, utf16Says, 64},
        {"UTF-16 read as Windows-1250 with merged cells",
         {"--params", merged, dir.file("unicode.txt")},
         "",
         false,
         false,
         utf16Says,
         64},
        {"UTF-16 read as a CSV file", {"--input", "csv"}, utf16, false, false, utf16Says, 64},
        {"long cell break, many breaks in a quoted cell",
         {"--spreadsheet", "--params", longBreakParams},
         manyBreaks,
         false,
         true,
         tooLarge,
         64},
        {"the same, escaped",
         {"--spreadsheet", "--escape", "--params", longBreakParams},
         manyBreaks,
         false,
         true,
         tooLarge,
         64},
        {"long cell break, many breaks in a cell of a page",
         {"--input", "html", "--params", longBreakParams},
         pageBreaks,
         false,
         true,
         tooLarge,
         64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.capped && kSanitized) {
            std::printf("skipped under the sanitizer (no memory cap): %s\n", c.name);
            continue;
        }
        Strings args = c.args;
        args.insert(args.begin(), {"--output", output});
        const Limited limited = ConvertLimited(args, c.input, c.endless, c.capped ? kCap : 0, 120);
        const Outcome& run = limited.run;
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(std::filesystem::exists(output)) << "nothing written";
        EXPECT_TRUE(run.err.starts_with("kalupa-convert: ")) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_TRUE(run.err.ends_with("\n"));
        EXPECT_LT(run.err.size(), 300u) << "a short excerpt, not the whole value";
        EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << "control characters escaped";
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_LE(limited.peakKb, (c.peakMb + kSanitizerMb) * 1024)
            << "peak " << limited.peakKb / 1024 << " MB";
        std::printf("%-36s exit %d, peak %ld MB: %s", c.name, run.status, limited.peakKb / 1024,
                    run.err.c_str());
    }
}

// A row count of millions from the parameter file costs nothing: the
// conversion sets the rows the table has.
TEST(Convert, HugeCountsFromTheParameterFileCostNothing) {
    TempDir dir;
    const std::string params = ParamFile(dir, "counts.dat", {{6, "16777214"}, {7, "16777214"}});
    const Limited limited = ConvertLimited({"--params", params}, kExample1Input, false, 0, 60);
    EXPECT_EQ(limited.run.status, 0) << limited.run.err;
    EXPECT_EQ(limited.run.out, Convert({}, kExample1Input).out);
    EXPECT_LE(limited.peakKb, (64 + kSanitizerMb) * 1024)
        << "peak " << limited.peakKb / 1024 << " MB";
}

// A regular output file is replaced only by a complete one: on any failure the
// old file stays and no scratch file is left. Devices are written to as ever.
TEST(Convert, OutputFileIsReplacedOnlyWhenComplete) {
    TempDir dir;
    const std::string output = dir.file("out.html");
    const std::string badIndent =
        ParamFile(dir, "bad.dat", {{34, "A"}, {44, "N"}, {45, "A"}, {46, "x"}});
    const std::string hugeIndent =
        ParamFile(dir, "huge.dat", {{34, "A"}, {44, "N"}, {45, "A"}, {46, "2147483647"}});
    struct Case {
        const char* name;
        Strings args;
        int status;
    };
    const Case failures[] = {
        {"number line that is no number", {"--params", badIndent}, 2},
        {"too large", {"--params", hugeIndent}, 2},
        {"unreadable input", {dir.file("missing.txt")}, 2},
    };
    auto entries = [&] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    };
    WriteBytes(output, "old");
    ::chmod(output.c_str(), 0640);
    const std::vector<std::string> before = entries();
    for (const Case& c : failures) {
        SCOPED_TRACE(c.name);
        Strings args = c.args;
        args.insert(args.begin(), {"--output", output});
        EXPECT_EQ(Convert(args, "a\tb").status, c.status);
        EXPECT_EQ(ReadBytes(output), "old");
        EXPECT_EQ(entries(), before) << "no scratch file left";
    }
    // Success through a link: the link stays, its target gets the markup and
    // keeps its mode.
    ::symlink("out.html", dir.file("link.html").c_str());
    EXPECT_EQ(Convert({"--output", dir.file("link.html")}, kExample1Input).status, 0);
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.html")));
    EXPECT_EQ(ReadBytes(output), Convert({}, kExample1Input).out);
    struct stat st {};
    ::stat(output.c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(Convert({"--output", "/dev/null"}, kExample1Input).status, 0);
}

// On a full file system the old output file stays whole.
TEST(Convert, FullFileSystemKeepsTheOldOutput) {
    TempDir dir;
    const std::string mount = dir.file("small");
    ::mkdir(mount.c_str(), 0700);
    if (::geteuid() != 0 || ::mount("tmpfs", mount.c_str(), "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "a small file system needs root to mount a tmpfs";
    }
    struct Unmount {
        std::string path;
        ~Unmount() { ::umount(path.c_str()); }
    } unmount{mount};
    const std::string output = mount + "/out.html";
    WriteBytes(output, "old");
    std::string rows;
    for (int i = 0; i < 5000; ++i) {
        rows += "abc\tdef\r\n";
    }
    const Outcome run = Convert({"--output", output}, rows);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("No space left on device"), std::string::npos) << run.err;
    EXPECT_EQ(ReadBytes(output), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(mount),
                            std::filesystem::directory_iterator()),
              1)
        << "no scratch file left";
}

}  // namespace
}  // namespace kalupa
