// The converter's input and output: the reasons a read fails in both
// languages, and the markup's file made, replaced whole and failing as the
// converter reports it.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "convert_io/markup_file.h"
#include "convert_io/read_error.h"
#include "convert_io/text_source.h"
#include "platform/cp1250.h"
#include "platform/file_handle.h"
#include "test_support.h"

namespace kalupa {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// Each failure reads wholly in one language: the program's words and the
// system's reason alike.
TEST(ReadError, EachTextInOneLanguage) {
    struct Case {
        ReadError error;
        std::string english;
        std::string czech;  // UTF-8
    };
    const std::vector<Case> cases = {
        {ReadError::OfSystem(EISDIR), "Is a directory", "je to adresář"},
        {ReadError::OfSystem(ENOENT), "No such file or directory",
         "adresář nebo soubor neexistuje"},
        {ReadError::InputChanged(), "the input changed while it was read",
         "vstup se během čtení změnil"},
        {ReadError::NotKept(ReadError::OfSystem(ENOSPC), false),
         "cannot keep the input in a temporary file: No space left on device",
         "vstup nelze uchovat v dočasném souboru: na zařízení není volné místo"},
        {ReadError::NotKept(ReadError::OfSystem(EACCES), true),
         "cannot keep the decoded text in a temporary file: Permission denied",
         "dekódovaný text nelze uchovat v dočasném souboru: přístup odepřen"},
        // A folder's name stays as it is in either language, Czech letters too.
        {ReadError::NoRoom("/var/čaj", false),
         "cannot keep the input in a temporary file: /var/čaj has too little free space left",
         "vstup nelze uchovat v dočasném souboru: v /var/čaj zbývá příliš málo volného místa"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cp1250::toUtf8(c.error.text(Language::English)), c.english);
        EXPECT_EQ(cp1250::toUtf8(c.error.text(Language::Czech)), c.czech);
        EXPECT_EQ(cp1250::toUtf8(c.error.what()), c.czech);
    }
}

TEST(TextSource, FolderIsRefusedInBothLanguages) {
    TempDir dir;
    const int fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    bool tooLarge = false;
    try {
        TextSource::Open(fd, 1 << 20, tooLarge);
        ADD_FAILURE() << "a folder was read";
    } catch (const ReadError& e) {
        EXPECT_EQ(e.text(Language::English), "Is a directory");
        EXPECT_EQ(cp1250::toUtf8(e.text(Language::Czech)), "je to adresář");
    }
    ::close(fd);
}

// A file that became shorter than its size said is no silent short read.
TEST(TextSource, ShortenedFileIsAReadError) {
    TempDir dir;
    const std::string path = dir.file("in.txt");
    WriteBytes(path, "a\tb\nc\td\n");
    const int fd = FileOpenRead(path);
    ASSERT_GE(fd, 0);
    bool tooLarge = false;
    const auto source = TextSource::Open(fd, 1 << 20, tooLarge);
    ASSERT_EQ(source->size(), 8u);
    ASSERT_EQ(::truncate(path.c_str(), 3), 0);
    char bytes[8];
    try {
        ReadExactly(*source, 0, bytes, sizeof bytes);
        ADD_FAILURE() << "the short read passed";
    } catch (const ReadError& e) {
        EXPECT_EQ(e.text(Language::English), "the input changed while it was read");
    }
    FileClose(fd);
}

TEST(MarkupFile, ReplacesTheOldFileOnlyWhenFinished) {
    TempDir dir;
    const std::string path = dir.file("out.html");
    WriteBytes(path, "old");
    {
        MarkupFile out({.path = path, .encoding = TextEncoding::Utf8});
        out.write(
            "<td>\xE8"
            "aj</td>");  // "čaj" in the program's text
        EXPECT_FALSE(out.failed());
        EXPECT_EQ(ReadBytes(path), "old");
        ASSERT_TRUE(out.finish());
    }
    EXPECT_EQ(ReadBytes(path), "<td>čaj</td>");
    // Ended before it was finished (a failed run): the old file stays.
    {
        MarkupFile out({.path = path});
        out.write("new");
    }
    EXPECT_EQ(ReadBytes(path), "<td>čaj</td>");
}

TEST(MarkupFile, FailuresNameTheirStep) {
    TempDir dir;
    struct Case {
        std::string path;
        OutputFailure::Step step;
        int code;
    };
    const std::vector<Case> cases = {
        {dir.file("missing/out.html"), OutputFailure::Step::Create, ENOENT},
        {"/dev/full", OutputFailure::Step::Write, ENOSPC},
    };
    for (const Case& c : cases) {
        MarkupFile out({.path = c.path});
        out.write(std::string(1 << 16, 'x'));
        EXPECT_TRUE(out.failed()) << c.path;
        EXPECT_FALSE(out.finish()) << c.path;
        EXPECT_EQ(out.failure().step, c.step) << c.path;
        EXPECT_EQ(out.failure().code, c.code) << c.path;
    }
}

// Into a pipe the markup goes through a buffer of a megabyte, so that the
// writer and the reader do not take turns every sixteen pages; every byte
// arrives in order.
TEST(MarkupFile, PipeTakesTheMarkupInLargeSteps) {
    TempDir dir;
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    std::string markup;
    for (int i = 0; markup.size() < (std::size_t{3} << 20); ++i) {
        markup += "<td>" + std::to_string(i) + "</td>\r\n";
    }
    std::string got;
    std::thread reading;
    {
        MarkupFile out({.path = fifo});
        EXPECT_TRUE(out.open());
        EXPECT_GE(::fcntl(reader, F_GETPIPE_SZ), 1 << 20);
        // Read only once the writer holds the pipe open: a read before it
        // finds the pipe's end, and the writer would then wait for good.
        reading = std::thread([&] {
            ::fcntl(reader, F_SETFL, 0);  // blocking from here on
            char piece[1 << 16];
            for (;;) {
                const ssize_t n = ::read(reader, piece, sizeof piece);
                if (n <= 0) {
                    break;
                }
                got.append(piece, static_cast<std::size_t>(n));
            }
        });
        out.write(markup);
        EXPECT_TRUE(out.finish());
    }
    reading.join();
    ::close(reader);
    EXPECT_EQ(got, markup);
}

}  // namespace
}  // namespace kalupa
