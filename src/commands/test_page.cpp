/*
 * Joins the pieces of a test page and stores a page's bytes under a fixed name in a directory that
 * others cannot write to. WriteTestPage gets the directory from TestPageDirectory, fills a new
 * file under a random name there and renames it over the page, so that a reader finds the old page
 * or the complete new one. Directory and file failures are thrown as Error.
 */
#include "commands/test_page.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>

#include "cells/text_lines.h"
#include "commands/file_error.h"
#include "platform/cp1250.h"
#include "platform/error.h"

namespace kalupa {
namespace {

// The size test keeps the root: "/run/x//" becomes "/run/x", but "/" stays "/".
std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

// A real directory (lstat: no link), owned by this user, writable by nobody
// else. With `exactMode`, also exactly mode 0700.
bool IsPrivateDirectory(const std::string& path, bool exactMode, std::string& reason) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        reason = "není to adresář";
        return false;
    }
    if (st.st_uid != ::geteuid()) {
        reason = "adresář patří jinému uživateli";
        return false;
    }
    // The exact test covers the set-id and sticky bits too: 0700 passes, 01700 and 0500 fail. The
    // other looks at two bits only: 0755 passes, 0775 fails.
    if (exactMode ? (st.st_mode & 07777) != 0700 : (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        reason = "do adresáře mohou zapisovat i jiní uživatelé";
        return false;
    }
    return true;
}

Error DirectoryError(const std::string& path, const std::string& reason) {
    return Error(cp1250::fromUtf8("Adresář pro testovací stránku „" + path + "“ nelze použít: " + reason + "."));
}

std::string RandomSuffix() {
    static std::random_device device;
    static std::mt19937_64 engine(device());
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // Both ends are included and sizeof counts the terminating NUL: 63 - 2 gives 61, the index of
    // the last character.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 2);
    std::string out;
    for (int i = 0; i < 10; ++i) {
        out.push_back(alphabet[pick(engine)]);
    }
    return out;
}

}  // namespace

std::string TestPageText(std::string_view before, std::string_view output, std::string_view after) {
    std::string joined;
    joined.reserve(before.size() + output.size() + after.size());
    joined.append(before).append(output).append(after);
    // Normalized after joining, so that a line break split between two pieces is seen whole.
    return NormalizeLineBreaks(joined);
}

std::string TestPageDirectory() {
    std::string reason;
    // An unset, relative or unsuitable runtime directory is no error: the reason is dropped and
    // the temporary folder is tried.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] == '/') {
        const std::string dir = WithoutTrailingSlashes(runtime);
        if (IsPrivateDirectory(dir, true, reason)) {
            return dir;
        }
    }
    std::string tmp = "/tmp";
    if (const char* env = std::getenv("TMPDIR"); env != nullptr && env[0] == '/') {
        tmp = WithoutTrailingSlashes(env);
    }
    const std::string dir = (tmp == "/" ? std::string() : tmp) + "/kalupa-" + std::to_string(::geteuid());
    // EEXIST is accepted because an earlier call may have made the directory; the check below
    // decides whether it can be used.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        throw DirectoryError(dir, std::strerror(errno));
    }
    if (!IsPrivateDirectory(dir, false, reason)) {
        throw DirectoryError(dir, reason);
    }
    return dir;
}

std::string WriteTestPage(std::string_view pageBytes) {
    const std::string dir = TestPageDirectory();
    const std::string page = dir + "/" + kTestPageName;

    // The file is made, removed and renamed relative to this descriptor, so all the steps stay in
    // one directory even if its path changes meanwhile.
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0) {
        throw DirectoryError(dir, std::strerror(errno));
    }
    // A fresh name beside the page: O_EXCL | O_NOFOLLOW refuse anything that
    // already stands there, a planted link included.
    std::string tmpName;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tmpName = std::string(".") + kTestPageName + "." + RandomSuffix();
        fd = ::openat(dirFd, tmpName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        // A taken name or an interrupted call gets another try with a new name; any other error
        // would only repeat.
        if (fd < 0 && errno != EEXIST && errno != EINTR) {
            break;
        }
    }
    if (fd < 0) {
        // Saved first, because close may change errno.
        const int err = errno;
        ::close(dirFd);
        throw FileError(FileAction::Create, page, std::strerror(err));
    }
    // Expects the page's descriptor to be closed already. The code comes by value, so the calls
    // here cannot overwrite it.
    auto fail = [&](int err) {
        ::unlinkat(dirFd, tmpName.c_str(), 0);
        ::close(dirFd);
        return FileError(FileAction::Write, page, std::strerror(err));
    };
    const char* p = pageBytes.data();
    std::size_t left = pageBytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int err = errno;
            ::close(fd);
            throw fail(err);
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    // Some file systems report a failed write only at close, so the page is not renamed into place
    // before this succeeds.
    if (::close(fd) != 0) {
        throw fail(errno);
    }
    // rename replaces the directory entry itself: a link at the page's path is
    // replaced by the page, its target is never touched.
    if (::renameat(dirFd, tmpName.c_str(), dirFd, kTestPageName) != 0) {
        throw fail(errno);
    }
    ::close(dirFd);
    return page;
}

}  // namespace kalupa
