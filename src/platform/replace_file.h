#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"

namespace kalupa {

// A file's new content, written to a scratch file beside it and renamed over
// it by Commit once every byte is flushed, so that a failure at any step
// leaves the old file, or its absence, as it was. A scratch file not committed
// is removed when the object ends.
//
// A path that is a link, live or dangling, is written where the link points,
// so the link stays a link; a loop of links is refused. The new file keeps the
// old file's owner and group where the process may set them, and its
// permission bits (a new file gets the usual ones). Scratch files are named
// "<name>.kalupa-XXXXXX" and locked while written; Begin removes the unlocked
// ones of this user's left beside the same file by a save that was killed.
class FileReplacement {
public:
    struct Options {
        // False: a link at the path is itself replaced by the new file, and
        // whatever it points to is never touched (a page in a folder others
        // might have planted a link in).
        bool followLinks = true;
        // The permission bits of a file that did not exist; 0 for the usual
        // ones (0666 less the umask).
        mode_t newFileMode = 0;
        // False: the caller has removed the abandoned scratch files of the
        // path already (RemoveAbandonedScratchFiles), as a run that writes
        // many files into one folder does once instead of once a file.
        bool removeAbandoned = true;
    };

    FileReplacement() = default;
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    ~FileReplacement();

    // Creates the scratch file; false, with `error` set to the system's
    // reason, when that is not possible.
    bool Begin(const std::string& path, SystemError& error, Options options);
    bool Begin(const std::string& path, SystemError& error) {
        return Begin(path, error, Options{});
    }
    // The scratch file's handle, for writing, from Begin to Commit.
    int handle() const { return fd_; }
    // The scratch file's path, from Begin to Commit.
    const std::string& scratchPath() const { return scratch_; }
    // Gives the written content the old file's owner and mode and flushes it
    // to the disk: all that Commit does before its rename, so that files
    // saved together can be made ready first and renamed one right after
    // another. Commit calls it when it was not called.
    bool Prepare(SystemError& error);
    // Puts the written content in place of the file.
    bool Commit(SystemError& error);

private:
    void discard();

    std::string target_;
    std::string scratch_;
    int fd_ = -1;
    bool prepared_ = false;
    bool exists_ = false;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    mode_t mode_ = 0;
};

// Replaces the content of the file at `path` with `content` through a
// FileReplacement. False, with `error` set to the system's reason, on failure.
bool ReplaceFileContent(const std::string& path, std::string_view content, SystemError& error);

// Removes the unlocked scratch files of this user's that saves of `paths`
// left behind, reading each folder once (links followed, as Begin does).
void RemoveAbandonedScratchFiles(const std::vector<std::string>& paths);

// Begins `replacement` of the file at `path`, writes `content` and prepares
// it, so that only its Commit is left. False, with `error` set and nothing
// left behind, on failure.
bool PrepareFileContent(FileReplacement& replacement, const std::string& path,
                        std::string_view content, SystemError& error);

// Whether `path`, followed through its links, names something that is there
// and is no regular file (a folder, a device, a FIFO, a socket): what a
// FileReplacement refuses to replace.
bool HoldsNonRegularFile(const std::string& path);

// Where a save of `path` writes: the path a chain of links ends at (the path
// itself when it is no link). False with errno set (ELOOP for a loop) when
// the chain cannot be followed.
bool ResolveLinks(const std::string& path, std::string& resolved);

}  // namespace kalupa
