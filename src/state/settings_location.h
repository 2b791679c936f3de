#pragma once

#include <string>

// Where Kalupa keeps its parameter file. Both programs ask here, so the window
// and kalupa-convert always agree on the file.
namespace kalupa {

// What the choice depends on besides the program's folder; null or empty
// values count as unset.
struct SettingsEnvironment {
    const char* xdgConfigHome = nullptr;  // $XDG_CONFIG_HOME
    const char* home = nullptr;           // $HOME, else the user's home folder
};

// This process's environment: the variables, and the password database's home
// folder when HOME is unset.
SettingsEnvironment CurrentSettingsEnvironment();

// The parameter file's folder, with its trailing separator, for a program
// whose executable lies in `programDir` (with its trailing separator):
// - `programDir` itself when a data_kalupa.dat stands there (a portable copy);
// - else `$XDG_CONFIG_HOME/kalupa/`, or `$HOME/.config/kalupa/` when the
//   variable is unset or not an absolute path;
// - `programDir` when no home folder is known at all.
std::string SettingsDir(const std::string& programDir, const SettingsEnvironment& env);
std::string SettingsDir(const std::string& programDir);

// Makes `dir` and its missing parents, each with mode 0700, so that the first
// save finds its folder. Returns 0, or the system's error number.
int MakeSettingsDir(const std::string& dir);

}  // namespace kalupa
