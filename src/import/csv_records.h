#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/byte_buffer.h"

namespace kalupa {

// A CSV file read in pieces, as ReadCsv reads it whole: one pass finds where
// its records start (a quoted cell may hold separators and line breaks), so
// that blocks of whole records can be cut into cells side by side, each as
// lines of tab-separated cells, the form a table's text has.

// Where a CSV text's records start and the separator they are cut at, found
// from its first bytes (`head`; `whole` when they are the whole text): past
// a UTF-8 byte-order mark when `utf8`, past a line "sep=X", which names the
// separator; else the `given` one, else FindCsvSeparator's. None when the
// head is too short to tell the separator as the whole text would.
struct CsvHead {
    std::size_t recordsBegin = 0;
    char separator = ';';
};
std::optional<CsvHead> ReadCsvHead(std::string_view head, bool whole, bool utf8,
                                   std::optional<char> given);

// Reads up to `count` bytes at `offset` into `out`; fewer only at the end.
using CsvReadAt = std::function<std::size_t(std::uint64_t offset, char* out, std::size_t count)>;

// What one pass over a CSV text's records found.
struct CsvLayout {
    // Where each block starts (at a record's start), then the text's end.
    std::vector<std::uint64_t> begins;
    // The number of each block's first record, from 1.
    std::vector<std::uint64_t> firstRows;
    std::uint64_t rows = 0;
    std::size_t columns = 1;  // the most cells a record has
    // A cell holds a tab (an unquoted one between other separators, or a
    // quoted one): the lines' form cannot hold it.
    bool cellHoldsTab = false;
    // A quoted cell holds a line break.
    bool quotedBreak = false;
    bool nulByte = false;
    // A record longer than the pass was told to take.
    bool longRecord = false;
    // Of the bytes from the records' start, when asked to look at them:
    // some are no UTF-8; some stretch of valid UTF-8 holds more than ASCII
    // (the bytes are UTF-8 when the first is false and this true).
    bool invalidUtf8 = false;
    bool multiByteUtf8 = false;
};

// The records of the `size` bytes `read` gives, from `begin` (the records'
// start), cut at `separator` (neither a quote nor a line break) as ReadCsv
// cuts them, in blocks of about `blockBytes`, on up to `threads` threads
// (`read` is called from each), each taking a part of at least
// `smallestPart` bytes. Stops at the first record longer than
// `longestRecord` (longRecord). The memory it takes is a few times
// `longestRecord` a thread, whatever the size.
CsvLayout ScanCsvRecords(const CsvReadAt& read, std::uint64_t begin, std::uint64_t size,
                         char separator, std::size_t blockBytes, std::size_t longestRecord,
                         bool lookAtUtf8, int threads = 1,
                         std::uint64_t smallestPart = std::uint64_t{8} << 20);

// Appends the whole records `records` (a block of ScanCsvRecords's) as lines
// of tab-separated cells, each cell as ReadCsv reads it: the quotes of a
// quoted cell taken off, its doubled quotes made one and each line break in
// it made `cellBreak`. Each line ends with a CR LF or a line feed.
void AppendCsvRecordsAsLines(std::string_view records, char separator, std::string_view cellBreak,
                             ByteBuffer& out);

}  // namespace kalupa
