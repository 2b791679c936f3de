#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "boundary_characters.h"
#include "cells/cell_table.h"
#include "html/column_table.h"
#include "html/generator.h"
#include "html/jsettings.h"
#include "platform/cp1250.h"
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

struct Outcome {
    int status = -1;  // exit status; -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// Runs kalupa-convert with `args` and `input` on its standard input, with
// XDG_CONFIG_HOME at `configHome` (by default an empty place, so that no
// settings of this machine's user reach the run).
Outcome Convert(const Strings& args, const std::string& input = "",
                const std::string& configHome = "") {
    TempDir dir;
    const std::string config = configHome.empty() ? dir.file("config") : configHome;
    const std::string in = dir.file("stdin");
    const std::string out = dir.file("stdout");
    const std::string err = dir.file("stderr");
    WriteBytes(in, input);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fdIn = ::open(in.c_str(), O_RDONLY);
        const int fdOut = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int fdErr = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fdIn, STDIN_FILENO);
        ::dup2(fdOut, STDOUT_FILENO);
        ::dup2(fdErr, STDERR_FILENO);
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        std::vector<char*> argv;
        std::string program = KALUPA_CONVERT_PATH;
        argv.push_back(program.data());
        Strings copies = args;
        for (std::string& a : copies) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    Outcome run;
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadBytes(out);
    run.err = ReadBytes(err);
    return run;
}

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
    cells.setText(CountField::eZahlavi, "100");
    cells.setText(CountField::eSkupina, "4");
    cells.meKonDoBunekClick(input);
    cells.columnAlignment = "SLP";
    JSettings settings;
    settings.chbPosRadek = true;
    settings.chbSlucovatBunky = true;
    settings.chbOdskoky = true;
    settings.eTRTD1 = "even";
    ColumnTable columns;
    const GeneratorInput in{cells.sgBunky,
                            cells.columnAlignment,
                            settings,
                            cells.text(CountField::eZahlavi),
                            cells.text(CountField::eSkupina),
                            columns.sgSloupce};
    std::string expected;
    ASSERT_FALSE(GenerateTable(in, expected).error);
    EXPECT_EQ(run.out.size(), expected.size());
    EXPECT_TRUE(run.out == expected);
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

    // Without the options: the designed cutting at every line break.
    const Outcome designed = Convert({}, kSpreadsheetInput);
    EXPECT_NE(designed.out.find(W("<td class=rs>řádek 2 \"\"x\"\"\"</td>")), std::string::npos);
    EXPECT_EQ(designed.out.find("caption"), std::string::npos);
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

TEST(Convert, UnclosedQuoteWritesNothing) {
    TempDir dir;
    const std::string output = dir.file("out.html");
    const Outcome run = Convert({"--spreadsheet", "--output", output}, "a\r\nb\t\"c\nd\r\n");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("řádku 2 (sloupec 2)"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(output));
}

TEST(Convert, UsageErrors) {
    const Strings cases[] = {
        {"--align", "LX"}, {"--align"},         {"--params"},       {"--output"},
        {"--bogus"},       {"a", "b"},          {"--from", "utf8"}, {"--from"},
        {"--to", "auto"},  {"--to", "latin-2"}, {"--caption"},      {"--cell-break"},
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
    const std::string markup = Convert({}, text).out;
    ASSERT_NE(markup.find("<td class=rs>&#8594;</td>"), std::string::npos) << markup;
    ASSERT_NE(markup.find("<td class=rs>&#128512;</td>"), std::string::npos) << markup;
    ASSERT_NE(markup.find("<td class=rs>a & b</td>"), std::string::npos) << markup;
    const std::string markupUtf8 = cp1250::toUtf8(markup);
    ASSERT_NE(markupUtf8.find("<td class=rs>Žluťoučký kůň úpěl ďábelské ódy</td>"),
              std::string::npos);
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
    // As designed, the bytes of a UTF-8 file are taken as Windows-1250.
    EXPECT_NE(Convert({}, utf8).out.find(W("<th>ď»żA</th>")), std::string::npos);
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
    EXPECT_EQ(version.out, "1.3\n");
    const Outcome help = Convert({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* option :
         {"--params", "--spreadsheet", "--cell-break TEXT", "--escape", "--caption TEXT"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
}

TEST(Convert, EmptyInputGivesTheFrame) {
    const Outcome run = Convert({}, "");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, CrLfLines({"<center>", "<table>", "</table>", "</center>"}));
}

// Whatever bytes arrive, the converter ends normally with markup.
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
        EXPECT_EQ(run.status, 0) << "round " << round << ": " << run.err;
        ASSERT_GE(run.out.size(), 2u);
        EXPECT_EQ(run.out.substr(run.out.size() - 2), "\r\n");
        EXPECT_EQ(run.out.rfind("</center>\r\n"), run.out.size() - 11);
    }
}

}  // namespace
}  // namespace kalupa
