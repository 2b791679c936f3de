#pragma once

#include <QString>
#include <functional>

// The help commands of the "Nápověda" menu.
namespace kalupa {

inline constexpr const char* kVersionHistoryFile = "verze.txt";
inline constexpr const char* kHelpFile = "napoveda.txt";

// Where the help file `bareName` ("verze.txt" or "napoveda.txt") is: the
// process's current directory at the time of the call, else `programDir`, the
// executable's folder (a build tree), else the installed data folder
// (share/kalupa reached from `programDir` as from the installed bin folder,
// then the configured one). When none holds it, the current directory's
// path, which opens nothing.
QString HelpFilePath(const QString& bareName, const QString& programDir);

// Hands HelpFilePath(bareName, the executable's folder) to ShellOpen as a
// file URL; `failed` hears of an opener that failed (ShellOpen), with the
// file's path.
void OpenHelpFile(
    const QString& bareName,
    const std::function<void(const QString& path, const QString& reason)>& failed = {});

}  // namespace kalupa
