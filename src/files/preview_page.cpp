#include "files/preview_page.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "files/file_error.h"
#include "platform/ascii.h"
#include "platform/error.h"
#include "platform/error_text.h"
#include "platform/file_handle.h"
#include "platform/replace_file.h"
#include "platform/text_encoding.h"
#include "platform/text_lines.h"

namespace kalupa {
namespace {

std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

Error DirectoryError(const std::string& path, const std::string& reason) {
    // A folder named beyond Windows-1250 keeps its characters as references,
    // as in every file message.
    return Error(Utf8ToText(
        "Adresář pro testovací stránku „" + path + "“ nelze použít: " + reason + ".", false));
}

// Opens `path` as a directory without following a link at its last component
// and checks the opened directory itself (so nothing can be swapped in between):
// owned by this user, writable by nobody else; with `exactMode`, exactly mode
// 0700. Returns the descriptor, or -1 with `reason` set.
int OpenPrivateDirectory(const std::string& path, bool exactMode, std::string& reason) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        reason = ErrorText(errno == ELOOP ? ENOTDIR : errno);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        reason = ErrorText(errno);
    } else if (!S_ISDIR(st.st_mode)) {
        reason = ErrorText(ENOTDIR);
    } else if (st.st_uid != ::geteuid()) {
        reason = "adresář patří jinému uživateli";
    } else if (exactMode ? (st.st_mode & 07777) != 0700 : (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        reason = "do adresáře mohou zapisovat i jiní uživatelé";
    } else {
        return fd;
    }
    ::close(fd);
    return -1;
}

// The page's directory, opened and checked; `dir` receives its path.
int OpenPreviewPageDirectory(std::string& dir) {
    std::string reason;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        runtime != nullptr && runtime[0] == '/') {
        dir = WithoutTrailingSlashes(runtime);
        if (const int fd = OpenPrivateDirectory(dir, true, reason); fd >= 0) {
            return fd;
        }
    }
    std::string tmp = "/tmp";
    if (const char* env = std::getenv("TMPDIR"); env != nullptr && env[0] == '/') {
        tmp = WithoutTrailingSlashes(env);
    }
    dir = (tmp == "/" ? std::string() : tmp) + "/kalupa-" + std::to_string(::geteuid());
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        throw DirectoryError(dir, ErrorText(errno));
    }
    const int fd = OpenPrivateDirectory(dir, false, reason);
    if (fd < 0) {
        throw DirectoryError(dir, reason);
    }
    return fd;
}

bool DeclaresCharset(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (StartsWithIgnoringAsciiCase(text.substr(i), "charset=")) {
            return true;
        }
    }
    return false;
}

// The end of the tag `name` ("<!doctype", "<html", "<head") that follows
// `from` after blank characters; `from` itself when there is none there.
std::size_t TagEndAfter(std::string_view text, std::size_t from, std::string_view name) {
    const std::size_t start = text.find_first_not_of(" \t\r\n", from);
    if (start == std::string_view::npos || !StartsWithIgnoringAsciiCase(text.substr(start), name)) {
        return from;
    }
    const std::size_t after = start + name.size();
    // "<header" is no "<head": the name ends the tag's name.
    if (name != "<!doctype" && after < text.size() && text[after] != '>' &&
        text.find_first_of(" \t\r\n/", after) != after) {
        return from;
    }
    const std::size_t close = text.find('>', start);
    return close == std::string_view::npos ? from : close + 1;
}

// Where the page's own <meta charset> goes: after a "<!DOCTYPE ...>", an
// "<html ...>" and a "<head ...>" that open the text in this order, each
// after blank characters (any of them may be missing); 0 when none does.
std::size_t MetaPlace(std::string_view text) {
    std::size_t place = TagEndAfter(text, 0, "<!doctype");
    place = TagEndAfter(text, place, "<html");
    return TagEndAfter(text, place, "<head");
}

}  // namespace

std::string PreviewPageText(std::string_view before, std::string_view output,
                            std::string_view after) {
    std::string joined;
    joined.reserve(before.size() + output.size() + after.size());
    joined.append(before).append(output).append(after);
    return NormalizeLineBreaks(joined);
}

std::string PreviewPageBytes(std::string_view before, std::string_view output,
                             std::string_view after, TextEncoding encoding) {
    std::string page = PreviewPageText(before, output, after);
    if (!DeclaresCharset(before)) {
        const std::string meta = "<meta charset=\"" + std::string(EncodingName(encoding)) + "\">";
        const std::size_t place = MetaPlace(page);
        if (place > 0) {
            page.insert(place, "\r\n" + meta);
        } else {
            page.insert(0, meta + "\r\n");
        }
    }
    return EncodeText(page, encoding);
}

std::string PreviewPageDirectory() {
    std::string dir;
    ::close(OpenPreviewPageDirectory(dir));
    return dir;
}

std::string WritePreviewPage(std::string_view pageBytes) {
    std::string dir;
    ::close(OpenPreviewPageDirectory(dir));
    std::string page = dir + "/" + kPreviewPageName;
    // The page replaces whatever stands at its path, a planted link included,
    // whose target is never touched; readable by the user only.
    FileReplacement replacement;
    SystemError error;
    if (!replacement.Begin(page, error, {.followLinks = false, .newFileMode = 0600})) {
        throw FileError(FileAction::Create, page, ErrorText(error.code));
    }
    if (!FileWriteAll(replacement.handle(), pageBytes.data(), pageBytes.size())) {
        throw FileError(FileAction::Write, page, ErrorText(errno));
    }
    if (!replacement.Commit(error)) {
        throw FileError(FileAction::Write, page, ErrorText(error.code));
    }
    return page;
}

}  // namespace kalupa
