/*
 * Checks how arguments become an AppState, which arguments are answered with printed text instead,
 * and where the settings folder lies. ReadCommandLine works on a state that Reset has filled with
 * defaults, and ParamFilePath then joins the folder and file name held there. CommandLineInfo
 * looks through the arguments separately and returns null when there is nothing to print.
 * SettingsDir picks a folder from the program's place and two environment values, and
 * MakeSettingsDir creates it. Tables of rows run through parameterised bodies, while the folder
 * tests use temporary directories and one test changes the process's own environment.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "state/app_state.h"
#include "state/command_line.h"
#include "state/settings_location.h"
#include "test_support.h"

namespace kalupa {
namespace {

struct CommandLineCase {
    // Becomes the suffix of the test's name, so it must be unique within the table and hold only
    // characters that GoogleTest accepts there.
    const char* name;
    std::vector<std::string> args;
    bool doAll;
    bool saveEnabled;
    const char* paramFileName;
    // The defaults let ordinary rows stop at the file name; a row that sets richCopy has to spell
    // out an empty skipped list first.
    std::vector<std::string> skipped = {};
    bool richCopy = false;
};

class CommandLineCases : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineCases, ReadsOptions) {
    const CommandLineCase& c = GetParam();
    AppState state;
    state.Reset("/opt/kalupa/", "/home/user/", "Kalupa");
    // The returned list holds the arguments that were not understood, in their order. A value
    // taken by -d or -w is not among them.
    EXPECT_EQ(ReadCommandLine(c.args, state), c.skipped);
    EXPECT_EQ(state.doAllAndClose, c.doAll);
    EXPECT_EQ(state.saveParamsEnabled, c.saveEnabled);
    EXPECT_EQ(state.paramFileName, c.paramFileName);
    EXPECT_EQ(state.richCopy, c.richCopy);
    // Expected for every row: -n clears saveParamsEnabled and leaves this second flag alone.
    EXPECT_TRUE(state.saveParamsOnClose);
}

// -d and -w take the next argument whatever it looks like. With {"-d", "-a"} the file name becomes
// "-a" and doAll stays false; with {"-w", "-n"} the -n is used up, so saving stays enabled. As the
// last argument, -d leaves an empty name and -w has no effect, and neither is reported as skipped.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineCases,
    ::testing::Values(
        CommandLineCase{"None", {}, false, true, "data_kalupa.dat"},
        CommandLineCase{"Batch", {"-a"}, true, true, "data_kalupa.dat"},
        CommandLineCase{"BatchNoSave", {"-a", "-n"}, true, false, "data_kalupa.dat"},
        CommandLineCase{"NameLast", {"-d"}, false, true, ""},
        CommandLineCase{"NameTakesAnOption", {"-d", "-a"}, false, true, "-a"},
        CommandLineCase{"WTakesAnOption", {"-w", "-n"}, false, true, "data_kalupa.dat"},
        CommandLineCase{"WLast", {"-n", "-w"}, false, false, "data_kalupa.dat"},
        CommandLineCase{"SecondNameWins", {"-d", "a.dat", "-d", "b.dat"}, false, true, "b.dat"},
        CommandLineCase{"UpperCaseIgnored",
                        {"-A", "-N", "-D", "x"},
                        false,
                        true,
                        "data_kalupa.dat",
                        {"-A", "-N", "-D", "x"}},
        CommandLineCase{"OthersIgnored",
                        {"file.txt", "--a", "-an", "a", "-"},
                        false,
                        true,
                        "data_kalupa.dat",
                        {"file.txt", "--a", "-an", "a", "-"}},
        CommandLineCase{"SubFolder", {"-d", "sub/p.dat", "-a"}, true, true, "sub/p.dat"},
        CommandLineCase{"EmptyValue", {"-d", "", "-n"}, false, false, ""},
        CommandLineCase{"BatchAsATable", {"-a", "--rich"}, true, true, "data_kalupa.dat", {}, true},
        CommandLineCase{
            "RichFirst", {"--rich", "-n", "-a"}, true, false, "data_kalupa.dat", {}, true},
        CommandLineCase{"RichCaseMatters",
                        {"-a", "--Rich", "-rich"},
                        true,
                        true,
                        "data_kalupa.dat",
                        {"--Rich", "-rich"}}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// A dash with text after it is called an unknown option; a lone "-" counts as a surplus argument,
// like a file name.
TEST(CommandLine, SkippedArgumentLineNamesIt) {
    const Language cs = Language::Czech;
    const Language en = Language::English;
    EXPECT_EQ(SkippedArgumentLine("-A", cs), "neznámá volba -A se přeskakuje");
    EXPECT_EQ(SkippedArgumentLine("file.txt", cs), "nadbytečný argument file.txt se přeskakuje");
    EXPECT_EQ(SkippedArgumentLine("-", cs), "nadbytečný argument - se přeskakuje");
    EXPECT_EQ(SkippedArgumentLine("-A", en), "unknown option -A is skipped");
    EXPECT_EQ(SkippedArgumentLine("file.txt", en), "surplus argument file.txt is skipped");
}

TEST(AppState, ResetAndParamFilePath) {
    AppState state;
    // These fields start away from their defaults, so the checks below pass only if Reset
    // overwrites them.
    state.doAllAndClose = true;
    state.richCopy = true;
    state.saveParamsEnabled = false;
    state.saveParamsOnClose = false;
    state.lastTextFile = "x";
    state.paramFileName = "other";
    state.Reset("/opt/kalupa/", "/home/user/", "Kalupa");
    EXPECT_EQ(state.versionText, kVersionText);
    EXPECT_EQ(state.paramFileName, "data_kalupa.dat");
    EXPECT_EQ(state.paramDir, "/opt/kalupa/");
    EXPECT_EQ(state.lastTextFile, "");
    EXPECT_EQ(state.lastHtmlFile, "");
    EXPECT_EQ(state.lastTextDir, "/home/user/");
    EXPECT_EQ(state.lastHtmlDir, "/home/user/");
    EXPECT_EQ(state.baseCaption, "Kalupa");
    EXPECT_FALSE(state.doAllAndClose);
    EXPECT_FALSE(state.richCopy);
    EXPECT_TRUE(state.saveParamsEnabled);
    EXPECT_TRUE(state.saveParamsOnClose);
    EXPECT_EQ(state.ParamFilePath(), "/opt/kalupa/data_kalupa.dat");
    // An empty name is what a trailing -d leaves behind, so the path must still end in a file
    // name.
    state.paramFileName = "";
    EXPECT_EQ(state.ParamFilePath(), "/opt/kalupa/data_kalupa.dat");
    EXPECT_EQ(state.paramFileName, "") << "the default applies to the path only";
    state.paramFileName = "sub/p.dat";
    EXPECT_EQ(state.ParamFilePath(), "/opt/kalupa/sub/p.dat");
}

TEST(AppState, AbsoluteParamFileNameStandsForItself) {
    AppState state;
    state.Reset("/home/user/.config/kalupa/", "/home/user/", "Kalupa");
    state.paramFileName = "/home/user/x.dat";
    EXPECT_EQ(state.ParamFilePath(), "/home/user/x.dat");
    state.paramFileName = "x.dat";
    EXPECT_EQ(state.ParamFilePath(), "/home/user/.config/kalupa/x.dat");
    // The folder and a relative name are joined as text: ".." stays in the path and is not
    // resolved.
    state.paramFileName = "../x.dat";
    EXPECT_EQ(state.ParamFilePath(), "/home/user/.config/kalupa/../x.dat");
}

struct InfoCase {
    const char* name;
    std::vector<std::string> args;
    // An empty optional means a null result, which is different from printing an empty text.
    std::optional<std::string> printed;  // nothing: the window starts
};

class CommandLineInfoCases : public ::testing::TestWithParam<InfoCase> {};

TEST_P(CommandLineInfoCases, AnswersHelpAndVersionOnly) {
    const InfoCase& c = GetParam();
    const char* info = CommandLineInfo(c.args, Language::English);
    if (!c.printed) {
        EXPECT_EQ(info, nullptr);
        return;
    }
    // Must stop the test here, because building a std::string from a null pointer is undefined.
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(std::string(info), *c.printed);
}

const std::string kUsage = kKalupaUsage;

// The first of --help and --version decides, even after other options. The search steps over the
// values of -d and -w just as ReadCommandLine does: in {"-d", "--help"} the second argument is a
// file name, so nothing is printed.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineInfoCases,
    ::testing::Values(InfoCase{"None", {}, std::nullopt}, InfoCase{"Help", {"--help"}, kUsage},
                      InfoCase{"Version", {"--version"}, std::string(kVersionText) + "\n"},
                      InfoCase{"AfterOptions", {"-a", "-n", "--help"}, kUsage},
                      InfoCase{
                          "FirstWins", {"--version", "--help"}, std::string(kVersionText) + "\n"},
                      InfoCase{"ValueOfD", {"-d", "--help"}, std::nullopt},
                      InfoCase{"ValueOfW", {"-w", "--version"}, std::nullopt},
                      InfoCase{"CaseMatters", {"--HELP", "-h", "--Version", "-v"}, std::nullopt},
                      InfoCase{"WindowOptionsOnly", {"-a", "-d", "x.dat", "-n"}, std::nullopt}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(CommandLineInfo, UsageNamesEveryOptionAndTheVersion) {
    for (const char* word : {"-a", "--rich", "-d NAME", "-n", "-w VALUE", "--help", "--version",
                             kVersionText, "XDG_CONFIG_HOME", "data_kalupa.dat"}) {
        EXPECT_NE(kUsage.find(word), std::string::npos) << word;
    }
    // Only the placeholders are translated, such as NAME to NÁZEV; the options themselves must
    // read the same in both languages.
    const std::string czech = kKalupaUsageCzech;
    for (const char* word :
         {"Použití: kalupa", "-a", "--rich", "-d NÁZEV", "-n", "-w HODNOTA", "--help", "--version",
          kVersionText, "XDG_CONFIG_HOME", "data_kalupa.dat"}) {
        EXPECT_NE(czech.find(word), std::string::npos) << word;
    }
    // The loop above looks at the constant alone; this ties it to what is returned for Czech.
    EXPECT_EQ(std::string(CommandLineInfo({"--help"}, Language::Czech)), czech);
}

// ------------------------------------------------------- settings location

struct LocationCase {
    // More than a label: ChoosesTheFolder compares it with FolderOfTheNameIsNoPortableCopy to put
    // a folder where the file would be. Renaming that row alone would drop this setup, and the row
    // would still pass without testing it.
    const char* name;
    bool portableFile;  // a data_kalupa.dat beside the executable
    // Null stands for an unset variable and "" for one set to nothing; the rows expect both to
    // fall back to home.
    const char* xdgConfigHome;
    const char* home;
    // The program's folder lies in a temporary directory, so its path is known only at run time
    // and cannot be written in a row.
    const char* expected;  // "" stands for the program's folder
};

class SettingsLocationCases : public ::testing::TestWithParam<LocationCase> {};

TEST_P(SettingsLocationCases, ChoosesTheFolder) {
    const LocationCase& c = GetParam();
    test::TempDir dir;
    const std::string programDir = dir.path() + "/bin/";
    ASSERT_EQ(::mkdir(programDir.c_str(), 0755), 0);
    if (c.portableFile) {
        test::WriteBytes(programDir + "data_kalupa.dat",
                         std::string("Verze ") + kVersionText + "\r\n");
    } else if (std::string(c.name) == "FolderOfTheNameIsNoPortableCopy") {
        ASSERT_EQ(::mkdir((programDir + "data_kalupa.dat").c_str(), 0755), 0);
    }
    // Passing the values in keeps these rows independent of the environment the tests run in.
    const SettingsEnvironment env{c.xdgConfigHome, c.home};
    const std::string expected = *c.expected == '\0' ? programDir : std::string(c.expected);
    EXPECT_EQ(SettingsDir(programDir, env), expected);
}

// The order of choice is a regular data_kalupa.dat beside the program, then an absolute
// XDG_CONFIG_HOME, then .config under an absolute home, and last the program's folder. A slash is
// added only where one is missing: "/x/cfg" and "/x/cfg/" both give "/x/cfg/kalupa/", and "/"
// gives "/kalupa/".
INSTANTIATE_TEST_SUITE_P(
    Environments, SettingsLocationCases,
    ::testing::Values(
        LocationCase{"PortableCopyWins", true, "/x/cfg", "/home/u", ""},
        LocationCase{"PortableWithoutHome", true, nullptr, nullptr, ""},
        LocationCase{"XdgConfigHome", false, "/x/cfg", "/home/u", "/x/cfg/kalupa/"},
        LocationCase{"XdgWithTrailingSlash", false, "/x/cfg/", "/home/u", "/x/cfg/kalupa/"},
        LocationCase{"XdgRoot", false, "/", "/home/u", "/kalupa/"},
        LocationCase{"XdgUnset", false, nullptr, "/home/u", "/home/u/.config/kalupa/"},
        LocationCase{"XdgEmpty", false, "", "/home/u", "/home/u/.config/kalupa/"},
        LocationCase{"XdgRelativeIsIgnored", false, "cfg", "/home/u", "/home/u/.config/kalupa/"},
        LocationCase{"HomeWithTrailingSlash", false, nullptr, "/home/u/",
                     "/home/u/.config/kalupa/"},
        LocationCase{"NoHomeAtAll", false, nullptr, nullptr, ""},
        LocationCase{"RelativeHome", false, "", "home", ""},
        LocationCase{"FolderOfTheNameIsNoPortableCopy", false, "/x/cfg", "/home/u",
                     "/x/cfg/kalupa/"}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(SettingsLocation, CurrentEnvironmentReadsTheVariables) {
    const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
    // Copied before the first setenv, which may invalidate the text that getenv pointed to.
    const std::string savedXdg = oldXdg != nullptr ? oldXdg : "";
    ::setenv("XDG_CONFIG_HOME", "/from/env", 1);
    // A program folder that does not exist can hold no portable copy, so the variable decides.
    EXPECT_EQ(SettingsDir("/nonexistent-kalupa-bin/"), "/from/env/kalupa/");
    ::unsetenv("XDG_CONFIG_HOME");
    const SettingsEnvironment env = CurrentSettingsEnvironment();
    EXPECT_EQ(env.xdgConfigHome, nullptr);
    ASSERT_NE(env.home, nullptr);
    EXPECT_EQ(env.home[0], '/') << "HOME, else the password database's home folder";
    // From here the old pointer only tells whether the variable was set. If it was not, the
    // unsetenv above has already left things as they were.
    if (oldXdg != nullptr) {
        ::setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
    }
}

TEST(SettingsLocation, MakeSettingsDirMakesPrivateFoldersAndKeepsExistingOnes) {
    test::TempDir dir;
    // Gives the top folder a mode other than 0700, so that a change made by MakeSettingsDir would
    // show in the check below.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const std::string config = dir.path() + "/home/.config/";
    const std::string target = config + "kalupa/";
    EXPECT_EQ(MakeSettingsDir(target), 0);
    // None of these three levels existed before the call, so missing parents must be created with
    // the same private mode as the target.
    for (const std::string& made : {dir.path() + "/home", config, target}) {
        struct stat st {};
        ASSERT_EQ(::stat(made.c_str(), &st), 0) << made;
        EXPECT_TRUE(S_ISDIR(st.st_mode)) << made;
        // The mask drops the file type bits, which S_ISDIR has already checked, and keeps the
        // permission, set-id and sticky bits.
        EXPECT_EQ(st.st_mode & 07777, 0700u) << made;
    }
    struct stat top {};
    ASSERT_EQ(::stat(dir.path().c_str(), &top), 0);
    EXPECT_EQ(top.st_mode & 07777, 0755u) << "an existing folder keeps its mode";
    EXPECT_EQ(MakeSettingsDir(target), 0) << "a second save finds it made";
    EXPECT_EQ(MakeSettingsDir(config + "kalupa"), 0) << "without its trailing separator";

    // A regular file blocks the path, first as the target itself, where just a failure is
    // required, then as a parent, where the result must be the errno value ENOTDIR.
    test::WriteBytes(dir.path() + "/file", "x");
    EXPECT_NE(MakeSettingsDir(dir.path() + "/file/"), 0) << "a file in the way";
    EXPECT_EQ(MakeSettingsDir(dir.path() + "/file/kalupa/"), ENOTDIR);
}

}  // namespace
}  // namespace kalupa
