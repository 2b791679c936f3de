#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/error.h"

// Thin file-handle calls over POSIX, the shape the line file and the file
// commands expect: a handle is an int, -1 when the call failed.
namespace kalupa {

enum class SeekOrigin { Begin, Current, End };

int FileOpenRead(const std::string& path);
// Creates the file, or truncates an existing one, for writing.
int FileCreate(const std::string& path);
// Creates a new file with a unique name that starts with `prefix`, readable and
// writable by the owner only; `createdPath` receives its name.
int FileCreateUnique(const std::string& prefix, std::string& createdPath);
std::int64_t FileSeek(int handle, std::int64_t offset, SeekOrigin origin);
// Bytes read, 0 at the end, -1 on error; interrupted calls are repeated.
std::int64_t FileRead(int handle, void* buffer, std::size_t count);
// Writes all bytes; false when any of them could not be written.
bool FileWriteAll(int handle, const void* buffer, std::size_t count);
// False when the data could not be flushed or the handle not closed.
bool FileClose(int handle);
bool FileFlush(int handle);

// A regular file (or a link to one) exists at the path.
bool FileExists(const std::string& path);

// Reads everything that is left to read from a handle; false (and `error` set) on failure. More
// than `limit` bytes fail with errno EFBIG: a regular file at once by its size, a stream as soon as
// it passes it.
bool ReadAll(int handle, std::string& content, SystemError& error, std::size_t limit = SIZE_MAX);

// Reads a whole file; false (and `error` set) on failure.
bool ReadWholeFile(const std::string& path, std::string& content, SystemError& error,
                   std::size_t limit = SIZE_MAX);

}  // namespace kalupa
