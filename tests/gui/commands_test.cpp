// The commands of the window that reach outside the core: whole-file reading
// and writing, the preview page and its private directory, the help files and
// the about window.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "about/about_window.h"
#include "files/help.h"
#include "files/preview_page.h"
#include "files/shell_open.h"
#include "files/text_files.h"
#include "platform/cp1250.h"
#include "platform/error.h"
#include "qt_text/qt_text.h"
#include "state/app_state.h"

namespace fs = std::filesystem;
using kalupa::Utf8ToText;

namespace {

// Binary mode keeps CR and LF as they lie on the disk, which lets the tests check WriteTextFile
// without leaning on ReadTextFile. A file that cannot be opened gives an empty string, not an
// error.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces whatever the file held. The stream is flushed and closed by its destructor, so the
// bytes are on disk when the function returns.
void Spit(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    // The old value is copied before the variable is changed, because setenv and unsetenv may
    // invalidate the pointer getenv returned. With nullopt the variable is removed, which is not
    // the same as setting it to an empty text.
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    // A variable that did not exist before is removed again, not left behind empty.
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    // A copy would put the old value back a second time, possibly over a setting made in between.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Not owned and not copied: the text must outlive the object. The tests here pass string
    // literals.
    const char* name_;
    // Empty when the variable was not set at construction.
    std::optional<std::string> old_;
};

// Records what ShellOpen was given during one test.
class ShellRecorder {
public:
    // The lambda keeps a pointer to this object, so the recorder must stay at one address. That is
    // why copying is deleted below.
    ShellRecorder() {
        kalupa::SetShellOpenRecorder([this](const QUrl& url) { urls.push_back(url); });
    }
    // The body of a destructor runs before the members are destroyed, so the lambda is replaced
    // while urls still exists.
    ~ShellRecorder() { kalupa::SetShellOpenRecorder({}); }
    ShellRecorder(const ShellRecorder&) = delete;
    ShellRecorder& operator=(const ShellRecorder&) = delete;
    // In the order of the calls; the tests on the help files rely on the index.
    std::vector<QUrl> urls;
};

// The bytes 0 to 255 in order, the zero byte included, so the result must be handled by its length
// and not as a C string. The counter is an int because a char could not reach 256.
std::string AllBytes() {
    std::string bytes;
    for (int b = 0; b < 256; ++b) {
        bytes.push_back(static_cast<char>(b));
    }
    return bytes;
}

// ---------------------------------------------------------------- text files

TEST(TextFiles, WriteThenReadGivesEveryByteBack) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("all.txt").toStdString();
    // AllBytes holds a lone LF (10) and a lone CR (13); the tail adds CR LF, another LF and
    // another CR. A text-mode conversion in either direction would change the result.
    const std::string bytes = AllBytes() + "\r\n\n\r" + Utf8ToText("Příliš žluťoučký kůň");
    kalupa::WriteTextFile(path, bytes);
    EXPECT_EQ(Slurp(path), bytes);
    EXPECT_EQ(kalupa::ReadTextFile(path), bytes);
}

TEST(TextFiles, WriteReplacesALongerFileWithoutAQuestion) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("old.htm").toStdString();
    // The old file is far longer than the 7 bytes written over it, so a write without truncation
    // would leave a tail of x behind.
    Spit(path, std::string(10000, 'x'));
    kalupa::WriteTextFile(path, "<TABLE>");
    EXPECT_EQ(Slurp(path), "<TABLE>");
}

TEST(TextFiles, EmptyOutputGivesAnEmptyFile) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("empty.htm").toStdString();
    // The file starts with content, so a write that skipped empty output would leave "old" and be
    // noticed.
    Spit(path, "old");
    kalupa::WriteTextFile(path, "");
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(fs::file_size(path), 0u);
    EXPECT_EQ(kalupa::ReadTextFile(path), "");
}

TEST(TextFiles, ReadTakesLineBreaksAsTheyAre) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("lf.txt").toStdString();
    Spit(path, "a\tb\nc\td\n");
    EXPECT_EQ(kalupa::ReadTextFile(path), "a\tb\nc\td\n");
}

// A file named beyond Windows-1250 is named in the message with its own
// characters, and the message box shows them.
TEST(TextFiles, ErrorNamesAFileBeyondWindows1250WithItsCharacters) {
    QTemporaryDir dir;
    // The folder in this path is never created, so the read must fail. The characters outside
    // Windows-1250 are in the folder's name, while the í of the file name does exist in that
    // encoding.
    const QString name = dir.filePath(QString::fromUtf8("Ж\xF0\x9F\x98\x80/chybí.txt"));
    try {
        static_cast<void>(kalupa::ReadTextFile(QFile::encodeName(name).toStdString()));
        FAIL() << "no error";
    } catch (const kalupa::Error& e) {
        // The message is a byte string, so a character without a byte of its own is written as a
        // decimal reference: Ж is U+0416, which is 1046. toDisplayQString below must turn the
        // references back into the name.
        EXPECT_NE(std::string(e.what()).find("&#1046;&#128512;"), std::string::npos) << e.what();
        EXPECT_TRUE(kalupa::toDisplayQString(e.what()).contains(name)) << e.what();
    }
    // What only looks like a reference stays as it is.
    EXPECT_EQ(kalupa::toDisplayQString("a &#; &#xD800; &#0; &#1114112; &#x42; b"),
              QStringLiteral("a &#; &#xD800; &#0; &#1114112; B b"));
}

// A text shown for editing shows the references fromQString writes as their
// characters and turns back into the very same bytes, whatever it holds.
TEST(QtText, EditableTextGivesTheSameBytesBack) {
    // A reference is shown as its character only if fromQString would write exactly that reference
    // again. &#8594; qualifies. &#08594; would lose its zero, &#x2192; would come back decimal,
    // and &#353; is š, which has its own byte, so these stay as typed. So do 55296, a surrogate,
    // and 1114112, one past the last code point.
    const struct {
        std::string bytes;
        QString shown;
    } cases[] = {
        {"a &#8594; b", QString::fromUtf8("a → b")},
        {"&#128512;&#1046;", QString::fromUtf8("\xF0\x9F\x98\x80Ж")},
        {"&&#8594;;", QString::fromUtf8("&→;")},
        {"&#x2192; &#08594; &#353; &#129; &#65; &#0; &#55296; &#1114112; &#8594",
         QString::fromUtf8(
             "&#x2192; &#08594; &#353; &#129; &#65; &#0; &#55296; &#1114112; &#8594")},
        {"\x8A\x81\xFF &#12345678901;", QString::fromUtf8("Š\xC2\x81˙ &#12345678901;")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kalupa::toEditableQString(c.bytes), c.shown) << c.bytes;
        // The way back matters as much as the display: in "&&#8594;;" the outer & and ; must stay
        // plain characters while the arrow becomes a reference again.
        EXPECT_EQ(kalupa::fromQString(kalupa::toEditableQString(c.bytes)), c.bytes) << c.bytes;
    }
}

// One failing read or write. The message must hold the path, the Czech phrase for the operation
// and the reason.
struct FileErrorCase {
    const char* name;
    bool write;
    // A function and not a text, because the cases are built before the test's temporary directory
    // exists. The lambdas capture nothing and so convert to this pointer type.
    std::string (*path)(const QTemporaryDir&);
    const char* czech;   // UTF-8
    const char* reason;  // part of the system's reason
};

class TextFileErrors : public ::testing::TestWithParam<FileErrorCase> {};

TEST_P(TextFileErrors, NameTheFileAndTheReason) {
    const FileErrorCase& c = GetParam();
    QTemporaryDir dir;
    const std::string path = c.path(dir);
    try {
        if (c.write) {
            kalupa::WriteTextFile(path, "text");
        } else {
            static_cast<void>(kalupa::ReadTextFile(path));
        }
        // FAIL records the failure and returns from the test without throwing kalupa::Error, so
        // the catch below does not swallow it.
        FAIL() << "no error for " << path;
    } catch (const kalupa::Error& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find(path), std::string::npos) << message;
        // The phrases stand in the source as UTF-8; Utf8ToText turns them into the encoding of the
        // messages, otherwise the accented letters would never match.
        EXPECT_NE(message.find(Utf8ToText(c.czech)), std::string::npos) << message;
        EXPECT_NE(message.find(Utf8ToText(c.reason)), std::string::npos) << message;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextFileErrors,
    ::testing::Values(FileErrorCase{"ReadMissing", false,
                                    [](const QTemporaryDir& d) {
                                        // filePath only joins the names and creates nothing, so
                                        // the file is missing when it is read.
                                        return d.filePath("missing.txt").toStdString();
                                    },
                                    "nelze přečíst", "soubor neexistuje"},
                      FileErrorCase{"ReadDirectory", false,
                                    [](const QTemporaryDir& d) { return d.path().toStdString(); },
                                    "nelze přečíst", "je to adresář"},
                      FileErrorCase{"WriteIntoMissingFolder", true,
                                    [](const QTemporaryDir& d) {
                                        // The parent folders are missing too, so creating the file
                                        // fails for the same reason as reading a missing one.
                                        return d.filePath("no/such/folder.htm").toStdString();
                                    },
                                    "nelze vytvořit", "soubor neexistuje"},
                      FileErrorCase{"WriteOverDirectory", true,
                                    [](const QTemporaryDir& d) { return d.path().toStdString(); },
                                    "nelze vytvořit", "je to adresář"},
                      // Opening succeeds, the write itself fails: every write is checked.
                      FileErrorCase{"WriteToFullDevice", true,
                                    [](const QTemporaryDir&) { return std::string("/dev/full"); },
                                    "nelze zapsat", "není volné místo"}),
    [](const ::testing::TestParamInfo<FileErrorCase>& p) { return std::string(p.param.name); });

// ------------------------------------------------------------- preview page

struct PageTextCase {
    // Also serves as the name of the generated test, so it must be unique and made of letters,
    // digits and underscores.
    const char* name;
    std::string before, output, after, page;
};

class PreviewPageTextCases : public ::testing::TestWithParam<PageTextCase> {};

TEST_P(PreviewPageTextCases, JoinsDirectlyAndMakesEveryBreakCrLf) {
    const PageTextCase& c = GetParam();
    // A break may be split between two texts, so the conversion has to look across the joins:
    // "a\r" and "\nb" give one CR LF, where converting each text alone would give two. In the
    // other order, LF then CR, as in "c\n\rd", they count as two breaks.
    EXPECT_EQ(kalupa::PreviewPageText(c.before, c.output, c.after), c.page);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PreviewPageTextCases,
    ::testing::Values(
        PageTextCase{"BothEmptyGiveTheOutputExactly", "", "<TABLE>\r\n</TABLE>\r\n", "",
                     "<TABLE>\r\n</TABLE>\r\n"},
        PageTextCase{"BeforeWithFinalBreak", "<HTML>\r\n", "<TABLE>\r\n", "</HTML>\r\n",
                     "<HTML>\r\n<TABLE>\r\n</HTML>\r\n"},
        PageTextCase{"BeforeWithoutFinalBreakSharesTheLine", "<BODY>", "<TABLE>\r\n", "</BODY>",
                     "<BODY><TABLE>\r\n</BODY>"},
        PageTextCase{"OneLineOutputAndAfterShareTheLine", "", "<TABLE><TR><TD>1</TD></TR></TABLE>",
                     "</BODY>", "<TABLE><TR><TD>1</TD></TR></TABLE></BODY>"},
        PageTextCase{"LoneLfAndCrBecomeCrLf", "a\nb\r", "c\n\rd", "e\r\n",
                     "a\r\nb\r\nc\r\n\r\nde\r\n"},
        PageTextCase{"CrAtTheEndOfOneTextAndLfAtTheStartOfTheNextAreOneBreak", "a\r", "\nb", "",
                     "a\r\nb"},
        PageTextCase{"BlanksAndBreaksOnlyStay", "", "  \n", "", "  \r\n"},
        PageTextCase{"NoBreakIsAddedAtTheEnd", "", "x", "", "x"},
        PageTextCase{
            "CzechBytesUnchanged", Utf8ToText("<P>Příliš žluťoučký kůň</P>\n"),
            Utf8ToText("<TD>úpěl ďábelské ódy</TD>"), Utf8ToText("\nŠŤŽ"),
            Utf8ToText("<P>Příliš žluťoučký kůň</P>\r\n<TD>úpěl ďábelské ódy</TD>\r\nŠŤŽ")}),
    [](const ::testing::TestParamInfo<PageTextCase>& p) { return std::string(p.param.name); });

// Passes 253 byte values, 1 to 255 without CR and LF, three times over. Bytes from 128 up must
// come through unchanged, also where char is signed.
TEST(PreviewPageText, EveryByteOtherThanCrLfIsKept) {
    std::string bytes;
    for (int b = 1; b < 256; ++b) {
        if (b != '\r' && b != '\n') {
            bytes.push_back(static_cast<char>(b));
        }
    }
    EXPECT_EQ(kalupa::PreviewPageText(bytes, bytes, bytes), bytes + bytes + bytes);
}

// Each test gets its own temporary and runtime directories.
class PreviewPageFile : public ::testing::Test {
protected:
    // Every test starts with TMPDIR pointing into its own directory and XDG_RUNTIME_DIR unset, so
    // the page goes to privateDir() unless the test calls useRuntime. The runtime directory gets
    // mode 0700, the mode under which it is accepted.
    void SetUp() override {
        ASSERT_TRUE(tmp_.isValid());
        ASSERT_TRUE(runtime_.isValid());
        ::chmod(runtime_.path().toLocal8Bit().constData(), 0700);
        tmpEnv_ = std::make_unique<ScopedEnv>("TMPDIR", tmp_.path().toStdString());
        runtimeEnv_ = std::make_unique<ScopedEnv>("XDG_RUNTIME_DIR", std::nullopt);
    }
    std::string tmpPath() const { return tmp_.path().toStdString(); }
    std::string runtimePath() const { return runtime_.path().toStdString(); }
    // The path the program is expected to choose under TMPDIR: for user 1000 it ends in
    // /kalupa-1000. Nothing is created here; some tests put something at this path before the
    // program gets to it.
    std::string privateDir() const { return tmpPath() + "/kalupa-" + std::to_string(::geteuid()); }
    // The old setting is put back before the new one is made.
    void useRuntime(const std::string& value) {
        // Assigning without the reset would build the new object first. It would remember the
        // fixture's value as the old one, and then the destructor of the replaced object would
        // restore the outer value and undo the new setting.
        runtimeEnv_.reset();
        runtimeEnv_ = std::make_unique<ScopedEnv>("XDG_RUNTIME_DIR", value);
    }
    void useTmp(const std::string& value) {
        // The same order as in useRuntime, for the same reason.
        tmpEnv_.reset();
        tmpEnv_ = std::make_unique<ScopedEnv>("TMPDIR", value);
    }

    // Members are destroyed in reverse order, so the environment is put back before the
    // directories it names are deleted.
    QTemporaryDir tmp_;
    QTemporaryDir runtime_;
    std::unique_ptr<ScopedEnv> tmpEnv_;
    std::unique_ptr<ScopedEnv> runtimeEnv_;
};

// Hidden files are listed too, so a leftover scratch file would show whatever its name. The order
// is unspecified, which does not matter to the callers here because they expect a single entry. A
// missing directory throws.
std::vector<std::string> Entries(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

TEST_F(PreviewPageFile, GoesIntoThePrivateRuntimeDirectory) {
    useRuntime(runtimePath());
    const std::string page = kalupa::WritePreviewPage("<TABLE>\r\n");
    EXPECT_EQ(page, runtimePath() + "/kalupa.html");
    EXPECT_EQ(Slurp(page), "<TABLE>\r\n");
    EXPECT_EQ(Entries(runtimePath()),
              std::vector<std::string>{"kalupa.html"});  // no scratch file left
}

TEST_F(PreviewPageFile, RuntimeDirectoryWithATrailingSlash) {
    // The path must not get a second slash: the result is the same text as without the trailing
    // one.
    useRuntime(runtimePath() + "/");
    EXPECT_EQ(kalupa::WritePreviewPage("x"), runtimePath() + "/kalupa.html");
}

TEST_F(PreviewPageFile, RuntimeDirectoryOthersMayReadIsNotUsed) {
    ::chmod(runtimePath().c_str(), 0755);
    // Mode 0755 lets others list the directory. An unfit runtime directory is passed over in
    // favour of the one under TMPDIR and is not an error.
    useRuntime(runtimePath());
    EXPECT_EQ(kalupa::WritePreviewPage("x"), privateDir() + "/kalupa.html");
}

TEST_F(PreviewPageFile, RuntimeDirectoryThatIsALinkIsNotUsed) {
    const std::string link = tmpPath() + "/runtime-link";
    // The target has the right owner and mode 0700, so a check that followed the link would accept
    // it. Only looking at the link itself tells the two apart.
    fs::create_directory_symlink(runtimePath(), link);
    useRuntime(link);
    EXPECT_EQ(kalupa::WritePreviewPage("x"), privateDir() + "/kalupa.html");
    EXPECT_FALSE(fs::exists(runtimePath() + "/kalupa.html"));
}

TEST_F(PreviewPageFile, RelativeRuntimeDirectoryIsNotUsed) {
    useRuntime("relative/dir");
    EXPECT_EQ(kalupa::WritePreviewPage("x"), privateDir() + "/kalupa.html");
}

TEST_F(PreviewPageFile, PrivateTemporaryDirectoryIsCreatedForTheUserOnly) {
    const std::string page = kalupa::WritePreviewPage(Utf8ToText("<TD>žluťoučký</TD>"));
    EXPECT_EQ(page, privateDir() + "/kalupa.html");
    EXPECT_EQ(Slurp(page), Utf8ToText("<TD>žluťoučký</TD>"));
    struct stat st {};
    // lstat does not follow links, so a link to a directory would fail the S_ISDIR check below.
    ASSERT_EQ(::lstat(privateDir().c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The mask also covers the setuid, setgid and sticky bits, so the mode must be exactly 0700
    // with none of them set.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(st.st_uid, ::geteuid());
}

TEST_F(PreviewPageFile, SecondRunReplacesTheFirstPage) {
    // The first page is much longer than the second, so leftovers of the old content would show in
    // the comparison.
    kalupa::WritePreviewPage(std::string(5000, 'a'));
    const std::string page = kalupa::WritePreviewPage("short");
    EXPECT_EQ(Slurp(page), "short");
    EXPECT_EQ(Entries(privateDir()), std::vector<std::string>{"kalupa.html"});
}

TEST_F(PreviewPageFile, LinkPlantedAtThePagePathIsReplacedNotFollowed) {
    ::mkdir(privateDir().c_str(), 0700);
    const std::string victim = tmpPath() + "/victim.txt";
    Spit(victim, "precious");
    fs::create_symlink(victim, privateDir() + "/kalupa.html");

    const std::string page = kalupa::WritePreviewPage("<TABLE>");
    // Writing through the link would have overwritten this file. The link itself has to give way
    // to a new regular file.
    EXPECT_EQ(Slurp(victim), "precious");
    EXPECT_FALSE(fs::is_symlink(page));
    // symlink_status describes the entry itself; is_regular_file on the plain path would follow a
    // link and accept its target.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(page)));
    EXPECT_EQ(Slurp(page), "<TABLE>");
}

TEST_F(PreviewPageFile, DanglingLinkAtThePagePathCreatesNothingAtItsTarget) {
    ::mkdir(privateDir().c_str(), 0700);
    // This file does not exist. Opening the page path for creation would follow the link and make
    // it, which the test above, with its existing target, would not show.
    const std::string target = tmpPath() + "/planted.html";
    fs::create_symlink(target, privateDir() + "/kalupa.html");
    kalupa::WritePreviewPage("<TABLE>");
    EXPECT_FALSE(fs::exists(target));
}

TEST_F(PreviewPageFile, PrivateDirectoryThatIsALinkIsRefused) {
    const std::string elsewhere = tmpPath() + "/elsewhere";
    ::mkdir(elsewhere.c_str(), 0700);
    // The target directory belongs to the user and has mode 0700, so being a link is the sole
    // ground for the refusal.
    fs::create_directory_symlink(elsewhere, privateDir());
    // Unlike an unfit runtime directory, an unfit private directory has no further fallback, so
    // the call ends with an Error and writes nothing.
    EXPECT_THROW(kalupa::WritePreviewPage("x"), kalupa::Error);
    EXPECT_FALSE(fs::exists(elsewhere + "/kalupa.html"));
}

// The mode is set by a separate chmod because mkdir applies the umask: with 022, asking it for
// 0777 would give 0755, which others cannot write to.
TEST_F(PreviewPageFile, PrivateDirectoryOthersCanWriteToIsRefused) {
    ::mkdir(privateDir().c_str(), 0700);
    ::chmod(privateDir().c_str(), 0777);
    EXPECT_THROW(kalupa::WritePreviewPage("x"), kalupa::Error);
    EXPECT_FALSE(fs::exists(privateDir() + "/kalupa.html"));
}

TEST_F(PreviewPageFile, PlainFileInPlaceOfTheDirectoryIsRefused) {
    // The name is taken, but not by a directory. That it already exists must not be enough to
    // accept it.
    Spit(privateDir(), "not a directory");
    EXPECT_THROW(kalupa::WritePreviewPage("x"), kalupa::Error);
}

TEST_F(PreviewPageFile, PrivateDirectoryOfAnotherUserIsRefused) {
    // Changing the owner of a directory to another user needs root, so for other users the test is
    // reported as skipped and not as passed.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to give the directory away";
    }
    ::mkdir(privateDir().c_str(), 0700);
    ASSERT_EQ(::chown(privateDir().c_str(), 65534, 65534), 0);
    EXPECT_THROW(kalupa::WritePreviewPage("x"), kalupa::Error);
}

TEST_F(PreviewPageFile, MissingTemporaryDirectoryIsAnError) {
    // Both levels are missing. The program may create its own directory but not the parents of it.
    useTmp(tmpPath() + "/gone/deeper");
    try {
        kalupa::WritePreviewPage("x");
        FAIL();
    } catch (const kalupa::Error& e) {
        // The searched text stops before the user number, so it holds for whoever runs the test.
        EXPECT_NE(std::string(e.what()).find(tmpPath() + "/gone/deeper/kalupa-"), std::string::npos)
            << e.what();
    }
}

TEST_F(PreviewPageFile, DirectoryStandingAtThePagePathIsAnError) {
    ::mkdir(privateDir().c_str(), 0700);
    ::mkdir((privateDir() + "/kalupa.html").c_str(), 0700);
    ::mkdir((privateDir() + "/kalupa.html/inside").c_str(), 0700);
    // A file cannot be renamed over a directory, and the entry inside keeps the directory from
    // being removed as an empty one. The listing below then checks that the failed attempt left no
    // scratch file.
    EXPECT_THROW(kalupa::WritePreviewPage("x"), kalupa::Error);
    EXPECT_EQ(Entries(privateDir()), std::vector<std::string>{"kalupa.html"});
}

// ---------------------------------------------------------------- help files

TEST(HelpFiles, OpenTheBareNameInTheCurrentDirectory) {
    QTemporaryDir first;
    QTemporaryDir second;
    const QString old = QDir::currentPath();
    ShellRecorder recorder;
    // Two names times two directories give four addresses: 0 and 1 for the version history, 2 and
    // 3 for the help. The files do not exist, so the path in the current directory is expected.
    for (const char* name : {kalupa::kVersionHistoryFile, kalupa::kHelpFile}) {
        ASSERT_TRUE(QDir::setCurrent(first.path()));
        kalupa::OpenHelpFile(QString::fromLatin1(name));
        ASSERT_TRUE(QDir::setCurrent(second.path()));  // looked up at the time of the command
        kalupa::OpenHelpFile(QString::fromLatin1(name));
    }
    // Put back before the check of the size, because a failing ASSERT returns at once and would
    // leave the later tests in a directory that is about to be deleted.
    QDir::setCurrent(old);
    // ASSERT and not EXPECT: the lines below index the vector.
    ASSERT_EQ(recorder.urls.size(), 4u);
    EXPECT_EQ(recorder.urls[0], QUrl::fromLocalFile(first.filePath("verze.txt")));
    EXPECT_EQ(recorder.urls[1], QUrl::fromLocalFile(second.filePath("verze.txt")));
    EXPECT_EQ(recorder.urls[2], QUrl::fromLocalFile(first.filePath("napoveda.txt")));
    EXPECT_EQ(recorder.urls[3], QUrl::fromLocalFile(second.filePath("napoveda.txt")));
    EXPECT_TRUE(recorder.urls[0].isLocalFile());
}

TEST(HelpFiles, MissingFileIsHandedOnWithoutAnError) {
    QTemporaryDir empty;
    const QString old = QDir::currentPath();
    ShellRecorder recorder;
    QDir::setCurrent(empty.path());
    EXPECT_NO_THROW(kalupa::OpenHelpFile(QStringLiteral("verze.txt")));
    QDir::setCurrent(old);
    EXPECT_EQ(recorder.urls.size(), 1u);
}

TEST(HelpFiles, CurrentFolderThenBesideTheProgramThenTheInstalledDataFolder) {
    struct Case {
        const char* name;
        bool inCurrent, besideProgram, inData;
        int expectedFolder;  // 0 the current folder, 1 the program's, 2 the data folder
    };
    // The first folder that holds the file wins, so "build tree" takes the program's folder
    // although the data folder has a copy too. With no copy at all the answer is the path in the
    // current folder.
    const Case cases[] = {
        {"everywhere", true, true, true, 0},  {"current only", true, false, false, 0},
        {"build tree", false, true, true, 1}, {"installed", false, false, true, 2},
        {"nowhere", false, false, false, 0},
    };
    const QString old = QDir::currentPath();
    for (const Case& c : cases) {
        QTemporaryDir root;
        // HelpFilePath is given the program's folder but not the data folder, which it has to
        // derive: prefix/bin leads to prefix/share/kalupa.
        const QString folders[] = {root.filePath("cwd"), root.filePath("prefix/bin"),
                                   root.filePath("prefix/share/kalupa")};
        // In the same order as folders, so one index serves both arrays and expectedFolder.
        const bool present[] = {c.inCurrent, c.besideProgram, c.inData};
        for (int i = 0; i < 3; ++i) {
            // All three folders are made even where the file is absent, so the choice must depend
            // on the file and not on the folder.
            ASSERT_TRUE(QDir().mkpath(folders[i]));
            if (present[i]) {
                // Opening for writing creates an empty file, and the destructor closes it before
                // the lookup.
                QFile file(folders[i] + "/napoveda.txt");
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            }
        }
        const QString expected = folders[c.expectedFolder];
        ASSERT_TRUE(QDir::setCurrent(folders[0]));
        EXPECT_EQ(kalupa::HelpFilePath(QStringLiteral("napoveda.txt"), folders[1]),
                  expected + "/napoveda.txt")
            << c.name;
        // Left in every round before root is destroyed, since that deletes the folder that was
        // current.
        QDir::setCurrent(old);
    }
}

// ---------------------------------------------------------------- about window

enum class Style { Plain, UnderlineOnly, Other };

// Bold, italic and strike-out are looked at first, so a font that is both bold and underlined
// counts as Other. UnderlineOnly therefore proves that nothing else is set.
Style StyleOf(const QLabel* label) {
    const QFont& f = label->font();
    if (f.bold() || f.italic() || f.strikeOut()) {
        return Style::Other;
    }
    return f.underline() ? Style::UnderlineOnly : Style::Plain;
}

class AboutWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<kalupa::AboutWindow>();
        window->show();
        // The mouse tests need a window that is really on the screen. When this ASSERT fails in
        // SetUp, the body of the test is not run.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // A null point, which is the default, stands for the centre of the widget. The corner (0, 0)
    // is a null point as well and so cannot be aimed at.
    void moveTo(QWidget* widget, QPoint pos = {}) {
        QTest::mouseMove(widget, pos.isNull() ? widget->rect().center() : pos);
    }
    // A point of the window's own surface that no control covers.
    void moveToSurface() {
        const QPoint bare(4, 50);
        // Guards the fixed point against a changed layout: a control placed there would receive
        // the move instead of the window. A failure leaves this helper but not the calling test,
        // which goes on.
        ASSERT_EQ(window->childAt(bare), nullptr);
        moveTo(window.get(), bare);
    }
    std::unique_ptr<kalupa::AboutWindow> window;
};

TEST_F(AboutWindowTest, Design) {
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("O programu"));
    EXPECT_EQ(window->size(), QSize(289, 96));
    // Equal limits mean that the window cannot be resized.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowSystemMenuHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinMaxButtonsHint));

    EXPECT_EQ(window->version->text(), QStringLiteral("verze ???"));
    EXPECT_TRUE(window->version->font().bold());
    EXPECT_TRUE(window->version->font().italic());
    EXPECT_EQ(window->topLine->text(), QString());
    EXPECT_TRUE(window->topLine->wordWrap());
    EXPECT_EQ(window->mailLink->text(), QStringLiteral("kalupa@example.com"));
    EXPECT_EQ(window->webLink->text(), QStringLiteral("kalupa.example.com"));
    for (const QLabel* link : {window->mailLink, window->webLink}) {
        EXPECT_EQ(StyleOf(link), Style::Plain);
        EXPECT_EQ(link->font().pointSize(), 10);
        EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(Qt::blue));
    }

    EXPECT_EQ(window->okButton->text(), QStringLiteral("OK"));
    EXPECT_TRUE(window->okButton->isDefault());
    EXPECT_FALSE(window->okButton->icon().isNull());
    EXPECT_EQ(window->okButton->size(), QSize(65, 25));
    // The places are checked by halves of the 289 by 96 window: the button starts right of 144 and
    // below 48, the version text left of 144 and below 48.
    EXPECT_GT(window->okButton->x(), window->width() / 2);
    EXPECT_GT(window->okButton->y(), window->height() / 2);
    EXPECT_LT(window->version->x(), window->width() / 2);
    EXPECT_GT(window->version->y(), window->height() / 2);

    EXPECT_EQ(window->logo->geometry().topLeft().x() < 20, true);
    // The application icon, drawn for the screen's scale: one pixel of the
    // pixmap a device pixel.
    EXPECT_EQ(window->logo->size(), QSize(48, 48));
    const QPixmap logo = window->logo->pixmap();
    // At a scale of 2 the pixmap must hold 96 by 96 pixels and still measure 48 by 48 in the units
    // of the layout.
    EXPECT_EQ(logo.devicePixelRatio(), window->devicePixelRatioF());
    EXPECT_EQ(logo.deviceIndependentSize().toSize(), QSize(48, 48));
}

TEST_F(AboutWindowTest, OkClosesWithTheResultOk) {
    QTest::mouseClick(window->okButton, Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->result(), QDialog::Accepted);
}

TEST_F(AboutWindowTest, EnterPressesOk) {
    // The key goes to the window and not to the button, so it works through the default button.
    QTest::keyClick(window.get(), Qt::Key_Return);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->result(), QDialog::Accepted);
}

TEST_F(AboutWindowTest, MailLinkHasTheProductNameAsSubject) {
    ShellRecorder recorder;
    // The handler is called once directly and once through a click on the label. Both ways must
    // give the same address.
    window->openMail();
    QTest::mouseClick(window->mailLink, Qt::LeftButton);
    ASSERT_EQ(recorder.urls.size(), 2u);
    for (const QUrl& url : recorder.urls) {
        EXPECT_EQ(url.toString(), QStringLiteral("mailto:kalupa@example.com?subject=Kalupa"));
        EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
        EXPECT_EQ(url.query(), QStringLiteral("subject=Kalupa"));
    }
}

TEST_F(AboutWindowTest, WebLinkOpensTheHost) {
    ShellRecorder recorder;
    window->openWeb();
    QTest::mouseClick(window->webLink, Qt::LeftButton);
    ASSERT_EQ(recorder.urls.size(), 2u);
    for (const QUrl& url : recorder.urls) {
        EXPECT_EQ(url.toString(), QStringLiteral("http://kalupa.example.com"));
    }
}

TEST_F(AboutWindowTest, ClicksElsewhereOpenNothing) {
    ShellRecorder recorder;
    QTest::mouseClick(window->logo, Qt::LeftButton);
    QTest::mouseClick(window->version, Qt::LeftButton);
    // The same bare point that moveToSurface uses.
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(4, 50));
    EXPECT_TRUE(recorder.urls.empty());
}

TEST_F(AboutWindowTest, HoverUnderlinesALinkAndTheBareSurfaceClearsBoth) {
    // Hovering a link underlines that link and leaves the other alone. Clearing is left to the
    // bare surface, which is why both can be underlined at once further down.
    moveTo(window->mailLink);
    EXPECT_EQ(StyleOf(window->mailLink), Style::UnderlineOnly);
    EXPECT_EQ(StyleOf(window->webLink), Style::Plain);

    // Straight onto the web label: both stay underlined.
    moveTo(window->webLink);
    EXPECT_EQ(StyleOf(window->mailLink), Style::UnderlineOnly);
    EXPECT_EQ(StyleOf(window->webLink), Style::UnderlineOnly);

    // Other controls change nothing.
    for (QWidget* control :
         {static_cast<QWidget*>(window->logo), static_cast<QWidget*>(window->version),
          static_cast<QWidget*>(window->okButton), static_cast<QWidget*>(window->topLine)}) {
        moveTo(control);
        EXPECT_EQ(StyleOf(window->mailLink), Style::UnderlineOnly);
        EXPECT_EQ(StyleOf(window->webLink), Style::UnderlineOnly);
    }

    moveToSurface();
    EXPECT_EQ(StyleOf(window->mailLink), Style::Plain);
    EXPECT_EQ(StyleOf(window->webLink), Style::Plain);
}

TEST_F(AboutWindowTest, HoverSetsTheWholeStyle) {
    QFont font = window->mailLink->font();
    // Both links get bold and strike-out before the move. Hovering must replace the whole style
    // and not just add the underline, and the link that is not hovered must keep its altered font
    // until the surface is reached.
    font.setBold(true);
    font.setStrikeOut(true);
    window->mailLink->setFont(font);
    window->webLink->setFont(font);
    moveTo(window->mailLink);
    EXPECT_EQ(StyleOf(window->mailLink), Style::UnderlineOnly);
    EXPECT_EQ(StyleOf(window->webLink), Style::Other);
    moveToSurface();
    EXPECT_EQ(StyleOf(window->webLink), Style::Plain);
}

TEST_F(AboutWindowTest, HandlersCalledDirectly) {
    // The handlers run without any mouse event, so this checks their effect apart from how events
    // reach them. hoverNone must clear both links after both were underlined.
    window->hoverWeb();
    EXPECT_EQ(StyleOf(window->webLink), Style::UnderlineOnly);
    EXPECT_EQ(StyleOf(window->mailLink), Style::Plain);
    window->hoverMail();
    window->hoverNone();
    EXPECT_EQ(StyleOf(window->mailLink), Style::Plain);
    EXPECT_EQ(StyleOf(window->webLink), Style::Plain);
}

TEST_F(AboutWindowTest, LeavingTheWindowFromALinkKeepsItUnderlined) {
    moveTo(window->webLink);
    window->hide();  // the pointer is gone: no further moves reach the window
    EXPECT_EQ(StyleOf(window->webLink), Style::UnderlineOnly);
}

TEST_F(AboutWindowTest, EveryShowingStartsFromTheDesign) {
    // The first window is altered on purpose, in a link's style and in the version text, to show
    // that neither carries over to the next one.
    moveTo(window->mailLink);
    window->version->setText(QStringLiteral("Verze ") + QString::fromLatin1(kalupa::kVersionText));
    window.reset();
    // This window is never shown and gets no mouse move, so its state comes from construction
    // alone.
    auto again = std::make_unique<kalupa::AboutWindow>();
    EXPECT_EQ(StyleOf(again->mailLink), Style::Plain);
    EXPECT_EQ(StyleOf(again->webLink), Style::Plain);
    EXPECT_EQ(again->version->text(), QStringLiteral("verze ???"));
}

}  // namespace

int main(int argc, char** argv) {
    // The window tests need no display; ctest sets this too.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        // Must happen before QApplication is constructed, because the platform plugin is loaded
        // there. A value that is already set is kept.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The application object must exist before the first widget and live until the tests end. It
    // takes the Qt options out of argv, and InitGoogleTest then reads what remains.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
