#include "params/line_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/file_handle.h"

namespace kalupa {

LineFile::~LineFile() {
    Close();
}

bool LineFile::Open(const std::string& path) {
    if (handle_ != -1) {
        return false;
    }
    linesRead_ = 0;
    // Not blocking: opening a FIFO for reading would wait for a writer.
    do {
        handle_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } while (handle_ < 0 && errno == EINTR);
    struct stat st {};
    if (handle_ != -1 && (::fstat(handle_, &st) != 0 || !S_ISREG(st.st_mode))) {
        // A folder, a device or a FIFO opens for reading on POSIX, but it is
        // no file to read: a device may never end, a FIFO waits for its writer.
        FileClose(handle_);
        handle_ = -1;
    }
    if (handle_ == -1) {
        return false;
    }
    size_ = FileSeek(handle_, 0, SeekOrigin::End);
    FileSeek(handle_, 0, SeekOrigin::Begin);
    position_ = -1;
    buffer_.clear();
    bufferPos_ = 0;
    return true;
}

bool LineFile::Close() {
    if (handle_ == -1) {
        return true;
    }
    const bool ok = FileClose(handle_);
    handle_ = -1;
    return ok;
}

bool LineFile::nextByte(char& byte) {
    if (bufferPos_ == buffer_.size()) {
        buffer_.resize(1 << 16);
        const std::int64_t n = FileRead(handle_, buffer_.data(), buffer_.size());
        buffer_.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        bufferPos_ = 0;
        if (buffer_.empty()) {
            return false;
        }
    }
    byte = buffer_[bufferPos_++];
    return true;
}

std::string LineFile::ReadLine() {
    std::string line;
    for (;;) {
        ++position_;
        if (position_ >= size_) {
            break;
        }
        char byte = 0;
        if (!nextByte(byte)) {
            // The file shrank since it was opened: the rest reads as its end.
            position_ = size_;
            break;
        }
        if (byte == '\n') {
            break;
        }
        if (byte == '\r' || byte == '\0') {
            continue;
        }
        line.push_back(byte);
    }
    ++linesRead_;
    return line;
}

}  // namespace kalupa
