#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/error.h"

namespace kalupa {

// What the parameter file reads from and writes to: the window, or the
// converter's settings. Fields are reached by their control names. Setting a
// field goes through the same setter as the user's change, so its change
// operation runs (and may throw EConvertError); setting the value a field
// already has does nothing.
class ParamTarget {
public:
    enum class Bound { Top, Left, Width, Height };

    virtual ~ParamTarget() = default;

    virtual int bound(Bound which) const = 0;
    // Takes effect at once.
    virtual void setBound(Bound which, int value) = 0;

    // Count, number and one-line text fields.
    virtual std::string text(std::string_view name) const = 0;
    virtual void setText(std::string_view name, std::string value) = 0;

    // Check boxes and radio buttons. Unchecking a radio button leaves its
    // partner as it is; checking one is followed by the loader unchecking the
    // partner.
    virtual bool checked(std::string_view name) const = 0;
    virtual void setChecked(std::string_view name, bool on) = 0;

    // Cells of the column table sgSloupce.
    virtual std::string columnCell(int col, int row) const = 0;
    virtual void setColumnCell(int col, int row, std::string value) = 0;

    // The test texts memoTestPred and memoTestZa, Windows-1250 with line breaks.
    virtual std::string memo(std::string_view name) const = 0;
    virtual void setMemo(std::string_view name, std::string value) = 0;
};

// Kinds of line in the parameter file.
enum class ParamLineKind { Number, Text, Check, Radio, Count };

struct ParamLine {
    std::string_view field;
    ParamLineKind kind;
    std::string_view partner;  // the other button of a radio pair
};

// Lines 6 to 71, in file order: the one table both the loader and the saver
// follow.
std::span<const ParamLine> ParamFileLines();

// A load stopped on a line whose text is no whole number (or whose change
// operation failed). The message is the failure's own; `line` counts from 1.
class ParamFileError : public Error {
public:
    ParamFileError(int line, const std::string& message) : Error(message), line_(line) {}
    int line() const { return line_; }

private:
    int line_;
};

enum class LoadOutcome {
    NoFile,           // nothing at the path, or it could not be opened: nothing changed
    VersionMismatch,  // the first line is not the version line: nothing applied
    Loaded,
};

// What a load met besides its outcome.
struct LoadReport {
    // The file ended after this line, before its last one (line 71, the
    // column table's rows, the test texts' counts and lines); the lines past
    // the end read as empty. 0 when the file held every line.
    int endedAfterLine = 0;
};

// Reads the file at `path` into `target`. Throws ParamFileError when a line
// stops the load; what was applied before it stays applied.
LoadOutcome LoadParams(const std::string& path, ParamTarget& target, const std::string& versionText,
                       LoadReport* report = nullptr);

// Keeps a copy of the file at `path` as `path` + ".bak", replacing an older
// copy; false when it cannot be made.
bool BackUpParamFile(const std::string& path);

// Writes `target` into the file at `path`. The new content goes to a new file in
// the same folder first, every write is checked, and only a complete file
// replaces the old one, so a failure (a full disk, a missing folder) leaves the
// old file whole. An existing file that is read-only is left untouched. Returns
// whether the file was written; callers show nothing either way.
bool SaveParams(const std::string& path, const ParamTarget& target, const std::string& versionText);

// "Verze tohoto datového souboru neodpovídá verzi programu. Soubor není načten."
extern const std::string_view kMsgParamVersionMismatch;

// The file's first line for a version.
std::string ParamVersionLine(const std::string& versionText);

}  // namespace kalupa
