// kalupa-convert's options as a table author uses them: a flag for every
// setting, GNU conventions, many files in one run, and the documents and
// completions made from the settings table.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/convert_options.h"
#include "cli/option_docs.h"
#include "converter_run.h"
#include "document/settings_table.h"
#include "test_support.h"

namespace kalupa {
namespace {

using test::Convert;
using test::CrLfLines;
using test::Outcome;
using test::ReadBytes;
using test::Strings;
using test::TempDir;
using test::W;
using test::WriteBytes;

// A table with a head, both row styles, a last row of its own style, an
// empty cell, a merged one, letters of both cases and short and long cells,
// in columns of each alignment (kAlign): every setting below shows in its
// markup.
const std::string kTable =
    W("Zboží\tCena\tKs\r\nčaj zelený\t12\tab\r\nKáva\t~\t\r\n"
      "mléko\tdlouhá buňka textu\t3\r\nSůl\t5\tx\r\nCukr\t7\tyz\r\n");
const std::string kAlign = "LSP";

// The parameter file lines with every field at its default, and the lines
// that turn on what the settings below need to show.
Strings BaseParamLines() {
    Strings lines = test::DefaultParamFileLines("0", "0", "0", "0");
    lines[33] = "A";  // indent
    lines[42] = "A";  // valignTop
    lines[48] = "A";  // lastRowStyle
    lines[37] = "N";  // the filler: fillerText
    lines[38] = "A";
    lines[43] = "N";  // indent by spaces
    lines[44] = "A";
    lines[51] = "A";  // valign on cells shorter than
    lines[52] = "5";
    for (const int line : {59, 60, 61, 62}) {  // the letter case of each row kind
        lines[static_cast<std::size_t>(line - 1)] = "A";
    }
    return lines;
}

// A value of `setting` other than its base one, as the parameter file writes
// it on its line(s) and as the option takes it.
struct Changed {
    Strings args;
    std::vector<std::pair<int, std::string>> lines;
};

Changed ChangeOf(const SettingDescriptor& s, const Strings& base) {
    const std::string option = "--" + std::string(s.option);
    const std::string& now = base[static_cast<std::size_t>(s.paramLine - 1)];
    switch (s.kind) {
        case SettingKind::Flag: {
            const bool on = now != "A";
            if (!s.optionValues.empty()) {
                const std::string_view values = s.optionValues;
                const std::size_t bar = values.find('|');
                return {{option, std::string(on ? values.substr(bar + 1) : values.substr(0, bar))},
                        {{s.paramLine, on ? "A" : "N"}}};
            }
            return {{on ? option : "--no-" + std::string(s.option)},
                    {{s.paramLine, on ? "A" : "N"}}};
        }
        case SettingKind::Choice: {
            const bool second = now == "A";  // the first button is on
            const std::string_view values = s.optionValues;
            const std::size_t bar = values.find('|');
            return {{option, std::string(second ? values.substr(bar + 1) : values.substr(0, bar))},
                    {{s.paramLine, second ? "N" : "A"}, {s.paramLine + 1, second ? "A" : "N"}}};
        }
        case SettingKind::Number: {
            const std::string other = now == "2" ? "3" : "2";
            return {{option, other}, {{s.paramLine, other}}};
        }
        case SettingKind::Text:
        case SettingKind::Memo:
            break;
    }
    return {{option, "x=\"1\""}, {{s.paramLine, "x=\"1\""}}};
}

// Every setting of the parameter file that has an option: the option gives
// the bytes the parameter file with that value gives, and changes the markup,
// so the option reaches the setting it names and wins over the file.
TEST(ConvertFlags, EachParameterLineHasAnOptionThatWinsOverTheFile) {
    TempDir dir;
    const Strings base = BaseParamLines();
    WriteBytes(dir.file("base.dat"), CrLfLines(base));
    const std::string baseMarkup =
        Convert({"--align", kAlign, "--params", dir.file("base.dat")}, kTable).out;
    int checked = 0;
    for (const SettingDescriptor& s : SettingsTable()) {
        if (s.option.empty() || s.paramLine <= 0) {
            continue;
        }
        SCOPED_TRACE(std::string(s.key));
        const Changed change = ChangeOf(s, base);
        Strings lines = base;
        for (const auto& [line, text] : change.lines) {
            lines[static_cast<std::size_t>(line - 1)] = text;
        }
        WriteBytes(dir.file("changed.dat"), CrLfLines(lines));
        const Outcome byFile =
            Convert({"--align", kAlign, "--params", dir.file("changed.dat")}, kTable);
        Strings args = {"--align", kAlign, "--params", dir.file("base.dat")};
        args.insert(args.end(), change.args.begin(), change.args.end());
        const Outcome byOption = Convert(args, kTable);
        ASSERT_EQ(byOption.status, 0) << byOption.err;
        EXPECT_TRUE(byOption.out == byFile.out) << "the option gives the file's markup";
        EXPECT_TRUE(byOption.out != baseMarkup) << "the option shows in the markup";
        // And "--opt=value" is "--opt value".
        if (change.args.size() == 2) {
            Strings joined = {"--align", kAlign, "--params", dir.file("base.dat"),
                              change.args[0] + "=" + change.args[1]};
            EXPECT_TRUE(Convert(joined, kTable).out == byOption.out) << "--opt=value";
        }
        ++checked;
    }
    EXPECT_GT(checked, 40);
}

// What each family of flags writes, and the wrong values each refuses with
// exit 2, the option and the value named and nothing written.
TEST(ConvertFlags, FamiliesOfFlags) {
    struct Case {
        Strings args;
        const char* shows;  // in the markup
        const char* lacks;
    };
    const Case written[] = {
        {{"--header-rows", "0"}, "<td class=rs>", "<th>"},
        {{"--header-rows=2", "--no-head-and-body"}, "<th>12</th>", "<thead>"},
        {{"--merge-cells"}, "colspan=\"2\"", nullptr},
        {{"--tag-case", "upper"}, "<TABLE>", "<table>"},
        {{"--tag-case=lower"}, "<table>", "<TABLE>"},
        {{"--no-centre-table"}, "<table>", "<center>"},
        {{"--filler", "text", "--filler-text", "-"}, "<td class=rs>-</td>", "&nbsp;"},
        {{"--no-fill-empty-cells"}, "<td class=rs></td>", "&nbsp;"},
        {{"--indent", "--indent-unit", "spaces", "--indent-spaces", "3"},
         "\r\n   <thead>\r\n      <tr>",
         nullptr},
        {{"--table-attributes", "class=\"ceny\""}, "<table class=\"ceny\">", nullptr},
        {{"--style1-row-attributes", "class=a", "--style2-row-attributes=class=b"},
         "<tr class=b>",
         nullptr},
        {{"--last-row-style", "--last-row-cell-left", "class=sum"},
         "<td class=sum>Sůl</td>",
         nullptr},
        {{"--header-case", "--header-case-direction", "lower"}, "<th>zboží</th>", nullptr},
        {{"--group-size", "2"}, "<td class=rs>Káva</td>", nullptr},
        {{"--all-on-one-line"}, "</tr><tr>", "\r\n"},
    };
    const std::string table = W("Zboží\tCena\r\nKáva\t12\r\nčaj\t~\r\nSůl\t\r\n");
    for (const Case& c : written) {
        SCOPED_TRACE(c.args[0]);
        const Outcome run = Convert(c.args, table);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find(W(c.shows)), std::string::npos) << run.out;
        if (c.lacks != nullptr) {
            EXPECT_EQ(run.out.find(c.lacks), std::string::npos) << run.out;
        }
    }
    struct Wrong {
        Strings args;
        const char* says;
    };
    const std::string longText(101, 'a');
    const Wrong wrong[] = {
        {{"--header-rows", "-1"}, "--header-rows takes a whole number of 0 or more, not '-1'"},
        {{"--header-rows=x"}, "--header-rows takes a whole number of 0 or more, not 'x'"},
        {{"--group-size", ""}, "--group-size takes a whole number"},
        {{"--valign-max-length", "1.5"}, "--valign-max-length takes a whole number"},
        {{"--indent-spaces", "99999999999"}, "--indent-spaces takes a whole number"},
        {{"--no-header-rows"}, "unknown option --no-header-rows"},
        {{"--tag-case", "big"}, "--tag-case takes lower or upper, not 'big'"},
        {{"--no-tag-case"}, "unknown option --no-tag-case"},
        {{"--filler", "none"}, "--filler takes nbsp or text, not 'none'"},
        {{"--indent-unit=tabs"}, "--indent-unit takes tab or spaces, not 'tabs'"},
        {{"--merge-cells=1"}, "--merge-cells takes no value"},
        {{"--number-format", "English"}, "--number-format takes czech or english, not 'English'"},
        {{"--no-number-format"}, "unknown option --no-number-format"},
        {{"--english-numbers=1"}, "--english-numbers takes no value"},
        {{"--help=x"}, "--help takes no value"},
        {{"--table-attributes", longText}, "--table-attributes takes at most 100 characters"},
        {{"--filler-text", std::string(51, 'x')}, "--filler-text takes at most 50 characters"},
        {{"--separator", "\n"}, "--separator takes a character that ends no line, not '\\x0A'"},
        {{"--separator", "\r"}, "--separator takes a character that ends no line, not '\\x0D'"},
        {{"--separator=;\n"}, "--separator takes a character that ends no line"},
        {{"--header-rows"}, "--header-rows needs a value"},
        {{"-o"}, "-o needs a value"},
        {{"-x"}, "unknown option -x"},
        {{"--format", "latex"}, "--format takes html or markdown, not 'latex'"},
        {{"a.txt", "b.txt"}, "several FILEs need --output FOLDER or --suffix SUFFIX"},
        {{"--suffix", ".html"}, "--suffix needs FILEs"},
    };
    for (const Wrong& w : wrong) {
        SCOPED_TRACE(w.args[0]);
        const Outcome run = Convert(w.args, "a\tb\r\n");
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(run.err.starts_with("kalupa-convert: ")) << run.err;
        EXPECT_NE(run.err.find(w.says), std::string::npos) << run.err;
    }
    // A long value is named by its start, in a short line.
    const Outcome longCaption = Convert({"--caption", std::string(5000, 'c')}, "a");
    EXPECT_EQ(longCaption.status, 2);
    EXPECT_LT(longCaption.err.size(), 200u) << longCaption.err;
}

// "Formát čísel" is a choice of two words; the flag it was before still
// picks its English option, and its "--no-" form the Czech one, the last
// option given winning as for any setting.
TEST(ConvertFlags, NumberFormatChoiceTakesItsFormerFlag) {
    const std::string table = "Item\tPrice\r\nBread\t1234.5\r\nTea\t-7,25\r\n";
    const Strings numbers = {"--align", "LC", "--to", "utf-8"};
    const auto run = [&](const Strings& more) {
        Strings args = numbers;
        args.insert(args.end(), more.begin(), more.end());
        const Outcome outcome = Convert(args, table);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        return outcome.out;
    };
    const std::string czech = run({});
    const std::string english = run({"--number-format", "english"});
    // Czech reads "-7,25" and leaves "1234.5"; English the other way round.
    EXPECT_NE(czech.find("<td class=rsr>1234.5</td>"), std::string::npos) << czech;
    EXPECT_NE(czech.find("<td class=rtr>\u22127,25</td>"), std::string::npos) << czech;
    EXPECT_NE(english.find("<td class=rsr>1,234.5</td>"), std::string::npos) << english;
    EXPECT_NE(english.find("<td class=rtr>-7,25</td>"), std::string::npos) << english;
    const std::pair<Strings, const std::string*> cases[] = {
        {{"--number-format", "czech"}, &czech},
        {{"--number-format=english"}, &english},
        {{"--english-numbers"}, &english},
        {{"--no-english-numbers"}, &czech},
        {{"--english-numbers", "--no-english-numbers"}, &czech},
        {{"--number-format", "english", "--no-english-numbers"}, &czech},
        {{"--english-numbers", "--number-format", "czech"}, &czech},
        {{"--no-english-numbers", "--number-format", "english"}, &english},
    };
    for (const auto& [args, expected] : cases) {
        SCOPED_TRACE(args.front() + " " + args.back());
        EXPECT_TRUE(run(args) == *expected) << "the same bytes";
    }
    // The choice is the row the flag was, kept under the same key.
    const SettingDescriptor* setting = SettingWithOption("number-format");
    ASSERT_NE(setting, nullptr);
    EXPECT_EQ(setting->key, "englishNumbers");
    EXPECT_EQ(setting->kind, SettingKind::Choice);
}

TEST(ConvertFlags, GnuConventions) {
    TempDir dir;
    const std::string table = "a\tb\r\nc\td\r\n";
    const std::string expected = Convert({}, table).out;
    // -o FILE, -oFILE and --output=FILE all write the file, nothing to standard output.
    for (const Strings& args :
         {Strings{"-o", dir.file("1.html")}, Strings{"-o" + dir.file("2.html")},
          Strings{"--output=" + dir.file("3.html")}}) {
        const Outcome run = Convert(args, table);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "");
    }
    for (const char* name : {"1.html", "2.html", "3.html"}) {
        EXPECT_EQ(ReadBytes(dir.file(name)), expected) << name;
    }
    // "--" ends the options: a file whose name starts with a dash.
    WriteBytes(dir.file("-table.txt"), table);
    const Outcome dashed = Convert({"--", dir.file("-table.txt")});
    EXPECT_EQ(dashed.status, 0) << dashed.err;
    EXPECT_EQ(dashed.out, expected);
    ::chdir(dir.path().c_str());
    EXPECT_EQ(Convert({"--", "-table.txt"}).out, expected);
    EXPECT_EQ(Convert({"-table.txt"}).status, 2) << "an option without --";
}

// Many files in one run, one of them bad in the middle: each good file gets
// the bytes a run of its own writes, the bad one is named, exit 1.
TEST(ConvertFlags, ManyFilesWithABadOneInTheMiddle) {
    TempDir dir;
    ::mkdir(dir.file("in").c_str(), 0700);
    ::mkdir(dir.file("out").c_str(), 0700);
    WriteBytes(dir.file("in/ceny.txt"), W("Zboží\tCena\r\nčaj\t12\r\n"));
    WriteBytes(dir.file("in/stranka.html"), "<p>no table here</p>");
    WriteBytes(dir.file("in/zbozi.csv"), "a;b\r\n1;2\r\n");
    WriteBytes(dir.file("in/tabulka.html"), "<table><tr><td colspan=2>x</td></tr></table>");
    const Strings common = {"--tag-case", "upper", "--header-rows", "1"};
    Strings args = common;
    args.insert(args.end(),
                {"-o", dir.file("out"), dir.file("in/ceny.txt"), dir.file("in/stranka.html"),
                 dir.file("in/zbozi.csv"), dir.file("in/tabulka.html")});
    const Outcome run = Convert(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("stranka.html: the page has no table with a cell"), std::string::npos)
        << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("out/stranka.html")));
    const auto single = [&](const std::string& file, const char* format) {
        Strings one = common;
        one.insert(one.end(), {"--input", format, file});
        const Outcome alone = Convert(one);
        EXPECT_EQ(alone.status, 0) << alone.err;
        return alone.out;
    };
    EXPECT_EQ(ReadBytes(dir.file("out/ceny.html")), single(dir.file("in/ceny.txt"), "text"));
    EXPECT_EQ(ReadBytes(dir.file("out/zbozi.html")), single(dir.file("in/zbozi.csv"), "csv"));
    EXPECT_EQ(ReadBytes(dir.file("out/tabulka.html")), single(dir.file("in/tabulka.html"), "html"));

    // --suffix writes beside each file; --input names the format of them all.
    Strings besideArgs = common;
    besideArgs.insert(besideArgs.end(), {"--suffix", ".part.html", "--input", "text",
                                         dir.file("in/ceny.txt"), dir.file("in/zbozi.csv")});
    const Outcome beside = Convert(besideArgs);
    EXPECT_EQ(beside.status, 0) << beside.err;
    EXPECT_EQ(ReadBytes(dir.file("in/zbozi.part.html")), single(dir.file("in/zbozi.csv"), "text"));
    EXPECT_TRUE(std::filesystem::exists(dir.file("in/ceny.part.html")));

    // An output that would replace its input, or that another file of the
    // run takes, is refused; the input stays as it was.
    WriteBytes(dir.file("in/ceny.csv"), "x;y\r\n");
    Strings clashArgs = common;
    clashArgs.insert(clashArgs.end(), {"-o", dir.file("in"), dir.file("in/tabulka.html"),
                                       dir.file("in/ceny.txt"), dir.file("in/ceny.csv")});
    const Outcome clash = Convert(clashArgs);
    EXPECT_EQ(clash.status, 1);
    EXPECT_NE(clash.err.find("tabulka.html: its output would replace it"), std::string::npos)
        << clash.err;
    EXPECT_NE(clash.err.find("ceny.csv: its output"), std::string::npos) << clash.err;
    EXPECT_EQ(ReadBytes(dir.file("in/tabulka.html")),
              "<table><tr><td colspan=2>x</td></tr></table>");
    EXPECT_EQ(ReadBytes(dir.file("in/ceny.html")), single(dir.file("in/ceny.txt"), "text"));

    // Several files need a folder to go to.
    const Outcome notFolder =
        Convert({"-o", dir.file("in/ceny.txt"), dir.file("in/ceny.txt"), dir.file("in/zbozi.csv")});
    EXPECT_EQ(notFolder.status, 2);
    EXPECT_NE(notFolder.err.find("is no folder"), std::string::npos) << notFolder.err;
}

// Whether `word` stands in `text` between blanks or quotes.
bool HasWord(const std::string& text, const std::string& word) {
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        const auto edge = [](char c) { return c == ' ' || c == '\'' || c == '\n'; };
        const std::size_t end = at + word.size();
        if (at > 0 && edge(text[at - 1]) && end < text.size() && edge(text[end])) {
            return true;
        }
    }
    return false;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every row a table author changes has an option with its help in both
// languages, and --help, the manual page, the manual and the completions
// all list the same options.
TEST(ConvertFlags, HelpManPageManualAndCompletionsListEveryOption) {
    // The window's own settings, which no conversion changes.
    const std::vector<std::string_view> windowOnly = {
        "windowTop", "windowLeft", "windowWidth", "windowHeight", "rows", "columns",
        "columnTableRows", "previewBefore", "previewAfter", "fileEncoding", "htmlPaste",
        // The window's own output format: the converter's is its --format.
        "markdownOutput",
        // The style sheet of the window's live preview.
        "previewStyleSheet"};
    const std::string help = Convert({"--help"}).out;
    const std::string helpCzech = Convert({"--help"}, "", "", {.lang = "cs_CZ.UTF-8"}).out;
    const std::string manPage = ReadText(KALUPA_BUILD_DIR "/dist/kalupa-convert.1");
    const std::string manual = ReadText(KALUPA_SOURCE_DIR "/docs/manual.md");
    const std::string bash = CompletionScript(Shell::Bash);
    const std::string zsh = CompletionScript(Shell::Zsh);
    const std::string fish = CompletionScript(Shell::Fish);
    for (const SettingDescriptor& s : SettingsTable()) {
        SCOPED_TRACE(std::string(s.key));
        const bool own = std::find(windowOnly.begin(), windowOnly.end(), s.key) != windowOnly.end();
        EXPECT_NE(s.option.empty(), !own) << "an option unless the window's own";
        if (s.option.empty()) {
            continue;
        }
        EXPECT_FALSE(s.help.empty());
        EXPECT_FALSE(s.helpCzech.empty());
        const std::string option = "--" + std::string(s.option);
        EXPECT_NE(help.find(SettingOptionSynopsis(s, Language::English)), std::string::npos);
        EXPECT_NE(helpCzech.find(SettingOptionSynopsis(s, Language::Czech)), std::string::npos);
        EXPECT_NE(helpCzech.find(std::string(s.helpCzech.substr(0, 20))), std::string::npos);
        std::string troffName;
        for (const char c : option) {
            troffName += c == '-' ? std::string("\\-") : std::string(1, c);
        }
        EXPECT_NE(manPage.find("\\fB" + troffName + "\\fR"), std::string::npos);
        EXPECT_TRUE(HasWord(bash, option)) << "bash";
        EXPECT_NE(zsh.find("'" + option), std::string::npos);
        EXPECT_NE(fish.find(" -l " + std::string(s.option) + " "), std::string::npos);
    }
    for (const OwnOptionHelp& o : OwnOptionsHelp()) {
        EXPECT_NE(help.find(std::string(o.name)), std::string::npos) << o.name;
        EXPECT_NE(helpCzech.find(std::string(o.name)), std::string::npos) << o.name;
    }
    // The manual's list is the generated one, whole.
    const std::string begin = "<!-- options from the settings table -->\n";
    const std::size_t from = manual.find(begin);
    const std::size_t to = manual.find("<!-- end of the options -->");
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    EXPECT_EQ(manual.substr(from + begin.size(), to - from - begin.size()), ManualOptions())
        << "run kalupa-convert-docs manual and put its list into docs/manual.md";
}

// The standard output of a shell command, and its exit status.
std::pair<std::string, int> RunShell(const std::string& command) {
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    for (std::size_t n; pipe != nullptr && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        out.append(buffer, n);
    }
    const int status = pipe != nullptr ? ::pclose(pipe) : -1;
    return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// The completions the build installs pass their shells' checks, and bash,
// zsh and fish complete a flag, a flag's words and a file from them.
TEST(ConvertFlags, CompletionsPassTheirShellsAndComplete) {
    const std::string built = KALUPA_BUILD_DIR "/dist/completion.";
    EXPECT_EQ(ReadText(built + "bash"), CompletionScript(Shell::Bash));
    EXPECT_EQ(RunShell("bash -n " + built + "bash 2>&1").second, 0);
    EXPECT_EQ(RunShell("zsh -n " + built + "zsh 2>&1").second, 0);
    EXPECT_EQ(RunShell("fish -n " + built + "fish 2>&1").second, 0);
    const auto bash = [&](const std::string& words) {
        return RunShell("cd " KALUPA_SOURCE_DIR " && bash -c 'source " + built +
                        "bash; COMP_WORDS=(kalupa-convert " + words +
                        "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _kalupa_convert; "
                        "printf \"%s\\n\" \"${COMPREPLY[@]}\"'")
            .first;
    };
    EXPECT_EQ(bash("--header-r"), "--header-rows\n--header-row-attributes\n");
    EXPECT_EQ(bash("--tag-case \"\""), "lower\nupper\n");
    EXPECT_EQ(bash("--no-centre"), "--no-centre-table\n");
    EXPECT_EQ(bash("-o CHANGE"), "CHANGELOG.md\n");
    const auto fish = [&](const std::string& line) {
        return RunShell("cd " KALUPA_SOURCE_DIR " && fish -c 'source " + built +
                        "fish; complete -C \"kalupa-convert " + line + "\"'")
            .first;
    };
    EXPECT_NE(fish("--merge-c").find("--merge-cells\t"), std::string::npos);
    EXPECT_EQ(fish("--filler "),
              "nbsp\tthe filler of empty cells\ntext\tthe filler of empty cells\n");
    // zsh completes only in its line editor: an interactive zsh in a
    // pseudo-terminal, the completion on its fpath under its installed name,
    // is given the line and a Tab, and says the words it offers.
    TempDir functions;
    std::filesystem::copy_file(built + "zsh", functions.file("_kalupa-convert"));
    const auto zsh = [&](const std::string& line) {
        const auto [words, status] = RunShell(
            "cd " KALUPA_SOURCE_DIR " && zsh -f " KALUPA_SOURCE_DIR "/tests/zsh_complete.zsh '" +
            functions.path() + "' 'kalupa-convert " + line + "'");
        EXPECT_EQ(status, 0) << line;
        return words;
    };
    EXPECT_EQ(zsh("--merge-c"), "--merge-cells\n");
    EXPECT_EQ(zsh("--no-centre"), "--no-centre-table\n");
    EXPECT_EQ(zsh("--number-format "), "czech\nenglish\n");
    EXPECT_EQ(zsh("--number-format=e"), "english\n");
    EXPECT_EQ(zsh("--tag-case "), "lower\nupper\n");
    EXPECT_EQ(zsh("-o CHANGE"), "CHANGELOG.md\n");
}

}  // namespace
}  // namespace kalupa
