#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "state/command_line.h"
#include "state/japp_state.h"

namespace kalupa {
namespace {

struct CommandLineCase {
    const char* name;
    std::vector<std::string> args;
    bool doAll;
    bool saveEnabled;
    const char* paramFileName;
};

class CommandLineCases : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineCases, ReadsOptions) {
    const CommandLineCase& c = GetParam();
    JAppState state;
    state.Reset("/opt/kalupa/", "/home/user/", "Kalupa");
    ReadCommandLine(c.args, state);
    EXPECT_EQ(state.doAllAndClose, c.doAll);
    EXPECT_EQ(state.saveParamsEnabled, c.saveEnabled);
    EXPECT_EQ(state.paramFileName, c.paramFileName);
    EXPECT_TRUE(state.saveParamsOnClose);
}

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
        CommandLineCase{
            "UpperCaseIgnored", {"-A", "-N", "-D", "x"}, false, true, "data_kalupa.dat"},
        CommandLineCase{
            "OthersIgnored", {"file.txt", "--a", "-an", "a", "-"}, false, true, "data_kalupa.dat"},
        CommandLineCase{"SubFolder", {"-d", "sub/p.dat", "-a"}, true, true, "sub/p.dat"},
        CommandLineCase{"EmptyValue", {"-d", "", "-n"}, false, false, ""}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(JAppState, ResetAndParamFilePath) {
    JAppState state;
    state.doAllAndClose = true;
    state.saveParamsEnabled = false;
    state.saveParamsOnClose = false;
    state.lastTextFile = "x";
    state.paramFileName = "other";
    state.Reset("/opt/kalupa/", "/home/user/", "Kalupa");
    EXPECT_EQ(state.versionText, "1.3");
    EXPECT_EQ(state.paramFileName, "data_kalupa.dat");
    EXPECT_EQ(state.paramDir, "/opt/kalupa/");
    EXPECT_EQ(state.lastTextFile, "");
    EXPECT_EQ(state.lastHtmlFile, "");
    EXPECT_EQ(state.lastTextDir, "/home/user/");
    EXPECT_EQ(state.lastHtmlDir, "/home/user/");
    EXPECT_EQ(state.baseCaption, "Kalupa");
    EXPECT_FALSE(state.doAllAndClose);
    EXPECT_TRUE(state.saveParamsEnabled);
    EXPECT_TRUE(state.saveParamsOnClose);
    EXPECT_EQ(state.ParamFilePath(), "/opt/kalupa/data_kalupa.dat");
    state.paramFileName = "";
    EXPECT_EQ(state.ParamFilePath(), "/opt/kalupa/data_kalupa.dat");
    EXPECT_EQ(state.paramFileName, "") << "the default applies to the path only";
    state.paramFileName = "sub/p.dat";
    EXPECT_EQ(state.ParamFilePath(), "/opt/kalupa/sub/p.dat");
}

}  // namespace
}  // namespace kalupa
