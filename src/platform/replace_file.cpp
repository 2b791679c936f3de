#include "platform/replace_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/file_handle.h"
#include "platform/path.h"

namespace kalupa {
namespace {

constexpr std::string_view kScratchInfix = ".kalupa-";
constexpr std::size_t kScratchRandom = 6;  // mkostemp's XXXXXX
constexpr int kMaxLinks = 40;              // as the kernel follows at most

// The folder to open for a path's file: "." for a bare name.
std::string folderOf(const std::string& path) {
    const std::string folder = ExtractFileDir(path);
    return folder.empty() ? "." : folder;
}

// The exact length keeps other files' scratch files out: for "tab.txt" an entry has 7 + 8 + 6 = 21
// characters, so "tab.txt.old.kalupa-a1B2c3" with 25 is not taken.
bool isScratchOf(std::string_view entry, std::string_view name) {
    if (!entry.starts_with(name) ||
        entry.size() != name.size() + kScratchInfix.size() + kScratchRandom) {
        return false;
    }
    entry.remove_prefix(name.size());
    if (!entry.starts_with(kScratchInfix)) {
        return false;
    }
    entry.remove_prefix(kScratchInfix.size());
    for (const char c : entry) {
        const bool alnum =
            (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!alnum) {
            return false;
        }
    }
    return true;
}

// Scratch files in `folder` of any of the files `names` that no save holds
// locked any more: each one was left by a save that ended before renaming it.
void removeAbandonedScratchFiles(const std::string& folder,
                                 const std::unordered_set<std::string>& names) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return;
    }
    const int dirFd = ::dirfd(dir);
    std::vector<std::string> abandoned;
    const std::size_t suffix = kScratchInfix.size() + kScratchRandom;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view entryName = entry->d_name;
        if (entryName.size() <= suffix) {
            continue;
        }
        const std::string name(entryName.substr(0, entryName.size() - suffix));
        if (names.contains(name) && isScratchOf(entryName, name)) {
            abandoned.emplace_back(entryName);
        }
    }
    for (const std::string& entry : abandoned) {
        const int fd =
            ::openat(dirFd, entry.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            ::unlinkat(dirFd, entry.c_str(), 0);
        }
        ::close(fd);
    }
    ::closedir(dir);
}

}  // namespace

void RemoveAbandonedScratchFiles(const std::vector<std::string>& paths) {
    std::map<std::string, std::unordered_set<std::string>> byFolder;
    for (const std::string& path : paths) {
        std::string target;
        if (ResolveLinks(path, target)) {
            byFolder[folderOf(target)].insert(ExtractFileName(target));
        }
    }
    for (const auto& [folder, names] : byFolder) {
        removeAbandonedScratchFiles(folder, names);
    }
}

bool ResolveLinks(const std::string& path, std::string& resolved) {
    std::string current = path;
    for (int hop = 0; hop <= kMaxLinks; ++hop) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0) {
            if (errno == ENOENT) {
                resolved = current;  // a new file, or the target of a dangling link
                return true;
            }
            return false;
        }
        if (!S_ISLNK(st.st_mode)) {
            resolved = current;
            return true;
        }
        std::vector<char> target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
        if (n < 0) {
            return false;
        }
        const std::string next(target.data(), static_cast<std::size_t>(n));
        if (next.starts_with('/')) {
            current = next;
        } else {
            current = folderOf(current);
            current += '/';
            current += next;
        }
    }
    errno = ELOOP;
    return false;
}

bool HoldsNonRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

FileReplacement::~FileReplacement() {
    discard();
}

void FileReplacement::discard() {
    if (fd_ >= 0) {
        ::unlink(scratch_.c_str());
        ::close(fd_);
        // Makes a second call do nothing, so Begin and the destructor can call it at any time.
        fd_ = -1;
    }
}

bool FileReplacement::Begin(const std::string& path, SystemError& error, Options options) {
    discard();
    prepared_ = false;
    if (!options.followLinks) {
        target_ = path;
    } else if (!ResolveLinks(path, target_)) {
        error.code = errno;
        return false;
    }
    // Only a regular file is replaced: renaming over a device, a FIFO or a
    // socket would put a file where the system or another program expects
    // that node. Nothing is created beside it then.
    struct stat existing {};
    exists_ = (options.followLinks ? ::stat(target_.c_str(), &existing)
                                   : ::lstat(target_.c_str(), &existing)) == 0;
    if (exists_ && !S_ISREG(existing.st_mode) &&
        !(!options.followLinks && S_ISLNK(existing.st_mode))) {
        error.code = S_ISDIR(existing.st_mode) ? EISDIR : kErrNotRegularFile;
        return false;
    }
    exists_ = exists_ && S_ISREG(existing.st_mode);
    if (exists_) {
        uid_ = existing.st_uid;
        gid_ = existing.st_gid;
        mode_ = existing.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode_ = options.newFileMode != 0 ? options.newFileMode : 0666 & ~mask;
    }
    if (options.removeAbandoned) {
        removeAbandonedScratchFiles(folderOf(target_), {ExtractFileName(target_)});
    }
    fd_ = FileCreateUnique(target_ + std::string(kScratchInfix), scratch_);
    if (fd_ < 0) {
        error.code = errno;
        return false;
    }
    // Held until the rename, so that no other save takes this file for one
    // that was abandoned.
    ::flock(fd_, LOCK_EX | LOCK_NB);
    return true;
}

bool FileReplacement::Prepare(SystemError& error) {
    if (fd_ < 0) {
        error.code = EBADF;
        return false;
    }
    if (prepared_) {
        return true;
    }
    if (exists_ && (uid_ != ::geteuid() || gid_ != ::getegid())) {
        // Another user's file stays theirs where this process may say so;
        // otherwise its group at least, else the new file is this user's.
        if (::fchown(fd_, uid_, gid_) != 0 && ::fchown(fd_, static_cast<uid_t>(-1), gid_) != 0) {
            errno = 0;
        }
    }
    // The mode after the owner: changing the owner clears set-id bits.
    if (::fchmod(fd_, mode_) != 0 || !FileFlush(fd_)) {
        error.code = errno != 0 ? errno : EIO;
        discard();
        return false;
    }
    prepared_ = true;
    return true;
}

bool FileReplacement::Commit(SystemError& error) {
    if (!Prepare(error)) {
        return false;
    }
    if (std::rename(scratch_.c_str(), target_.c_str()) != 0) {
        error.code = errno != 0 ? errno : EIO;
        discard();
        return false;
    }
    const bool closed = FileClose(fd_);
    fd_ = -1;
    if (!closed) {
        error.code = errno;
    }
    return closed;
}

bool PrepareFileContent(FileReplacement& replacement, const std::string& path,
                        std::string_view content, SystemError& error) {
    if (!replacement.Begin(path, error)) {
        return false;
    }
    if (!FileWriteAll(replacement.handle(), content.data(), content.size())) {
        error.code = errno;
        return false;
    }
    return replacement.Prepare(error);
}

bool ReplaceFileContent(const std::string& path, std::string_view content, SystemError& error) {
    FileReplacement replacement;
    return PrepareFileContent(replacement, path, content, error) && replacement.Commit(error);
}

}  // namespace kalupa
