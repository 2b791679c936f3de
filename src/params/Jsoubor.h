#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kalupa {

// A text file read or written line by line, as bytes: no code-page conversion,
// no trimming. Reading ends a line at LF and drops every CR and NUL; at the end
// of the file every further line reads as empty text. Writing puts CR LF after
// each line.
class JSoubor {
public:
    JSoubor() = default;
    JSoubor(const JSoubor&) = delete;
    JSoubor& operator=(const JSoubor&) = delete;
    // Releases the object only; the owner closes the file.
    ~JSoubor() = default;

    // Mode exactly "r" opens an existing file for reading; any other mode
    // creates the file, or empties an existing one, for writing. False, with
    // the open file left untouched, when a file is already open.
    bool Open(const std::string& name, const std::string& mode);
    // Opens a new file for writing whose name starts with `prefix` and is
    // unique; `createdName` receives the name.
    bool OpenUnique(const std::string& prefix, std::string& createdName);
    // Closes an open file; harmless when none is. False when closing failed.
    bool Close();

    std::string ReadLine();
    // Writes the text and CR LF; false when not every byte was written.
    bool WriteLine(std::string_view text);
    // Every byte of a file opened for reading has been consumed.
    bool AtEnd() const { return position + 1 >= fileSize; }

    int handle = -1;
    int lineCount = 0;
    std::int64_t fileSize = 0;
    std::int64_t position = -1;

private:
    bool nextByte(char& byte);

    std::string buffer_;
    std::size_t bufferPos_ = 0;
};

}  // namespace kalupa
