/*
 * Writes files into temporary folders, loads them and checks what came out, or saves a document
 * and checks the bytes. The layers build on each other: a line reader, the parameter file with its
 * fixed order of lines, the file of key=value settings beside it, and the lock taken on their
 * folder. Round trips load into a fresh object, so a value can only have come through the file.
 * Much of the rest is about failure: damaged, cut, oversized or special files, and saves that fail
 * and must leave the old file as it was.
 */
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cells/cell_table.h"
#include "document/column_table.h"
#include "document/settings.h"
#include "params/line_file.h"
#include "params/own_settings.h"
#include "params/param_file.h"
#include "params/recent_files.h"
#include "params/settings_lock.h"
#include "test_support.h"

namespace kalupa {
namespace {

using test::CrLfLines;
using test::ReadBytes;
using test::TempDir;
using test::W;
using test::WriteBytes;
using Strings = std::vector<std::string>;

// ---------------------------------------------------------------- LineFile

struct ReadCase {
    // The bytes of a file and the lines expected from it. The lists run past the end of the file
    // on purpose, to pin down what ReadLine gives there.
    const char* name;
    std::string bytes;
    Strings lines;  // the first calls of ReadLine
};

class LineFileReadCases : public ::testing::TestWithParam<ReadCase> {};

TEST_P(LineFileReadCases, ReadsLines) {
    const ReadCase& c = GetParam();
    TempDir dir;
    WriteBytes(dir.file("f"), c.bytes);
    LineFile file;
    ASSERT_TRUE(file.Open(dir.file("f")));
    EXPECT_EQ(file.size(), static_cast<std::int64_t>(c.bytes.size()));
    Strings got;
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
        got.push_back(file.ReadLine());
    }
    EXPECT_EQ(got, c.lines);
    // Calls past the end give empty strings and still count as lines read. That lets a loader with
    // a fixed order of lines go on through a file that is too short.
    EXPECT_EQ(file.linesRead(), static_cast<int>(c.lines.size()));
    EXPECT_TRUE(file.Close());
}

// Only LF ends a line: in "a\rb\r\n" both CRs are dropped and one line "ab" is left. NULs are
// dropped as well, which is why that case gives its length, 7; without it the string would end at
// the NUL.
INSTANTIATE_TEST_SUITE_P(Bytes, LineFileReadCases,
                         ::testing::Values(ReadCase{"CrLf", "a\r\nb\r\n", {"a", "b", "", "", ""}},
                                           ReadCase{"NoFinalBreak", "a\nb", {"a", "b", "", ""}},
                                           ReadCase{"LoneCrJoins", "a\rb\r\n", {"ab", ""}},
                                           ReadCase{"EmptyLines", "\r\n\r\nx", {"", "", "x", ""}},
                                           ReadCase{"EmptyFile", "", {"", ""}},
                                           ReadCase{"NulDropped",
                                                    std::string("a\0b\xE8\xFF\x80\n", 7),
                                                    {"ab\xE8\xFF\x80", ""}},
                                           ReadCase{"LongLine",
                                                    std::string(200000, 'x') + "\nend",
                                                    {std::string(200000, 'x'), "end", ""}}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// The reader stops at the three bytes the file had when it was opened, so the line added
// afterwards is not seen and the second call gives an empty string.
TEST(LineFile, SizeIsFixedWhenOpened) {
    TempDir dir;
    WriteBytes(dir.file("f"), "a\r\n");
    LineFile file;
    ASSERT_TRUE(file.Open(dir.file("f")));
    WriteBytes(dir.file("f"), "a\r\nappended\r\n");
    EXPECT_EQ(file.ReadLine(), "a");
    EXPECT_EQ(file.ReadLine(), "");
    file.Close();
}

// Close succeeds on an object with nothing open and may be repeated. Open never creates the file
// it is asked for, and a refused second Open leaves the first file and its position as they were.
TEST(LineFile, OpenRules) {
    TempDir dir;
    LineFile file;
    EXPECT_FALSE(file.Open(dir.file("missing")));
    EXPECT_FALSE(file.isOpen());
    EXPECT_TRUE(file.Close());
    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing")));

    WriteBytes(dir.file("a"), "first\r\n");
    WriteBytes(dir.file("b"), "second\r\n");
    ASSERT_TRUE(file.Open(dir.file("a")));
    EXPECT_FALSE(file.Open(dir.file("b"))) << "a file is already open";
    EXPECT_EQ(file.linesRead(), 0);
    EXPECT_EQ(file.ReadLine(), "first") << "the first file stays open and usable";
    file.Close();
    ASSERT_TRUE(file.Open(dir.file("b"))) << "an object can be opened again";
    EXPECT_EQ(file.ReadLine(), "second");
    file.Close();
}

// On Linux a folder can be opened for reading and only the read fails, so Open itself has to
// refuse it.
TEST(LineFile, AFolderIsNoFileToRead) {
    TempDir dir;
    LineFile file;
    EXPECT_FALSE(file.Open(dir.path()));
    EXPECT_FALSE(file.isOpen());
}

// ---------------------------------------------------------------- parameter file

// The core objects a parameter file loads into.
struct Params {
    // The document comes first because members are initialised in the order of their declaration
    // and the references below bind to its parts. A copy would still refer to the original's
    // document, so the tests create each Params in place.
    Document doc;
    Settings& settings = doc.settings();
    CellTable& cells = doc.cells();
    ColumnTable& columns = doc.columns();
};

// The settings with a line of the parameter file, and those of a kind.
std::vector<const SettingDescriptor*> FileSettings(SettingKind kind) {
    // A paramLine of 0 marks a setting that has no line in the parameter file; those are left out.
    std::vector<const SettingDescriptor*> out;
    for (const SettingDescriptor& setting : SettingsTable()) {
        if (setting.paramLine != 0 && setting.kind == kind) {
            out.push_back(&setting);
        }
    }
    return out;
}

Strings DefaultFileLines() {
    return test::DefaultParamFileLines("85", "243", "696", "499");
}

void SetBounds(Document& doc, int top, int left, int width, int height) {
    doc.bounds() = WindowBounds{top, left, width, height};
}

// Gives each test its own folder and a path in it where no file exists yet.
class ParamFileTest : public ::testing::Test {
protected:
    // Returns the bytes on disk and not a success value, so that tests can compare files. A failed
    // save is recorded, but the test goes on.
    std::string Save(const Params& p) {
        EXPECT_TRUE(SaveParams(path, p.doc, kVersionText));
        return ReadBytes(path);
    }
    // A line that is refused leaves this call as a ParamFileError; the outcomes returned cover the
    // other cases.
    LoadOutcome Load(Params& p) { return LoadParams(path, p.doc, kVersionText); }

    // Has to stand before path, which is built from it.
    TempDir dir;
    std::string path = dir.file("data_kalupa.dat");
};

TEST_F(ParamFileTest, DefaultsGiveThe81LineFile) {
    Params p;
    SetBounds(p.doc, 85, 243, 696, 499);
    const Strings expected = DefaultFileLines();
    ASSERT_EQ(expected.size(), 81u);
    EXPECT_EQ(Save(p), CrLfLines(expected));
    // The settings table's lines run from 2 to 71 in file order, a choice
    // taking two.
    int next = 2;
    for (const SettingDescriptor& setting : SettingsTable()) {
        if (setting.paramLine >= 2) {
            EXPECT_EQ(setting.paramLine, next) << setting.key;
            next += setting.kind == SettingKind::Choice ? 2 : 1;
        }
    }
    EXPECT_EQ(next, 72);
}

TEST_F(ParamFileTest, EveryFieldKindRoundTrips) {
    Params a;
    SetBounds(a.doc, -10, 20, 300, 0);
    a.cells.setCountText(CountField::Rows, "3");
    // "007" and the empty group size below are chosen because they do not come back as typed: a
    // load turns them into "7" and "0".
    a.cells.setCountText(CountField::Columns, "007");
    a.cells.setCountText(CountField::HeaderRows, "-5");
    a.cells.setCountText(CountField::GroupSize, "");
    // The text ends in a blank on purpose: the loader may not trim a text line.
    for (const SettingDescriptor* text : FileSettings(SettingKind::Text)) {
        a.doc.setText(*text, W("hodnota ") + std::string(text->key) + " ");
    }
    a.settings.indentSpaces = "4";
    a.settings.valignMaxLength = "";
    a.settings.style1BeforeLeft = std::string(300, 'x');  // beyond what typing allows
    for (const SettingDescriptor* flag : FileSettings(SettingKind::Flag)) {
        a.doc.setFlag(*flag, !a.doc.flag(*flag));
    }
    // A choice with lines in the file has options 0 and 1, so this picks the other one. The check
    // after the load expects 1 throughout, as each starts at 0.
    for (const SettingDescriptor* choice : FileSettings(SettingKind::Choice)) {
        a.doc.setChoice(*choice, 1 - a.doc.choice(*choice));
    }
    a.columns.setRowCountText("2");
    for (int r = 1; r <= 2; ++r) {
        // Column 0 is left out because it holds the row number, which a load makes anew. The
        // number in a cell names its place: row 2, column 3 gets 23.
        for (int c = 1; c < ColumnTable::kColumns; ++c) {
            a.columns.grid.setCell(c, r, W("č") + std::to_string(r * 10 + c));
        }
    }
    // The row count is "2", so row 3 is in the grid but outside the rows that are saved.
    a.columns.grid.setCell(3, 3, "hidden row");
    // Three lines, the second empty and the last with two blanks at its end. In the file each gets
    // a closing *, which keeps such blanks visible, and a count goes before them: 3, a*, *, b  *.
    a.settings.previewBefore = "a\r\n\r\nb  ";
    a.settings.previewAfter = "x\r\n";
    const std::string bytes = Save(a);

    Params b;
    ASSERT_EQ(Load(b), LoadOutcome::Loaded);
    EXPECT_EQ(b.doc.bounds().top, -10);
    EXPECT_EQ(b.doc.bounds().left, 20);
    EXPECT_EQ(b.doc.bounds().width, 300);
    EXPECT_EQ(b.doc.bounds().height, 0);
    EXPECT_EQ(b.cells.countText(CountField::Rows), "3");
    EXPECT_EQ(b.cells.countText(CountField::Columns), "7") << "numbers come back canonical";
    EXPECT_EQ(b.cells.countText(CountField::HeaderRows), "-5");
    EXPECT_EQ(b.cells.countText(CountField::GroupSize), "0") << "an empty number comes back as 0";
    // Three rows and row 0 make four, seven columns and column 0 make eight: loading a count also
    // resizes the grid, not just its text.
    EXPECT_EQ(b.cells.grid.rowCount(), 4) << "the change operations ran";
    EXPECT_EQ(b.cells.grid.columnCount(), 8);
    EXPECT_EQ(b.settings.valignMaxLength, "0");
    EXPECT_EQ(b.settings.indentSpaces, "4");
    for (const SettingDescriptor* text : FileSettings(SettingKind::Text)) {
        EXPECT_EQ(b.doc.text(*text), a.doc.text(*text)) << text->key;
    }
    for (const SettingDescriptor* flag : FileSettings(SettingKind::Flag)) {
        EXPECT_EQ(b.doc.flag(*flag), a.doc.flag(*flag)) << flag->key;
    }
    for (const SettingDescriptor* choice : FileSettings(SettingKind::Choice)) {
        EXPECT_EQ(b.doc.choice(*choice), 1) << choice->key;
    }
    EXPECT_EQ(b.columns.rowCountText(), "2");
    EXPECT_EQ(b.columns.grid.cell(0, 2), "2") << "rows numbered";
    for (int r = 1; r <= 2; ++r) {
        for (int c = 1; c < ColumnTable::kColumns; ++c) {
            EXPECT_EQ(b.columns.grid.cell(c, r), W("č") + std::to_string(r * 10 + c));
        }
    }
    EXPECT_EQ(b.columns.grid.cell(3, 3), "") << "hidden rows are not stored";
    // The loader ends each line it reads with CR LF, so a text saved without a final line break
    // comes back with one.
    EXPECT_EQ(b.settings.previewBefore, "a\r\n\r\nb  \r\n");
    EXPECT_EQ(b.settings.previewAfter, "x\r\n");
    EXPECT_NE(bytes.find("\r\n3\r\na*\r\n*\r\nb  *\r\n1\r\nx*\r\n"), std::string::npos);

    // From then on a save and a load change nothing.
    const std::string canonical = Save(b);
    Params c;
    ASSERT_EQ(Load(c), LoadOutcome::Loaded);
    EXPECT_EQ(Save(c), canonical);
}

TEST_F(ParamFileTest, VersionMismatchAppliesNothing) {
    const std::string line = ParamVersionLine(kVersionText);
    // The first line has to match exactly: a blank more at either end, another letter case,
    // another version and an empty line are each refused.
    for (const std::string& first :
         {line + " ", "v" + line.substr(1), std::string("Verze 0.9"), std::string(), " " + line}) {
        Strings lines = DefaultFileLines();
        lines[0] = first;
        lines[5] = "9";
        lines[1] = "1";
        WriteBytes(path, CrLfLines(lines));
        Params p;
        SetBounds(p.doc, 5, 5, 5, 5);
        EXPECT_EQ(Load(p), LoadOutcome::VersionMismatch) << '"' << first << '"';
        EXPECT_EQ(p.cells.countText(CountField::Rows), "1");
        EXPECT_EQ(p.doc.bounds().top, 5);
    }
    WriteBytes(path, "");
    Params p;
    EXPECT_EQ(Load(p), LoadOutcome::VersionMismatch);
    EXPECT_EQ(std::string(kMsgParamVersionMismatch),
              W("Verze tohoto datového souboru neodpovídá verzi programu. Soubor není načten."));
}

TEST_F(ParamFileTest, MissingFileChangesNothing) {
    Params p;
    p.settings.fillerText = "mine";
    EXPECT_EQ(Load(p), LoadOutcome::NoFile);
    EXPECT_EQ(p.settings.fillerText, "mine");
    // A folder in the file's place counts as no file here, unlike in the own settings file, where
    // it is reported as not regular.
    std::filesystem::create_directory(path);  // a folder is no parameter file
    EXPECT_EQ(Load(p), LoadOutcome::NoFile);
}

TEST_F(ParamFileTest, FileEndingEarlyReadsEmptyLines) {
    // Only two lines, so the top bound is read and each later line reads as empty: numbers become
    // 0, texts empty and flags off. This also overwrites values set before the load, such as
    // "old".
    WriteBytes(path, ParamVersionLine(kVersionText) + "\r\n85\r\n");
    Params p;
    SetBounds(p.doc, 1, 2, 3, 4);
    p.settings.previewBefore = "old";
    ASSERT_EQ(Load(p), LoadOutcome::Loaded);
    EXPECT_EQ(p.doc.bounds().top, 85);
    EXPECT_EQ(p.doc.bounds().left, 0);
    EXPECT_EQ(p.doc.bounds().width, 0);
    EXPECT_EQ(p.doc.bounds().height, 0);
    EXPECT_EQ(p.cells.countText(CountField::Rows), "0");
    EXPECT_EQ(p.cells.grid.rowCount(), 1);
    EXPECT_EQ(p.settings.style1CellLeft, "");
    EXPECT_EQ(p.settings.indentSpaces, "0");
    for (const SettingDescriptor* flag : FileSettings(SettingKind::Flag)) {
        EXPECT_FALSE(p.doc.flag(*flag)) << flag->key;
    }
    for (const SettingDescriptor* choice : FileSettings(SettingKind::Choice)) {
        // With neither of its two lines saying A a choice becomes 2, which stands for no button
        // chosen.
        EXPECT_EQ(p.doc.choice(*choice), 2) << choice->key << ": neither button";
    }
    EXPECT_EQ(p.columns.rowCountText(), "");
    // An empty count gives a data row beside row 0, while the row count "0" of the cell table
    // above leaves only row 0.
    EXPECT_EQ(p.columns.grid.rowCount(), 2) << "an empty count is one row";
    EXPECT_EQ(p.settings.previewBefore, "");
}

// A file that ends before its last line is reported with the line it ends
// after; the missing lines still read as empty.
TEST_F(ParamFileTest, FileEndingEarlyIsReported) {
    const Strings whole = DefaultFileLines();
    Strings withMemo = whole;
    withMemo[79] = "2";  // memoTestPred announces two lines, one is there
    withMemo.insert(withMemo.begin() + 80, "only*");
    withMemo.pop_back();  // and memoTestZa's count is missing
    struct Case {
        const char* name;
        Strings lines;
        // 0 means the file was whole, otherwise the number of the last line it had.
        int endedAfter;
    };
    const Case cases[] = {
        {"whole", whole, 0},
        {"head -10", Strings(whole.begin(), whole.begin() + 10), 10},
        {"up to line 71", Strings(whole.begin(), whole.begin() + 71), 71},
        {"test text cut", withMemo, 81},
        {"last line without CR LF", whole, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = CrLfLines(c.lines);
        if (std::string_view(c.name).starts_with("last")) {
            // Takes off the final CR LF only. The last line is still there, so the file counts as
            // whole.
            bytes.resize(bytes.size() - 2);
        }
        WriteBytes(path, bytes);
        Params p;
        LoadReport report;
        // A value the loader does not report, so the expected 0 proves that it was written.
        report.endedAfterLine = -1;
        ASSERT_EQ(LoadParams(path, p.doc, kVersionText, &report), LoadOutcome::Loaded);
        EXPECT_EQ(report.endedAfterLine, c.endedAfter);
    }
}

// The copy replaces an older backup and leaves the file itself in place; without a file to copy
// the call reports failure.
TEST_F(ParamFileTest, BackUpKeepsTheFileBesideIt) {
    WriteBytes(path, "damaged\r\n");
    WriteBytes(path + ".bak", "an older backup");
    ASSERT_TRUE(BackUpParamFile(path));
    EXPECT_EQ(ReadBytes(path + ".bak"), "damaged\r\n");
    EXPECT_EQ(ReadBytes(path), "damaged\r\n");
    EXPECT_FALSE(BackUpParamFile(dir.file("missing.dat")));
}

TEST_F(ParamFileTest, LineThatIsNoNumberStopsTheLoadThere) {
    struct Case {
        int line;  // from 1
        const char* text;
    };
    for (const Case& c :
         {Case{3, "x"}, Case{8, "1 "}, Case{46, "two"}, Case{80, "?"}, Case{81, "99999999999"}}) {
        Strings lines = DefaultFileLines();
        lines[1] = "11";
        lines[2] = "22";
        lines[5] = "4";
        lines[8] = "3";
        lines[12] = "class=new";
        // Written last, so that it replaces one of the good values when the case names such a
        // line.
        lines[static_cast<std::size_t>(c.line - 1)] = c.text;
        WriteBytes(path, CrLfLines(lines));
        Params p;
        try {
            Load(p);
            ADD_FAILURE() << "line " << c.line << " loaded";
        } catch (const ParamFileError& e) {
            EXPECT_EQ(e.line(), c.line);
            EXPECT_EQ(std::string(e.what()),
                      "'" + std::string(c.text) + W("' není platné celé číslo."));
        }
        EXPECT_EQ(p.doc.bounds().top, 11) << "line " << c.line;
        EXPECT_EQ(p.doc.bounds().left, c.line > 3 ? 22 : 0) << "line " << c.line;
        EXPECT_EQ(p.cells.countText(CountField::Rows), c.line > 6 ? "4" : "1") << "line " << c.line;
        EXPECT_EQ(p.cells.countText(CountField::GroupSize), c.line > 9 ? "3" : "1");
        EXPECT_EQ(p.settings.style1CellLeft, c.line > 13 ? "class=new" : "class=rs");
        // The file was closed: it can be replaced at once.
        EXPECT_TRUE(SaveParams(path, p.doc, kVersionText));
    }
}

TEST_F(ParamFileTest, CountsThatTheTablesRefuseStopTheLoad) {
    struct Case {
        int line;
        const char* text;
    };
    for (const Case& c : {Case{71, "x"}, Case{71, "100000"}, Case{6, "16777215"}}) {
        Strings lines = DefaultFileLines();
        lines[static_cast<std::size_t>(c.line - 1)] = c.text;
        WriteBytes(path, CrLfLines(lines));
        Params p;
        try {
            Load(p);
            ADD_FAILURE() << c.text << " loaded";
        } catch (const ParamFileError& e) {
            EXPECT_EQ(e.line(), c.line) << c.text;
        }
    }
}

// A fuzzer's input: a row count laced with NULs ("24", 120 NULs, "23", CR,
// "9979" read as 24239979) that the table refuses. The text stays in the
// count, so the saved file stops its load at the same line, and every line
// after it (the empty valign length of line 53 among them) comes back as
// the first save wrote it.
TEST_F(ParamFileTest, ARefusedCountStopsTheLoadOfTheSavedFileAgain) {
    const std::string input = std::string(kVersionText).insert(0, "Verze ") +
                              "\r\n85\r\n249\r\n13\r\n85\r\n24" + std::string(120, '\0') +
                              "23\r9979\r\n1\r\t1\x0F\xF6\xCE;\r\x0E\r\n\r\n\r\xFF\xFF\r";
    WriteBytes(path, input);
    // Reduces a load to the line it stopped at and the message, or 0 and an empty text when it did
    // not stop, so that two loads can be compared with one check.
    const auto loadStop = [&](Params& p) {
        try {
            Load(p);
        } catch (const ParamFileError& e) {
            return std::make_pair(e.line(), std::string(e.what()));
        }
        return std::make_pair(0, std::string());
    };
    Params first;
    EXPECT_EQ(loadStop(first), std::make_pair(6, std::string(kMsgTableTooLarge)));
    EXPECT_EQ(first.cells.countText(CountField::Rows), "24239979");
    EXPECT_EQ(first.doc.bounds().height, 85);
    const std::string saved = Save(first);
    Strings savedLines;
    for (std::size_t begin = 0, end = 0; (end = saved.find("\r\n", begin)) != std::string::npos;
         begin = end + 2) {
        savedLines.push_back(saved.substr(begin, end - begin));
    }
    ASSERT_GE(savedLines.size(), 53u);
    EXPECT_EQ(savedLines[5], "24239979");
    EXPECT_EQ(savedLines[52], "");  // never applied, so never made "0"

    Params second;
    EXPECT_EQ(loadStop(second), std::make_pair(6, std::string(kMsgTableTooLarge)));
    EXPECT_EQ(second.settings.valignMaxLength, "");
    // Saving what a stopped load left gives the same bytes again, so repeated starts do not change
    // the file step by step.
    EXPECT_EQ(Save(second), saved);
}

// Only a regular file of at most kMaxParamFileBytes is read; anything else
// changes nothing, and a save never replaces what is no regular file.
TEST_F(ParamFileTest, OnlyASmallRegularFileIsReadOrReplaced) {
    // How to put something at the path, and what the load must say about it.
    struct Case {
        const char* name;
        void (*make)(const std::string& path);
        LoadOutcome outcome;
    };
    const Case cases[] = {
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         LoadOutcome::NotRegular},
        {"a link to /dev/zero",
         [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); },
         LoadOutcome::NotRegular},
        {"a folder", [](const std::string& p) { std::filesystem::create_directory(p); },
         LoadOutcome::NoFile},
        {"a sparse 3 GB file",
         [](const std::string& p) {
             WriteBytes(p, CrLfLines(test::DefaultParamFileLines("1", "2", "3", "4")));
             // 3 << 30 is 3221225472, more than a signed 32-bit size can hold. The file is sparse:
             // it has that length without taking the space on disk.
             std::filesystem::resize_file(p, std::uintmax_t{3} << 30);
         },
         LoadOutcome::TooLarge},
        {"one byte past the limit",
         [](const std::string& p) {
             std::string bytes = CrLfLines(test::DefaultParamFileLines("1", "2", "3", "4"));
             // Filled up with line breaks behind a whole file, so the size alone decides. The case
             // below, one byte shorter, loads, and the extra empty lines do no harm.
             bytes.resize(static_cast<std::size_t>(kMaxParamFileBytes) + 1, '\n');
             WriteBytes(p, bytes);
         },
         LoadOutcome::TooLarge},
        {"at the limit",
         [](const std::string& p) {
             std::string bytes = CrLfLines(test::DefaultParamFileLines("1", "2", "3", "4"));
             bytes.resize(static_cast<std::size_t>(kMaxParamFileBytes), '\n');
             WriteBytes(p, bytes);
         },
         LoadOutcome::Loaded},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.file("p" + std::to_string(n++) + ".dat");
        c.make(file);
        Params p;
        EXPECT_EQ(LoadParams(file, p.doc, kVersionText), c.outcome);
        // The files carry 1 as the top bound, so 0 shows that a refused file changed nothing.
        EXPECT_EQ(p.doc.bounds().top, c.outcome == LoadOutcome::Loaded ? 1 : 0);
    }
    Params p;
    // The FIFO made by the first case, as the numbering starts at 0. The cases must keep that
    // order.
    const std::string fifo = dir.file("p0.dat");
    SystemError error;
    EXPECT_FALSE(SaveParams(fifo, p.doc, kVersionText, error));
    EXPECT_EQ(error.code, kErrNotRegularFile);
    struct stat st {};
    ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
    // The save must neither write into the FIFO nor put a regular file in its place.
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(ParamFileTest, ChecksAndRadioGroups) {
    Strings lines = DefaultFileLines();
    // Only the exact text A means on: a small a, and an A with a blank after it, both read as off.
    // The defaults are on, so the lines really change something.
    lines[35] = "a";   // chbTable
    lines[36] = "A ";  // chbVkladat
    lines[37] = "A";   // rbNbsp
    lines[38] = "A";   // rbJine: both "A", the later wins
    lines[43] = "N";   // rbTab
    lines[44] = "x";   // rbMezery: neither checked
    lines[62] = "N";   // rbKonTHV
    lines[63] = "A";   // rbKonTHM
    WriteBytes(path, CrLfLines(lines));
    Params p;
    // Set beforehand so that two off lines must clear an earlier choice; afterwards the unit is
    // neither Tab nor Spaces.
    p.settings.indentUnit = IndentUnit::Spaces;
    ASSERT_EQ(Load(p), LoadOutcome::Loaded);
    EXPECT_FALSE(p.settings.tableTag);
    EXPECT_FALSE(p.settings.fillEmptyCells);
    EXPECT_FALSE((p.settings.filler == Filler::Nbsp));
    EXPECT_TRUE((p.settings.filler == Filler::Text));
    EXPECT_FALSE((p.settings.indentUnit == IndentUnit::Tab));
    EXPECT_FALSE((p.settings.indentUnit == IndentUnit::Spaces));
    EXPECT_FALSE((p.settings.headerCaseDirection == CaseDirection::Upper));
    EXPECT_TRUE((p.settings.headerCaseDirection == CaseDirection::Lower));
    EXPECT_TRUE(p.settings.centreTable);
}

TEST_F(ParamFileTest, LfOnlyFileLoadsTheSame) {
    Strings lines = DefaultFileLines();
    lines[12] = "class=lf";
    lines[70] = "1";
    lines[71] = "Cena";
    lines[79] = "1";
    lines.insert(lines.begin() + 80, "t*");
    std::string lf;
    for (const std::string& l : lines) {
        lf += l + "\n";
    }
    WriteBytes(path, lf);
    Params a;
    ASSERT_EQ(Load(a), LoadOutcome::Loaded);
    WriteBytes(path, CrLfLines(lines));
    Params b;
    ASSERT_EQ(Load(b), LoadOutcome::Loaded);
    EXPECT_EQ(a.settings.style1CellLeft, "class=lf");
    EXPECT_EQ(a.columns.grid.cell(1, 1), "Cena");
    EXPECT_EQ(a.settings.previewBefore, "t\r\n");
    EXPECT_EQ(a.doc.bounds().width, 696);
    const std::string other = dir.file("other.dat");
    SaveParams(other, b.doc, kVersionText);
    SaveParams(path, a.doc, kVersionText);
    // Both documents are saved and the files compared, which covers the values not checked one by
    // one above.
    EXPECT_EQ(ReadBytes(path), ReadBytes(other));
}

TEST_F(ParamFileTest, ColumnCountsWithoutRows) {
    struct Case {
        const char* count;
        std::size_t lines;
        int tableRows;
    };
    // The file has 71 lines up to the row count and 2 for the counts of the test texts, and each
    // column row adds 8: 73, 81 for one row, 97 for three. An empty count writes no rows, though
    // the table shows one.
    for (const Case& c : {Case{"0", 73, 1}, Case{"", 73, 2}, Case{"-3", 73, 1}, Case{"1", 81, 2},
                          Case{"3", 97, 4}}) {
        Params a;
        a.columns.setRowCountText(c.count);
        a.settings.previewAfter = "last";
        const std::string bytes = Save(a);
        std::size_t lines = 0;
        for (std::size_t pos = 0; (pos = bytes.find("\r\n", pos)) != std::string::npos; pos += 2) {
            ++lines;
        }
        // One line more than in the table of cases, because the text "last" is saved as a line of
        // its own.
        EXPECT_EQ(lines, c.lines + 1) << "count \"" << c.count << '"';
        Params b;
        ASSERT_EQ(Load(b), LoadOutcome::Loaded);
        // The count comes back as it was typed, even empty or negative.
        EXPECT_EQ(b.columns.rowCountText(), c.count);
        EXPECT_EQ(b.columns.grid.rowCount(), c.tableRows);
        EXPECT_EQ(b.settings.previewAfter, "last\r\n") << "the loader read what the saver wrote";
    }
}

TEST_F(ParamFileTest, NegativeOrHugeTestTextCountsReadNoLines) {
    Strings lines = DefaultFileLines();
    // A count of -2 reads no lines, so the next line is already the count of the second test text.
    // If lines were skipped for it, "z" would not arrive there.
    lines[79] = "-2";
    lines[80] = "1";
    lines.push_back("z*");
    WriteBytes(path, CrLfLines(lines));
    Params p;
    p.settings.previewBefore = "old";
    ASSERT_EQ(Load(p), LoadOutcome::Loaded);
    EXPECT_EQ(p.settings.previewBefore, "");
    EXPECT_EQ(p.settings.previewAfter, "z\r\n");
}

// ---------------------------------------------------------------- saving safely

TEST_F(ParamFileTest, SaveIntoAMissingFolderCreatesNothing) {
    Params p;
    const std::string missing = dir.file("no/such/folder/p.dat");
    EXPECT_FALSE(SaveParams(missing, p.doc, kVersionText));
    // Checks the topmost folder, so a save that made only part of the path would be noticed.
    EXPECT_FALSE(std::filesystem::exists(dir.file("no")));
}

TEST_F(ParamFileTest, ReadOnlyFileIsLeftAlone) {
    WriteBytes(path, "keep me");
    ::chmod(path.c_str(), 0444);
    Params p;
    // Replacing a file by a rename needs write permission on its folder, not on the file, so a
    // saver that works by renaming has to look at the file's own mode.
    EXPECT_FALSE(SaveParams(path, p.doc, kVersionText));
    EXPECT_EQ(ReadBytes(path), "keep me");
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) {
        ++entries;
    }
    EXPECT_EQ(entries, 1u) << "no temporary file is left behind";
}

TEST_F(ParamFileTest, FailedWriteKeepsTheOldFileWhole) {
    Params old;
    old.settings.fillerText = "old";
    const std::string before = Save(old);

    // A file size limit makes the writes fail for every user, root included.
    std::signal(SIGXFSZ, SIG_IGN);
    // Kept to be put back. With SIGXFSZ ignored, a write past the limit fails with an error; by
    // default the signal would end the process.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Only the soft limit is lowered, so a process without privileges can raise it again.
    small.rlim_cur = 512;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    Params p;
    p.settings.previewBefore = std::string(4000, 'x');
    // The result is kept and checked after the limit is lifted, because the limit holds for the
    // whole process, including any report the test framework writes.
    const bool saved_ok = SaveParams(path, p.doc, kVersionText);
    ::setrlimit(RLIMIT_FSIZE, &saved);

    EXPECT_FALSE(saved_ok);
    EXPECT_EQ(ReadBytes(path), before);
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) {
        ++entries;
    }
    EXPECT_EQ(entries, 1u) << "the new file was removed";
}

// On a small file system that fills up during the save, the old file stays
// whole and no scratch file is left.
TEST_F(ParamFileTest, FullFileSystemKeepsTheOldFile) {
    const std::string mount = dir.file("small");
    ::mkdir(mount.c_str(), 0700);
    // The test for root comes first, so other users do not try to mount at all.
    if (::geteuid() != 0 || ::mount("tmpfs", mount.c_str(), "tmpfs", 0, "size=16k") != 0) {
        GTEST_SKIP() << "a small file system needs root to mount a tmpfs";
    }
    // Unmounts at the end of the test, also when an ASSERT leaves it early. The fixture's folder
    // is removed only after that, when nothing is mounted in it any more.
    struct Unmount {
        std::string path;
        ~Unmount() { ::umount(path.c_str()); }
    } unmount{mount};
    const std::string small = mount + "/data_kalupa.dat";
    Params old;
    ASSERT_TRUE(SaveParams(small, old.doc, kVersionText));
    const std::string before = ReadBytes(small);
    Params p;
    // 64000 bytes do not fit into 16 KB, so the save runs out of space while writing, with the old
    // file already taking part of it.
    p.settings.previewBefore = std::string(64'000, 'x');
    EXPECT_FALSE(SaveParams(small, p.doc, kVersionText));
    EXPECT_EQ(ReadBytes(small), before);
    // The difference between the first and the end iterator is the number of entries: the settings
    // file alone.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(mount),
                            std::filesystem::directory_iterator()),
              1)
        << "no scratch file left";
}

TEST_F(ParamFileTest, SaveKeepsTheFilePermissions) {
    Params p;
    Save(p);
    ::chmod(path.c_str(), 0640);
    // The second save replaces an existing file, so the mode has to be carried over from it. The
    // mask below leaves out the bits of the file type.
    Save(p);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(ParamFileTest, SaveThroughALinkKeepsTheLink) {
    std::filesystem::create_directory(dir.file("real"));
    const std::string target = dir.file("real/p.dat");
    WriteBytes(target, "old");
    std::filesystem::create_symlink(target, path);
    Params p;
    const std::string saved = Save(p);
    // The save has to follow the link and replace its target; replacing the path itself would
    // leave the old file behind and a regular file where the link was.
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_EQ(ReadBytes(target), saved);
    EXPECT_NE(saved, "old");
}

// The program's own settings file: values with any bytes come back as they
// were set, lines it cannot read leave their keys at the defaults, and keys it
// does not know survive a save.
TEST(OwnSettingsFile, ValuesRoundTripAndDamageGivesDefaults) {
    TempDir dir;
    // The name given is replaced by the fixed name in the same folder, so both settings files lie
    // side by side.
    const std::string path = OwnSettings::PathBeside(dir.file("data_kalupa.dat"));
    EXPECT_EQ(path, dir.file("kalupa_nastaveni.ini"));

    OwnSettings missing;
    EXPECT_EQ(missing.Load(path), OwnSettings::LoadResult::Missing);
    EXPECT_EQ(missing.text("caption", "x"), "x");
    EXPECT_TRUE(missing.flag("escape", true));

    OwnSettings saved;
    // Holds what a file of lines could confuse: a line break, a tab, a backslash followed by the
    // letter n, a CR, bytes that are no text, and an equals sign. The backslash and n must not
    // come back as a line break.
    const std::string awkward = W("řádek 1\nřádek 2\t\\n\r") + "\x81\xFF=";
    saved.setText("caption", awkward);
    saved.setFlag("escape", true);
    SystemError error;
    ASSERT_TRUE(saved.Save(path, error)) << error.reason();
    OwnSettings loaded;
    ASSERT_EQ(loaded.Load(path), OwnSettings::LoadResult::Loaded);
    EXPECT_EQ(loaded.text("caption"), awkward);
    EXPECT_TRUE(loaded.flag("escape", false));

    // A line without an equals sign and one with an empty key are skipped, and "maybe" is no flag
    // value, so the default given is used. The key "future" is unknown, and its backslash before a
    // blank begins no escape, so both stay through the save.
    WriteBytes(path, "no equals sign\r\n=empty key\nescape=maybe\nfuture=kept \\ value\n\xFF");
    OwnSettings damaged;
    ASSERT_EQ(damaged.Load(path), OwnSettings::LoadResult::Loaded);
    EXPECT_FALSE(damaged.flag("escape", false));
    EXPECT_EQ(damaged.text("caption", "default"), "default");
    ASSERT_TRUE(damaged.Save(path, error)) << error.reason();
    OwnSettings again;
    ASSERT_EQ(again.Load(path), OwnSettings::LoadResult::Loaded);
    EXPECT_EQ(again.text("future"), "kept \\ value");
}

// A settings file that is no small regular file is not read, and reading it
// never blocks nor fills the memory: a link to an endless device, a FIFO
// without a writer, a huge sparse file, a folder, a path through a file.
TEST(OwnSettingsFile, OnlyASmallRegularFileIsRead) {
    TempDir dir;
    struct Case {
        const char* name;
        void (*make)(const std::string& path);
        OwnSettings::LoadResult result;
    };
    const Case cases[] = {
        {"a link to /dev/zero",
         [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); },
         OwnSettings::LoadResult::NotRegular},
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         OwnSettings::LoadResult::NotRegular},
        {"a folder", [](const std::string& p) { std::filesystem::create_directory(p); },
         OwnSettings::LoadResult::NotRegular},
        {"a sparse 50 GB file",
         [](const std::string& p) {
             WriteBytes(p, "caption=x\n");
             std::filesystem::resize_file(p, std::uintmax_t{50} << 30);
         },
         OwnSettings::LoadResult::TooLarge},
        {"one byte past the limit",
         [](const std::string& p) {
             // The size is judged, not the content: these bytes hold no line that could be used.
             WriteBytes(p, std::string(OwnSettings::kMaxFileBytes + 1, '#'));
         },
         OwnSettings::LoadResult::TooLarge},
        {"at the limit",
         [](const std::string& p) {
             // "caption=x" and its line break take 10 bytes, so the file is exactly as long as the
             // limit allows, and a value is loaded.
             WriteBytes(p, "caption=x\n" + std::string(OwnSettings::kMaxFileBytes - 10, '#'));
         },
         OwnSettings::LoadResult::Loaded},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("s" + std::to_string(n++) + ".ini");
        c.make(path);
        OwnSettings own;
        // Set before the load to show that the object is emptied by a load that fails, so that
        // nothing of an earlier file is taken for the new one's.
        own.setText("old", "gone");
        EXPECT_EQ(own.Load(path), c.result);
        EXPECT_EQ(own.empty(), c.result != OwnSettings::LoadResult::Loaded);
    }
    // Two links that point at each other can never be resolved; the system gives up with ELOOP,
    // which is reported as unreadable and not as missing.
    std::filesystem::create_symlink(dir.file("loop-b"), dir.file("loop-a"));
    std::filesystem::create_symlink(dir.file("loop-a"), dir.file("loop-b"));
    SystemError error;
    OwnSettings looped;
    EXPECT_EQ(looped.Load(dir.file("loop-a"), error), OwnSettings::LoadResult::Unreadable);
    EXPECT_EQ(error.code, ELOOP);
    WriteBytes(dir.file("file"), "");
    // A regular file stands where a folder should be, so nothing can exist at that path and it
    // counts as missing.
    EXPECT_EQ(looped.Load(dir.file("file") + "/s.ini"), OwnSettings::LoadResult::Missing);
}

// The pair of settings files is saved under one lock of their folder: a
// second holder waits until the first lets go.
TEST(SettingsLock, OneHolderAtATime) {
    TempDir dir;
    const std::string path = dir.file("data_kalupa.dat");
    // An optional, so that the lock can be given up in the middle of the test.
    std::optional<SettingsLock> first(std::in_place, path);
    ASSERT_TRUE(first->held());
    // Written by one thread and read by the other, so it has to be atomic.
    std::atomic<bool> second{false};
    std::thread waiting([&] {
        const SettingsLock lock(path);
        second = lock.held();
    });
    // The second holder is still waiting while the first holds the lock.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(second);
    // The lock goes before the join; the other way round, this thread would wait for one that
    // waits for it, until that one's patience ran out.
    first.reset();
    waiting.join();
    EXPECT_TRUE(second);
    // The lock needs a file in the folder, so without the folder it is not held, and the
    // constructor says so through held() without throwing.
    EXPECT_FALSE(SettingsLock(dir.file("no/such/folder/p.dat")).held());
}

// The lock that is not held says why, in one line naming it, and the wait
// for another holder ends after the patience.
TEST(SettingsLock, AMissedLockSaysWhy) {
    // What stands where the lock file should be, and the reason, error code and words expected for
    // it. A code of 0 means that no system call failed.
    struct Case {
        const char* name;
        void (*make)(const std::string& lockPath);
        SettingsLock::Missed missed;
        int code;
        const char* why;
    };
    const Case cases[] = {
        {"a folder", [](const std::string& p) { std::filesystem::create_directory(p); },
         SettingsLock::Missed::Unavailable, EISDIR, "nelze otevřít: je to adresář"},
        {"a dangling link",
         [](const std::string& p) { std::filesystem::create_symlink(p + "-gone", p); },
         SettingsLock::Missed::Unavailable, ELOOP, "je to symbolický odkaz"},
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         SettingsLock::Missed::NotRegular, 0, "není to obyčejný soubor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string lockPath = dir.file(SettingsLock::kFileName);
        c.make(lockPath);
        // Takes the path of the settings file; the lock file has its own name beside it.
        const SettingsLock lock(dir.file("data_kalupa.dat"));
        EXPECT_FALSE(lock.held());
        EXPECT_EQ(lock.missed(), c.missed);
        EXPECT_EQ(lock.errorCode(), c.code);
        EXPECT_EQ(LockMissedLine(lock),
                  "zámek nastavení " + lockPath + " " + c.why + ", nastavení se ukládá bez něj");
    }
    TempDir dir;
    const std::string path = dir.file("data_kalupa.dat");
    const SettingsLock first(path);
    ASSERT_TRUE(first.held());
    EXPECT_EQ(LockMissedLine(first), "");
    // Both locks belong to this one process, and the second is still kept out. A lock by fcntl
    // record locks would not do that, as they never conflict within a process.
    const SettingsLock second(path, std::chrono::milliseconds(50));
    EXPECT_FALSE(second.held());
    EXPECT_EQ(second.missed(), SettingsLock::Missed::Busy);
    EXPECT_EQ(LockMissedLine(second), "zámek nastavení " + dir.file(SettingsLock::kFileName) +
                                          " drží ho jiný proces déle než 5 s, nastavení se "
                                          "ukládá bez něj");
}

// The settings of the own settings file: their defaults without a line for
// them, the cell break "<br>" unless a line gives another (an empty one too);
// only what changed since the file was read is written back, so a value the
// file held as it was stays as it was.
TEST(RecentFilesList, NewestFirstEachOnceAtMostEight) {
    // After ten additions the list holds 10 down to 3, as 1 and 2 have dropped out. Adding 7 again
    // moves it to the front without a second entry, so the length stays 8 and 3 is not pushed out.
    RecentFiles recent;
    for (int i = 1; i <= 10; ++i) {
        recent.add("/d/" + std::to_string(i) + ".txt");
    }
    recent.add("/d/7.txt");  // met before: moves up
    EXPECT_EQ(recent.paths(),
              (std::vector<std::string>{"/d/7.txt", "/d/10.txt", "/d/9.txt", "/d/8.txt", "/d/6.txt",
                                        "/d/5.txt", "/d/4.txt", "/d/3.txt"}));
    recent.remove("/d/10.txt");
    // Removing a path that is not in the list changes nothing, so seven are left and 9 follows 7.
    recent.remove("/d/none.txt");
    EXPECT_EQ(recent.paths().size(), 7u);
    EXPECT_EQ(recent.paths()[1], "/d/9.txt");
}

TEST(RecentFilesList, KeptInTheOwnSettingsFile) {
    // A path with the bytes the file escapes, and one that is no UTF-8.
    const std::vector<std::string> paths = {"/a\\b\tc/x.csv",
                                            "/home/\xE8"
                                            "e\n/t.htm",
                                            "/c.txt"};
    RecentFiles recent;
    // Added from the last to the first, because add puts its path in front; the list then has the
    // order of paths.
    for (auto it = paths.rbegin(); it != paths.rend(); ++it) {
        recent.add(*it);
    }
    OwnSettings file;
    // Without the erasing, a list that has become shorter would bring back old entries at the next
    // load. Keys of other settings stay.
    file.setText("recentFile5", "/stale.txt");  // beyond the three kept: erased
    file.setText("other", "stays");
    recent.store(file);
    OwnSettings read;
    read.Parse(file.Serialize());
    EXPECT_EQ(read.text("recentFile5"), "");
    EXPECT_EQ(read.text("other"), "stays");
    RecentFiles again;
    // A load replaces the list and does not add to it, so this path must be gone.
    again.add("/forgotten.txt");
    again.load(read);
    EXPECT_EQ(again.paths(), paths);

    // Gaps and repeats in a file edited by hand are skipped.
    OwnSettings edited;
    // Number 2 is missing and 4 repeats 1. The gap does not end the reading, and the first place
    // of a path counts.
    edited.setText("recentFile1", "/a");
    edited.setText("recentFile3", "/b");
    edited.setText("recentFile4", "/a");
    again.load(edited);
    EXPECT_EQ(again.paths(), (std::vector<std::string>{"/a", "/b"}));
}

TEST(OwnSettingsOfTheDocument, DefaultsRoundTripAndOneLineTexts) {
    OwnSettings own;
    Document none;
    ApplyOwnSettings(own, none);
    EXPECT_FALSE(none.settings().spreadsheetCells);
    EXPECT_EQ(none.settings().cellBreak, "<br>");
    EXPECT_FALSE(none.settings().escapeMarkup);
    EXPECT_EQ(none.settings().caption, "");
    EXPECT_EQ(none.settings().fileEncoding, TextEncoding::Windows1250);
    StoreOwnSettings(none, own);
    // Values equal to the defaults are not written while the file has no line for them.
    EXPECT_TRUE(own.empty()) << "nothing set, nothing to keep";

    Document set;
    set.setFlag(Setting(SettingKey::spreadsheetCells), true);
    // An empty cell break differs from the default "<br>", so it needs a line of its own. Left
    // out, it would come back as "<br>".
    set.setText(Setting(SettingKey::cellBreak), "");
    set.setFlag(Setting(SettingKey::escapeMarkup), true);
    set.setText(Setting(SettingKey::caption), W("Ceník = léto"));
    set.setChoice(Setting(SettingKey::fileEncoding), 1);
    StoreOwnSettings(set, own);
    OwnSettings parsed;
    parsed.Parse(own.Serialize());
    EXPECT_EQ(parsed.text("fileEncoding"), "utf-8");
    Document back;
    ApplyOwnSettings(parsed, back);
    EXPECT_TRUE(back.settings().spreadsheetCells);
    EXPECT_EQ(back.settings().cellBreak, "");
    EXPECT_TRUE(back.settings().escapeMarkup);
    EXPECT_EQ(back.settings().caption, W("Ceník = léto"));
    EXPECT_EQ(back.settings().fileEncoding, TextEncoding::Utf8);

    // The doubled backslashes put the escapes \n and \r into the file's text. Both settings hold
    // one line only, so each break character becomes a blank: "a b", and "x  y" with two blanks
    // for CR and LF.
    parsed.Parse(
        "spreadsheetCells=yes\ncellBreak=a\\nb\ncaption=x\\r\\ny\nescapeMarkup=1\n"
        "fileEncoding=UTF-8\n");
    Document damaged;
    ApplyOwnSettings(parsed, damaged);
    EXPECT_FALSE(damaged.settings().spreadsheetCells);
    EXPECT_EQ(damaged.settings().cellBreak, "a b");
    EXPECT_EQ(damaged.settings().caption, "x  y");
    EXPECT_TRUE(damaged.settings().escapeMarkup);
    // The name of the encoding is read without regard to letter case; a save writes it as utf-8.
    EXPECT_EQ(damaged.settings().fileEncoding, TextEncoding::Utf8);
    // The document holds false and "a b", but these are what the file's own values were read as,
    // so nothing counts as changed and the file keeps "yes" and the line break.
    StoreOwnSettings(damaged, parsed);
    EXPECT_EQ(parsed.text("spreadsheetCells"), "yes") << "read, not changed: kept as it was";
    EXPECT_EQ(parsed.text("cellBreak"), "a\nb");
    // One real change is written and the others still keep the text of the file.
    damaged.setText(Setting(SettingKey::caption), "z");
    StoreOwnSettings(damaged, parsed);
    EXPECT_EQ(parsed.text("caption"), "z");
    EXPECT_EQ(parsed.text("cellBreak"), "a\nb");
}

// "Formát čísel" was a flag and is a choice: the value an earlier release
// kept under its key reads as the option it meant, a damaged one as the
// default, and the choice is written back in the flag's own words.
TEST(OwnSettingsOfTheDocument, NumberFormatReadsTheFlagItWas) {
    // Only 1 chooses the English format; 0, a missing line, a word and a number out of range each
    // give option 0.
    const std::pair<const char*, int> stored[] = {
        {"englishNumbers=1\n", 1},   {"englishNumbers=0\n", 0}, {"", 0},
        {"englishNumbers=yes\n", 0}, {"englishNumbers=2\n", 0},
    };
    for (const auto& [file, choice] : stored) {
        SCOPED_TRACE(file);
        OwnSettings own;
        own.Parse(file);
        Document document;
        // Taken before the settings are applied, so the comparison also shows that reading alone
        // writes nothing into them.
        const std::string before = own.Serialize();
        ApplyOwnSettings(own, document);
        EXPECT_EQ(document.choice(Setting(SettingKey::englishNumbers)), choice);
        EXPECT_EQ(document.settings().englishNumbers, choice == 1);
        StoreOwnSettings(document, own);
        EXPECT_EQ(own.Serialize(), before) << "read, not changed: kept as it was";
    }
    // Starts from a stored 1: choosing 1 again changes nothing, and choosing 0 has to write "0"
    // over it, though 0 is the default.
    for (const int choice : {1, 0}) {
        OwnSettings own;
        own.Parse("englishNumbers=1\n");
        Document document;
        ApplyOwnSettings(own, document);
        document.setChoice(Setting(SettingKey::englishNumbers), choice);
        StoreOwnSettings(document, own);
        EXPECT_EQ(own.text("englishNumbers"), choice == 1 ? "1" : "0");
    }
}

// The columns' alignment kept in the own settings file: given to the next
// conversion with as many columns while the option is on, and forgotten,
// its key gone, once it is off.
struct KeptAlignmentCase {
    const char* name;
    const char* file;   // the own settings file's content
    const char* input;  // the table converted
    const char* alignment;
    const char* kept;  // the key's value after a store; nullptr: no key
};

class KeptAlignmentCases : public ::testing::TestWithParam<KeptAlignmentCase> {};

TEST_P(KeptAlignmentCases, AppliedToTheSameColumnCount) {
    const KeptAlignmentCase& c = GetParam();
    OwnSettings own;
    own.Parse(c.file);
    Document document;
    ApplyOwnSettings(own, document);
    // The settings must be applied before the conversion, which is where the kept codes are given
    // to the columns.
    document.convertText(c.input);
    EXPECT_EQ(document.cells().columnAlignment, c.alignment);
    StoreOwnSettings(document, own);
    OwnSettings stored;
    stored.Parse(own.Serialize());
    // "none" as the default tells a missing key from one with an empty value.
    EXPECT_EQ(stored.text(kColumnAlignmentKey, "none"), c.kept ? c.kept : "none");
}

INSTANTIATE_TEST_SUITE_P(
    Files, KeptAlignmentCases,
    ::testing::Values(
        KeptAlignmentCase{"On", "rememberAlignment=1\ncolumnAlignment=LPS\n", "a\tb\tc", "LPS",
                          "LPS"},
        KeptAlignmentCase{"OtherCount", "rememberAlignment=1\ncolumnAlignment=LPS\n", "a\tb", "LL",
                          "LPS"},
        // Off: not used, and left as the file holds them.
        KeptAlignmentCase{"Off", "rememberAlignment=0\ncolumnAlignment=LPS\n", "a\tb\tc", "LLL",
                          "LPS"},
        KeptAlignmentCase{"OffByDefault", "columnAlignment=PPP\n", "a\tb\tc", "LLL", "PPP"},
        KeptAlignmentCase{"NoCodes", "rememberAlignment=1\n", "a\tb", "LL", nullptr},
        // A number column's "Č" is its Windows-1250 byte; its
        // UTF-8 form is no code.
        KeptAlignmentCase{"NumberColumn", "rememberAlignment=1\ncolumnAlignment=L\xC8P\n",
                          "a\tb\tc", "L\xC8P", "L\xC8P"},
        KeptAlignmentCase{"NumberColumnInUtf8", "rememberAlignment=1\ncolumnAlignment=L\xC4\x8CP\n",
                          "a\tb\tc", "LLL", "L\xC4\x8CP"},
        // Not used, and kept as the file held it, as other values are.
        KeptAlignmentCase{"NotCodes", "rememberAlignment=1\ncolumnAlignment=LxP\n", "a\tb\tc",
                          "LLL", "LxP"}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// Turning the option off forgets the codes, so that turning it on later
// starts afresh.
TEST(KeptAlignment, TurningTheOptionOffForgetsTheCodes) {
    OwnSettings own;
    own.Parse("rememberAlignment=1\ncolumnAlignment=LPS\n");
    Document document;
    ApplyOwnSettings(own, document);
    // The option was on when the file was read, and it is this change that drops the key. A file
    // that already had it off keeps its codes, as the Off case shows.
    document.setFlag(Setting(SettingKey::rememberAlignment), false);
    StoreOwnSettings(document, own);
    EXPECT_EQ(own.text(kColumnAlignmentKey, "none"), "none");
}

// The user's choice is what is kept; a later conversion with as many columns
// takes it, one with another count keeps its own codes.
TEST(KeptAlignment, TheUsersChoiceIsKept) {
    Document document;
    document.setFlag(Setting(SettingKey::rememberAlignment), true);
    document.convertText("a\tb");
    // Column 2 of the grid is the second character of the alignment string, so choosing Right
    // there turns LL into LP.
    document.selectCell(2, 1);
    document.chooseAlignment(Align::Right);
    EXPECT_EQ(document.rememberedAlignment(), "LP");
    document.convertText("x\ty\tz");
    // Three columns do not match the two that were kept. The first two still have their codes and
    // the new third starts as L, and what is remembered stays LP for the next table of two.
    EXPECT_EQ(document.cells().columnAlignment, "LPL") << "the count's own codes";
    document.convertText("c\td");
    EXPECT_EQ(document.cells().columnAlignment, "LP");
    // Row 0 shows the alignment as an arrow, so it has to be redrawn when a conversion takes over
    // kept codes.
    EXPECT_EQ(document.cellText(2, 0), "-->") << "the arrow shows it";
    OwnSettings own;
    StoreOwnSettings(document, own);
    EXPECT_EQ(own.text(kColumnAlignmentKey), "LP");
}

// A number column's code goes through the own settings file and back.
TEST(KeptAlignment, NumberCodeRoundTrips) {
    Document document;
    document.setFlag(Setting(SettingKey::rememberAlignment), true);
    document.convertText("a\tb");
    document.selectCell(1, 1);
    document.chooseAlignment(Align::Number);
    OwnSettings own;
    StoreOwnSettings(document, own);
    OwnSettings read;
    // Goes through the file's text and not just the object, since the code is a byte outside ASCII
    // that writing and parsing must leave alone.
    read.Parse(own.Serialize());
    Document again;
    ApplyOwnSettings(read, again);
    again.convertText("x\ty");
    EXPECT_EQ(again.cells().columnAlignment, "\xC8L");
    EXPECT_EQ(again.alignment(1), Align::Number);
    // A number column has the arrow of the right alignment, and its code after the arrow tells the
    // two apart.
    EXPECT_EQ(again.cellText(1, 0), "-->\xC8") << "the arrow says it";
}

}  // namespace
}  // namespace kalupa
