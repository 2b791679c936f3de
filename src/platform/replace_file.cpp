#include "platform/replace_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/file_handle.h"

namespace kalupa {

bool ReplaceFileContent(const std::string& givenPath, std::string_view content,
                        std::string& error) {
    std::string path = givenPath;
    if (char* real = ::realpath(givenPath.c_str(), nullptr)) {
        path = real;
        std::free(real);
    }
    struct stat existing {};
    const bool exists = ::stat(path.c_str(), &existing) == 0;
    mode_t mode = existing.st_mode & 07777;
    if (!exists) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }

    std::string tempPath;
    const int handle = FileCreateUnique(path + ".", tempPath);
    if (handle < 0) {
        error = std::strerror(errno);
        return false;
    }
    bool ok = FileWriteAll(handle, content.data(), content.size()) && ::fchmod(handle, mode) == 0 &&
              FileFlush(handle);
    int failure = ok ? 0 : errno;
    if (!FileClose(handle) && ok) {
        ok = false;
        failure = errno;
    }
    if (ok && std::rename(tempPath.c_str(), path.c_str()) != 0) {
        ok = false;
        failure = errno;
    }
    if (!ok) {
        std::remove(tempPath.c_str());
        error = std::strerror(failure != 0 ? failure : EIO);
    }
    return ok;
}

}  // namespace kalupa
