#pragma once

#include <string>
#include <string_view>

namespace kalupa {

// Writes `content` to a new file in the folder of `path` and renames it over
// `path` once every byte is flushed, so that a failure at any step leaves the
// old file, or its absence, as it was, and no scratch file behind. A path that
// is a link is written where the link points, so the link stays a link. The
// new file takes the old file's permission bits, or the usual ones for a new
// file. False, with `error` set to the system's reason, on failure.
bool ReplaceFileContent(const std::string& path, std::string_view content, std::string& error);

}  // namespace kalupa
