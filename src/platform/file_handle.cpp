/*
 * Wraps the POSIX calls on file descriptors and builds whole-file reading on top of them. Opening,
 * reading and writing repeat a call that a signal interrupted, so callers see only real failures,
 * with the reason in errno. ReadWholeFile opens a path and passes the descriptor to ReadAll, which
 * reads through FileRead and reports the reason in both errno and its error argument.
 */
#include "platform/file_handle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/huge_pages.h"

namespace kalupa {

int FileOpenRead(const std::string& path) {
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

int FileCreate(const std::string& path) {
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

int FileCreateUnique(const std::string& prefix, std::string& createdPath) {
    std::vector<char> name(prefix.begin(), prefix.end());
    const char suffix[] = "XXXXXX";
    // sizeof counts the terminating NUL, which mkostemp needs. It overwrites the six X in place,
    // hence the writable vector instead of the constant prefix.
    name.insert(name.end(), suffix, suffix + sizeof suffix);
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) {
        createdPath.assign(name.data());
    }
    return fd;
}

std::int64_t FileSeek(int handle, std::int64_t offset, SeekOrigin origin) {
    const int whence = origin == SeekOrigin::Begin ? SEEK_SET
                       : origin == SeekOrigin::End ? SEEK_END
                                                   : SEEK_CUR;
    return ::lseek(handle, static_cast<off_t>(offset), whence);
}

std::int64_t FileRead(int handle, void* buffer, std::size_t count) {
    ssize_t n = 0;
    do {
        n = ::read(handle, buffer, count);
    } while (n < 0 && errno == EINTR);
    return n;
}

bool FileWriteAll(int handle, const void* buffer, std::size_t count) {
    const char* p = static_cast<const char*>(buffer);
    while (count > 0) {
        const ssize_t n = ::write(handle, p, count);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // A short write is no failure: of 100 bytes with 60 taken, the next turn offers the
        // remaining 40.
        p += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

bool FileFlush(int handle) {
    // fsync answers EINVAL or EROFS for a descriptor that cannot be synced, such as a pipe; that
    // counts as success.
    return ::fsync(handle) == 0 || errno == EINVAL || errno == EROFS;
}

bool FileClose(int handle) {
    // Not repeated on EINTR: Linux has released the descriptor by then, and a second close could
    // hit one that another thread has just opened.
    return ::close(handle) == 0;
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool ReadAll(int handle, std::string& content, SystemError& error, std::size_t limit) {
    struct stat st {};
    const bool known = ::fstat(handle, &st) == 0;
    // Opening a directory for reading succeeds, so it has to be refused here.
    if (known && S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        error.code = EISDIR;
        return false;
    }
    auto tooLarge = [&] {
        content.clear();
        errno = EFBIG;
        error.code = EFBIG;
        return false;
    };
    if (known && S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) > limit) {
        return tooLarge();
    }
    // A regular file is read straight into a string of its size; whatever
    // else comes (a pipe, a file that grew meanwhile) is appended in pieces.
    content.clear();
    // The code is taken from errno before anything else can change it; a partial content is not
    // handed out.
    auto failed = [&] {
        error.code = errno;
        content.clear();
        return false;
    };
    if (known && S_ISREG(st.st_mode) && st.st_size > 0) {
        // The advice for huge pages must come before resize, which touches every page by filling
        // it with zeros.
        ReserveHuge(content, static_cast<std::size_t>(st.st_size));
        content.resize(static_cast<std::size_t>(st.st_size));
        std::size_t size = 0;
        while (size < content.size()) {
            const std::int64_t n = FileRead(handle, content.data() + size, content.size() - size);
            if (n < 0) {
                return failed();
            }
            if (n == 0) {
                break;
            }
            size += static_cast<std::size_t>(n);
        }
        // Cuts off the zeros left when the file ended before the size fstat gave.
        content.resize(size);
    }
    // The rest comes in pieces that are joined once at the end: memory stays
    // at twice what arrived, and a stream refused at the limit never needed
    // more than the limit.
    constexpr std::size_t kPiece = std::size_t{4} << 20;
    std::vector<std::string> pieces;
    std::size_t total = content.size();
    char buffer[1 << 16];
    // Regular files pass here too: one that had 100 bytes at fstat and has 130 now gets its last
    // 30 from this loop.
    for (;;) {
        const std::int64_t n = FileRead(handle, buffer, sizeof buffer);
        if (n < 0) {
            return failed();
        }
        if (n == 0) {
            break;
        }
        total += static_cast<std::size_t>(n);
        if (total > limit) {
            return tooLarge();
        }
        // A piece takes a read only if it fits within the reserved 4 MiB, so appending never
        // reallocates it.
        if (pieces.empty() || pieces.back().size() + static_cast<std::size_t>(n) > kPiece) {
            pieces.emplace_back().reserve(kPiece);
        }
        pieces.back().append(buffer, static_cast<std::size_t>(n));
    }
    if (total > content.size()) {
        content.reserve(total);
        for (const std::string& piece : pieces) {
            content += piece;
        }
    }
    return true;
}

bool ReadWholeFile(const std::string& path, std::string& content, SystemError& error,
                   std::size_t limit) {
    const int fd = FileOpenRead(path);
    if (fd < 0) {
        error.code = errno;
        return false;
    }
    const bool ok = ReadAll(fd, content, error, limit);
    // FileClose may overwrite errno, and the caller is to find the reason ReadAll left there.
    const int err = errno;
    FileClose(fd);
    errno = err;
    return ok;
}

}  // namespace kalupa
