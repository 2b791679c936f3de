/*
 * Splits paths at the last separator, by text alone.
 */
#include "platform/path.h"

namespace kalupa {

std::string ExtractFilePath(std::string_view path) {
    const size_t pos = path.rfind(kPathDelim);
    return pos == std::string_view::npos ? std::string() : std::string(path.substr(0, pos + 1));
}

std::string ExtractFileDir(std::string_view path) {
    std::string dir = ExtractFilePath(path);
    // A separator that follows another one stays, so "a//b" gives "a//"; the size test keeps the
    // root "/" whole.
    if (dir.size() > 1 && dir[dir.size() - 2] != kPathDelim) {
        dir.pop_back();
    }
    return dir;
}

std::string ExtractFileName(std::string_view path) {
    const size_t pos = path.rfind(kPathDelim);
    return std::string(pos == std::string_view::npos ? path : path.substr(pos + 1));
}

}  // namespace kalupa
