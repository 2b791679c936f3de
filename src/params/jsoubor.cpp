/*
 * Reads and writes text files by line over a raw file handle. Reading goes through a 64 KiB buffer
 * that nextByte refills, while position tracks the last byte consumed and, with fileSize, decides
 * where the file ends. A successful Open must come before ReadLine, and Close before the object
 * can open another file.
 */
#include "params/Jsoubor.h"

#include <sys/stat.h>

#include "platform/file_handle.h"

namespace kalupa {

bool JSoubor::Open(const std::string& name, const std::string& mode) {
    lineCount = 0;
    if (handle != -1) {
        return false;
    }
    if (mode == "r") {
        handle = FileOpenRead(name);
        struct stat st {};
        if (handle != -1 && ::fstat(handle, &st) == 0 && S_ISDIR(st.st_mode)) {
            // A folder opens for reading on POSIX, but it is no file to read.
            FileClose(handle);
            handle = -1;
        }
        if (handle != -1) {
            // The size is taken once, so bytes appended later are not read. Position starts at -1,
            // before the first byte, which makes AtEnd true at once for an empty file.
            fileSize = FileSeek(handle, 0, SeekOrigin::End);
            FileSeek(handle, 0, SeekOrigin::Begin);
            position = -1;
            buffer_.clear();
            bufferPos_ = 0;
        }
    } else {
        handle = FileCreate(name);
    }
    return handle != -1;
}

bool JSoubor::OpenUnique(const std::string& prefix, std::string& createdName) {
    lineCount = 0;
    if (handle != -1) {
        return false;
    }
    handle = FileCreateUnique(prefix, createdName);
    return handle != -1;
}

bool JSoubor::Close() {
    if (handle == -1) {
        return true;
    }
    const bool ok = FileClose(handle);
    handle = -1;
    return ok;
}

bool JSoubor::nextByte(char& byte) {
    if (bufferPos_ == buffer_.size()) {
        buffer_.resize(1 << 16);
        // A failed read and the end of the file both leave the buffer empty and return false.
        const std::int64_t n = FileRead(handle, buffer_.data(), buffer_.size());
        buffer_.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        bufferPos_ = 0;
        if (buffer_.empty()) {
            return false;
        }
    }
    byte = buffer_[bufferPos_++];
    return true;
}

std::string JSoubor::ReadLine() {
    std::string line;
    for (;;) {
        // Dropped CR and NUL bytes count as well. For "ab", CR, LF the size is 4 and position ends
        // at 3, so AtEnd holds.
        ++position;
        if (position >= fileSize) {
            break;
        }
        char byte = 0;
        if (!nextByte(byte)) {
            // The file shrank since it was opened: the rest reads as its end.
            position = fileSize;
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
    ++lineCount;
    return line;
}

bool JSoubor::WriteLine(std::string_view text) {
    std::string bytes(text);
    bytes += "\r\n";
    const bool ok = handle != -1 && FileWriteAll(handle, bytes.data(), bytes.size());
    ++lineCount;
    return ok;
}

}  // namespace kalupa
