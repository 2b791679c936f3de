/*
 * Turns failed platform file calls into thrown errors that name the path and the step that failed.
 */
#include "files/text_files.h"

#include <cerrno>

#include "files/file_error.h"
#include "platform/error_text.h"
#include "platform/file_handle.h"

namespace kalupa {

std::string ReadTextFile(const std::string& path) {
    std::string content;
    SystemError error;
    if (!ReadWholeFile(path, content, error)) {
        throw FileError(FileAction::Read, path, ErrorText(error.code));
    }
    return content;
}

void WriteTextFile(const std::string& path, std::string_view bytes) {
    const int fd = FileCreate(path);
    if (fd < 0) {
        throw FileError(FileAction::Create, path, ErrorText(errno));
    }
    if (!FileWriteAll(fd, bytes.data(), bytes.size())) {
        // Kept before FileClose, which may overwrite errno.
        const int err = errno;
        FileClose(fd);
        throw FileError(FileAction::Write, path, ErrorText(err));
    }
    // Some file systems report a failed write only at close, so the save counts as done only after
    // this.
    if (!FileClose(fd)) {
        throw FileError(FileAction::Write, path, ErrorText(errno));
    }
}

}  // namespace kalupa
