#pragma once

#include <QString>

// The help commands of the "Nápověda" menu.
namespace kalupa {

inline constexpr const char* kVersionHistoryFile = "verze.txt";
inline constexpr const char* kHelpFile = "napoveda.txt";

// Hands the file `bareName` (no folder: "verze.txt" or "napoveda.txt") in the
// process's current directory at the time of the call to ShellOpen as a file
// URL. Whether the file exists or a program opens it is not checked.
void OpenHelpFile(const QString& bareName);

}  // namespace kalupa
