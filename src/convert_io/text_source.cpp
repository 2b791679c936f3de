/*
 * Gives random access to input text, whether it comes from a regular file or a stream.
 * TextSource::Open reads a regular file in place, and collects anything else to its end, first in
 * memory and then in a nameless temporary file. Both kinds answer readAt() without moving a file
 * position, and it may return fewer bytes than asked; ReadExactly repeats it until the count is
 * full. System failures are thrown as ReadError, while a text too large for the grid is reported
 * through a flag.
 */
#include "convert_io/text_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/file_handle.h"

namespace kalupa {

namespace {

// A regular file read where it stands, from `base` on.
class FileSource : public TextSource {
public:
    FileSource(int fd, std::uint64_t base, std::uint64_t size)
        : fd_(fd), base_(base), size_(size) {}
    std::uint64_t size() const override { return size_; }
    std::size_t readAt(std::uint64_t offset, char* out, std::size_t count) const override {
        if (offset >= size_) {
            return 0;
        }
        // With base_ 100 and size_ 900, a request for 200 bytes at offset 850 is cut to 50 and
        // read from file position 950.
        count = static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - offset));
        for (;;) {
            const ssize_t n = ::pread(fd_, out, count, static_cast<off_t>(base_ + offset));
            if (n >= 0) {
                return static_cast<std::size_t>(n);
            }
            if (errno != EINTR) {
                throw ReadError::OfSystem(errno);
            }
        }
    }

protected:
    // Borrowed in FileSource, which does not close it, so the caller must keep it open while the
    // source is used. SpoolSource owns its descriptor and closes it.
    int fd_;
    std::uint64_t base_;
    std::uint64_t size_;
};

// What a stream delivered: in memory, or in a temporary file that is gone
// once closed.
class SpoolSource : public FileSource {
public:
    // A descriptor of -1 means that the whole text is in `memory`; otherwise it is in the file and
    // `memory` is empty.
    SpoolSource(std::string memory, int fd, std::uint64_t size)
        : FileSource(fd, 0, size), memory_(std::move(memory)) {}
    ~SpoolSource() override {
        if (fd_ >= 0) {
            FileClose(fd_);
        }
    }
    std::size_t readAt(std::uint64_t offset, char* out, std::size_t count) const override {
        if (fd_ >= 0) {
            return FileSource::readAt(offset, out, count);
        }
        if (offset >= memory_.size()) {
            return 0;
        }
        count = std::min<std::size_t>(count, memory_.size() - static_cast<std::size_t>(offset));
        std::memcpy(out, memory_.data() + offset, count);
        return count;
    }

private:
    std::string memory_;
};

std::string temporaryFolder() {
    const char* dir = std::getenv("TMPDIR");
    return dir != nullptr && dir[0] != '\0' ? dir : "/tmp";
}

// Whether the file system of `fd` keeps room for others after `more` bytes:
// a stream without end must not fill it.
bool roomFor(int fd, std::uint64_t more) {
    struct statvfs fs {};
    if (::fstatvfs(fd, &fs) != 0) {
        // An unknown amount of room does not stop the run; a full disk still shows up as a failed
        // write.
        return true;
    }
    const std::uint64_t free = static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize;
    const std::uint64_t whole = static_cast<std::uint64_t>(fs.f_blocks) * fs.f_frsize;
    // The larger of 1 GiB and a tenth of the file system stays free: 50 GiB of 500, but 1 GiB of
    // 5. Comparing free with more first keeps the unsigned subtraction from wrapping.
    const std::uint64_t kept = std::max<std::uint64_t>(std::uint64_t{1} << 30, whole / 10);
    return free > more && free - more >= kept;
}

// A file nobody else can open, removed at once; -1 on failure.
int anonymousFile() {
    const std::string folder = temporaryFolder();
#ifdef O_TMPFILE
    // O_TMPFILE makes a file that has no name at all. Where the file system does not support it,
    // the named file below loses its name right after creation and lives until its descriptor is
    // closed.
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) {
        return fd;
    }
#endif
    std::string path;
    const int named = FileCreateUnique(folder + "/kalupa-input-", path);
    if (named >= 0) {
        ::unlink(path.c_str());
    }
    return named;
}

}  // namespace

void ReadExactly(const TextSource& source, std::uint64_t offset, char* out, std::size_t count) {
    std::size_t got = 0;
    while (got < count) {
        const std::size_t n = source.readAt(offset + got, out + got, count - got);
        // Nothing more to read before the count is full means that the input is shorter than it
        // was when the caller chose the range.
        if (n == 0) {
            throw ReadError::InputChanged();
        }
        got += n;
    }
}

int AnonymousTemporaryFile() {
    return anonymousFile();
}

bool TemporaryRoomFor(int fd, std::uint64_t more) {
    return roomFor(fd, more);
}

std::string TemporaryFolder() {
    return temporaryFolder();
}

std::unique_ptr<TextSource> TextSource::Open(int fd, std::uint64_t gridLimit, bool& tooLarge) {
    tooLarge = false;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        throw ReadError::OfSystem(errno);
    }
    if (S_ISDIR(st.st_mode)) {
        throw ReadError::OfSystem(EISDIR);
    }
    if (S_ISREG(st.st_mode)) {
        const off_t at = ::lseek(fd, 0, SEEK_CUR);
        // Reading starts at the descriptor's current position, so bytes consumed earlier are not
        // part of the text. A position past the end gives an empty source.
        const std::uint64_t base = at > 0 ? static_cast<std::uint64_t>(at) : 0;
        const auto size = static_cast<std::uint64_t>(st.st_size);
        return std::make_unique<FileSource>(fd, base, size > base ? size - base : 0);
    }
    // A stream is kept whole: in memory up to a few megabytes, then in a
    // temporary file.
    constexpr std::size_t kInMemory = std::size_t{8} << 20;
    constexpr std::size_t kLongestLine = std::size_t{1} << 20;
    std::string memory;
    int spool = -1;
    std::uint64_t total = 0;
    std::uint64_t sinceBreak = 0;  // bytes since the last line break
    std::vector<char> piece(std::size_t{1} << 20);
    auto cleanUp = [&spool] {
        if (spool >= 0) {
            FileClose(spool);
        }
    };
    for (;;) {
        const std::int64_t n = FileRead(fd, piece.data(), piece.size());
        if (n < 0) {
            // Built before cleanUp(), whose close may change errno.
            const ReadError why = ReadError::OfSystem(errno);
            cleanUp();
            throw why;
        }
        if (n == 0) {
            break;
        }
        const auto got = static_cast<std::size_t>(n);
        total += got;
        std::size_t last = got;
        while (last > 0 && piece[last - 1] != '\n' && piece[last - 1] != '\r') {
            --last;
        }
        // `last` counts the bytes up to and including the last break: with 10 bytes and a break at
        // index 6 it is 7, leaving 3 in the open line. Without a break the whole piece adds to the
        // line carried over from earlier pieces.
        sinceBreak = last == 0 ? sinceBreak + got : got - last;
        // A line that long needs the grid, which takes no text this large.
        if (sinceBreak > kLongestLine && total > gridLimit) {
            cleanUp();
            tooLarge = true;
            return nullptr;
        }
        // Once the spool file exists no piece goes to memory again, so the order of the bytes is
        // kept.
        if (spool < 0 && memory.size() + got <= kInMemory) {
            memory.append(piece.data(), got);
            continue;
        }
        if (spool < 0) {
            spool = anonymousFile();
            // What was collected so far must go into the file before the current piece, which is
            // written further down.
            if (spool < 0 || !FileWriteAll(spool, memory.data(), memory.size())) {
                const ReadError why = ReadError::NotKept(ReadError::OfSystem(errno), false);
                cleanUp();
                throw why;
            }
            // Swapping with an empty string gives the megabytes back; clear() may keep the
            // capacity.
            std::string().swap(memory);
        }
        // Every 64 MB: the temporary folder keeps room for other programs.
        constexpr std::uint64_t kCheckEvery = std::uint64_t{64} << 20;
        // The quotients differ when this piece crosses a multiple of 64 MiB: from 63.5 to 64.5 MiB
        // they are 0 and 1. A piece is at most 1 MiB, so no multiple is skipped, and the room
        // asked for covers the stretch up to the next check.
        if ((total - got) / kCheckEvery != total / kCheckEvery && !roomFor(spool, kCheckEvery)) {
            cleanUp();
            throw ReadError::NoRoom(temporaryFolder(), false);
        }
        if (!FileWriteAll(spool, piece.data(), got)) {
            const ReadError why = ReadError::NotKept(ReadError::OfSystem(errno), false);
            cleanUp();
            throw why;
        }
    }
    // The source takes over the spool descriptor, or -1 with the text in memory, so cleanUp() must
    // not run any more.
    return std::make_unique<SpoolSource>(std::move(memory), spool, total);
}

}  // namespace kalupa
