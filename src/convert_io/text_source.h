#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "convert_io/read_error.h"

namespace kalupa {

// The table's text, read in pieces as often as the conversion needs: a
// regular file, or what a stream (a pipe, a device) delivered, kept in memory
// while it is small and in a temporary file of its own beyond.
class TextSource {
public:
    virtual ~TextSource() = default;
    virtual std::uint64_t size() const = 0;
    // Reads up to `count` bytes at `offset` into `out`; fewer only at the end.
    // Throws ReadError.
    virtual std::size_t readAt(std::uint64_t offset, char* out, std::size_t count) const = 0;

    // The regular file or stream of `fd` from where it stands. A stream is
    // read to its end first. Throws ReadError; `tooLarge` becomes true when a
    // stream was refused because none of its lines ends within the longest
    // line the streaming renderer takes and it passed `gridLimit` bytes, so
    // that only the grid could take it and it is too large for that.
    static std::unique_ptr<TextSource> Open(int fd, std::uint64_t gridLimit, bool& tooLarge);
};

// Reads exactly `count` bytes at `offset` into `out`. Throws ReadError, also
// when the source ends before them.
void ReadExactly(const TextSource& source, std::uint64_t offset, char* out, std::size_t count);

// A temporary file nobody else can open, removed at once (it is gone when
// closed); -1 with errno set on failure.
int AnonymousTemporaryFile();
// Whether the file system of `fd` keeps room for other programs (a tenth of
// it, at least 1 GB) after `more` bytes more.
bool TemporaryRoomFor(int fd, std::uint64_t more);
// The folder temporary files are made in: $TMPDIR, else /tmp.
std::string TemporaryFolder();

}  // namespace kalupa
