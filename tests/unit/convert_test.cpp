#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cells/cell_table.h"
#include "html/column_table.h"
#include "html/generator.h"
#include "html/generator_input.h"
#include "html/jsettings.h"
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

// Runs kalupa-convert with `args` and `input` on its standard input.
Outcome Convert(const Strings& args, const std::string& input = "") {
    TempDir dir;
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
    const GeneratorInput in = MakeGeneratorInput(cells, settings, columns);
    std::string expected;
    ASSERT_FALSE(GenerateTable(in, expected).error);
    EXPECT_EQ(run.out.size(), expected.size());
    EXPECT_TRUE(run.out == expected);
}

TEST(Convert, UsageErrors) {
    const Strings cases[] = {
        {"--align", "LX"}, {"--align"}, {"--params"}, {"--output"}, {"--bogus"}, {"a", "b"},
    };
    for (const Strings& args : cases) {
        const Outcome run = Convert(args, "x");
        EXPECT_EQ(run.status, 2) << args[0];
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("kalupa-convert"), std::string::npos);
    }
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
    EXPECT_NE(help.out.find("--params"), std::string::npos);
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
