#pragma once

#include <string>
#include <string_view>

// Path helpers with the native separator. Kalupa keeps a folder as its path
// with a trailing separator wherever a file name is appended to it directly.
namespace kalupa {

inline constexpr char kPathDelim = '/';

// Everything up to and including the last separator ("" when there is none).
std::string ExtractFilePath(std::string_view path);

// The folder of a path without its trailing separator, except for the root,
// which keeps it: "/data/tab.txt" gives "/data", "/tab.txt" gives "/".
std::string ExtractFileDir(std::string_view path);

// Everything after the last separator.
std::string ExtractFileName(std::string_view path);

}  // namespace kalupa
