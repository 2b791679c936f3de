/*
 * Sends markup either straight to a stream or device, or through a FileReplacement whose scratch
 * file takes the path's place in finish(). The first use opens the output, whichever of open(),
 * write(), position() or finish() it is. Text goes through write() in order, or through writeAt()
 * from several threads between position() and skipTo(). The first failure is kept and stops later
 * writes, so a caller can write on and look at the result at the end.
 */
#include "convert_io/markup_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "platform/file_handle.h"
#include "platform/parallel_for.h"
#include "platform/replace_file.h"
#include "platform/text_lines.h"

namespace kalupa {

namespace {

// A pipe's buffer is raised to this much (the most an unprivileged process
// may ask for, as Linux sets it by default): with the default 64 KiB the
// writer and the reader take turns every sixteen pages, and a run into a
// pipe spends more than half its time switching between them.
constexpr int kPipeBytes = 1 << 20;

void raisePipeBuffer(int fd) {
#ifdef F_SETPIPE_SZ
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) {
        return;
    }
    // A buffer that is already a megabyte or larger is left alone, so this cannot shrink one.
    const int now = ::fcntl(fd, F_GETPIPE_SZ);
    if (now >= 0 && now < kPipeBytes) {
        // Refused past the user's limits: the pipe stays as it was.
        ::fcntl(fd, F_SETPIPE_SZ, kPipeBytes);
    }
#else
    (void)fd;
#endif
}

}  // namespace

MarkupFile::MarkupFile(Options options) : options_(std::move(options)) {}

MarkupFile::~MarkupFile() {
    // Standard output stays open, and the scratch file's descriptor is left to replacement_; only
    // a descriptor from FileCreate is closed here.
    if (own_) {
        FileClose(fd_);
    }
}

bool MarkupFile::open() {
    // Only the first call tries. After a failure fd_ stays -1, so later writes return at once and
    // the first reason stands.
    if (opened_) {
        return fd_ >= 0;
    }
    opened_ = true;
    if (!options_.path) {
        fd_ = STDOUT_FILENO;
        raisePipeBuffer(fd_);
        return true;
    }
    const std::string& path = *options_.path;
    struct stat st {};
    // stat follows links, so a link to a device is written directly. A path that does not exist
    // fails here and goes on to the replacement below.
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        fd_ = FileCreate(path);
        own_ = fd_ >= 0;
        if (fd_ < 0) {
            failedWith(OutputFailure::Step::Create, errno);
            return false;
        }
        raisePipeBuffer(fd_);
        return true;
    }
    SystemError error;
    replacement_ = std::make_unique<FileReplacement>();
    FileReplacement::Options replacing;
    replacing.removeAbandoned = options_.removeAbandoned;
    // Must come before Begin creates the file. Both ways out release the signals: forget() after a
    // failure, watch() after success.
    signals_.holdSignals();
    if (!replacement_->Begin(path, error, replacing)) {
        signals_.forget();
        failedWith(OutputFailure::Step::Create, error.code);
        return false;
    }
    signals_.watch(replacement_->scratchPath());
    fd_ = replacement_->handle();
    return true;
}

void MarkupFile::write(std::string_view bytes) {
    if (!open()) {
        return;
    }
    if (options_.encoding == TextEncoding::Windows1250) {
        put(bytes);
        return;
    }
    // One byte is one character: any piece converts on its own, so a large
    // piece is converted in parts side by side and written in order.
    const std::vector<std::string_view> parts =
        LineAlignedParts(bytes, std::size_t{256} << 10, options_.threads);
    std::vector<std::string> converted(parts.size());
    // Each part fills its own element, so the threads need no lock; the loop below restores the
    // order.
    RunInParts(static_cast<int>(parts.size()), [&](int k) {
        const auto i = static_cast<std::size_t>(k);
        converted[i] = EncodeText(parts[i], options_.encoding);
    });
    for (const std::string& part : converted) {
        put(part);
    }
}

bool MarkupFile::failed() const {
    return opened_ && !ok_;
}

std::optional<std::uint64_t> MarkupFile::position() {
    if (!open()) {
        return std::nullopt;
    }
    struct stat st {};
    const int flags = ::fcntl(fd_, F_GETFL);
    // With O_APPEND, as from a shell's ">>", Linux puts even pwrite's bytes at the end, so such an
    // output must go through write().
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 || (flags & O_APPEND) != 0) {
        return std::nullopt;
    }
    const off_t at = ::lseek(fd_, 0, SEEK_CUR);
    return at < 0 ? std::nullopt : std::optional<std::uint64_t>(static_cast<std::uint64_t>(at));
}

// pwrite leaves the descriptor's own position alone, so threads with separate ranges do not
// disturb one another. That is also why skipTo() must follow before the next write().
void MarkupFile::writeAt(std::uint64_t offset, std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (ok_ && left > 0) {
        const ssize_t n = ::pwrite(fd_, p, left, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Zero bytes written for a non-empty request counts as EIO; going on could loop forever.
        if (n <= 0) {
            failedWith(OutputFailure::Step::Write, n < 0 ? errno : EIO);
            return;
        }
        p += n;
        offset += static_cast<std::uint64_t>(n);
        left -= static_cast<std::size_t>(n);
    }
}

void MarkupFile::skipTo(std::uint64_t offset) {
    ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET);
}

bool MarkupFile::finish() {
    // Opening here means that a run without any markup still produces an empty file.
    if (!open() || !ok_) {
        return false;
    }
    SystemError error;
    if (replacement_) {
        const bool committed = replacement_->Commit(error);
        // The watch lasts through Commit, so that a signal during it can still remove the scratch
        // file. It ends whether or not Commit succeeded.
        signals_.forget();
        if (!committed) {
            failedWith(OutputFailure::Step::Write, error.code);
            return false;
        }
    } else if (own_) {
        // Cleared before closing, so that the destructor does not close the same number again,
        // which may by then belong to another file.
        own_ = false;
        if (!FileClose(fd_)) {
            failedWith(OutputFailure::Step::Write, errno);
            return false;
        }
    }
    return true;
}

OutputFailure MarkupFile::failure() const {
    std::lock_guard lock(mutex_);
    return failure_;
}

void MarkupFile::put(std::string_view bytes) {
    if (ok_ && !FileWriteAll(fd_, bytes.data(), bytes.size())) {
        failedWith(OutputFailure::Step::Write, errno);
    }
}

void MarkupFile::failedWith(OutputFailure::Step step, int code) {
    std::lock_guard lock(mutex_);
    // Several threads can fail at once: the first one's step and code are stored together under
    // the lock, later ones are dropped.
    if (ok_) {
        failure_ = {step, code};
        ok_ = false;
    }
}

}  // namespace kalupa
