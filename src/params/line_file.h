#pragma once

#include <cstdint>
#include <string>

namespace kalupa {

// A text file read line by line, as bytes: no code-page conversion, no
// trimming. A line ends at LF, and every CR and NUL is dropped; at the end of
// the file every further line reads as empty text. The file is closed when
// the object ends.
class LineFile {
public:
    LineFile() = default;
    LineFile(const LineFile&) = delete;
    LineFile& operator=(const LineFile&) = delete;
    ~LineFile();

    // Opens an existing regular file (no folder, device or FIFO); its size is
    // taken now. False, with the open file left untouched, when a file is
    // already open.
    bool Open(const std::string& path);
    // Closes an open file; harmless when none is. False when closing failed.
    bool Close();
    bool isOpen() const { return handle_ != -1; }

    std::string ReadLine();
    // Every byte of the file has been consumed.
    bool AtEnd() const { return position_ + 1 >= size_; }
    // The file's size when it was opened, and the lines read since.
    std::int64_t size() const { return size_; }
    int linesRead() const { return linesRead_; }

private:
    bool nextByte(char& byte);

    int handle_ = -1;
    int linesRead_ = 0;
    std::int64_t size_ = 0;
    std::int64_t position_ = -1;
    std::string buffer_;
    std::size_t bufferPos_ = 0;
};

}  // namespace kalupa
