#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "document/document.h"
#include "platform/error.h"

namespace kalupa {

// A load stopped on a line whose text is no whole number (or whose change
// operation failed). The message is the failure's own; `line` counts from 1.
class ParamFileError : public Error {
public:
    ParamFileError(int line, const std::string& message) : Error(message), line_(line) {}
    ParamFileError(int line, const std::string& czech, std::string english)
        : Error(czech, std::move(english)), line_(line) {}
    int line() const { return line_; }

private:
    int line_;
};

enum class LoadOutcome {
    NoFile,           // nothing at the path (a folder), or it could not be opened: nothing changed
    NotRegular,       // a device, a FIFO or a socket: not read, nothing changed
    TooLarge,         // larger than kMaxParamFileBytes: not read, nothing changed
    VersionMismatch,  // the first line is not the version line: nothing applied
    Loaded,
};

// The largest parameter file read. The file as saved stays under 1 MiB even
// with long texts in every field and the column table; a larger one is
// damaged or something else, and reading it would hold the start for long.
inline constexpr std::int64_t kMaxParamFileBytes = std::int64_t{16} << 20;

// What a load met besides its outcome.
struct LoadReport {
    // The file ended after this line, before its last one (line 71, the
    // column table's rows, the test texts' counts and lines); the lines past
    // the end read as empty. 0 when the file held every line.
    int endedAfterLine = 0;
};

// Reads the file at `path` into `document`, each line through the document's
// setters, so the counts' change operations run as when the user types.
// Throws ParamFileError when a line stops the load; what was applied before
// it stays applied.
LoadOutcome LoadParams(const std::string& path, Document& document, const std::string& versionText,
                       LoadReport* report = nullptr);

// Keeps a copy of the file at `path` as `path` + ".bak", replacing an older
// copy; false when it cannot be made.
bool BackUpParamFile(const std::string& path);

// Whether a save may write the file at `path`: it does not exist yet, or it
// is not read-only (by its permission bits too, which the superuser's
// access() would pass over).
bool ParamFileWritable(const std::string& path);

// Writes `document` into the file at `path`. The new content goes to a new file in
// the same folder first, every write is checked, and only a complete file
// replaces the old one, so a failure (a full disk, a missing folder) leaves the
// old file whole. An existing file that is read-only is left untouched (and
// `error` has code 0). Returns whether the file was written.
bool SaveParams(const std::string& path, const Document& document, const std::string& versionText,
                SystemError& error);
inline bool SaveParams(const std::string& path, const Document& document,
                       const std::string& versionText) {
    SystemError ignored;
    return SaveParams(path, document, versionText, ignored);
}

// The bytes SaveParams writes for `document`.
std::string ParamFileBytes(const Document& document, const std::string& versionText);

// "Verze tohoto datového souboru neodpovídá verzi programu. Soubor není načten."
extern const std::string_view kMsgParamVersionMismatch;
extern const std::string_view kMsgParamVersionMismatchEnglish;

// The file's first line for a version.
std::string ParamVersionLine(const std::string& versionText);

}  // namespace kalupa
