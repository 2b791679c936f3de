/*
 * Chooses the folder of the parameter file and, as a separate step, creates it. SettingsDir works
 * on a SettingsEnvironment passed in, and its short form fills one from the running process; the
 * result ends with a separator because ParamFilePath appends the file name directly.
 */
#include "state/settings_location.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/file_handle.h"
#include "state/app_state.h"

namespace kalupa {
namespace {

bool IsAbsolute(const char* path) {
    // An empty variable fails here as well, since its first character is the terminator.
    return path != nullptr && path[0] == '/';
}

std::string WithSeparator(std::string dir) {
    if (dir.empty() || dir.back() != '/') {
        dir += '/';
    }
    return dir;
}

// The home folder from the password database, for a process started without HOME.
std::string PasswordHome() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr) {
        return found->pw_dir;
    }
    return {};
}

}  // namespace

SettingsEnvironment CurrentSettingsEnvironment() {
    SettingsEnvironment env;
    env.xdgConfigHome = std::getenv("XDG_CONFIG_HOME");
    env.home = std::getenv("HOME");
    if (env.home == nullptr || env.home[0] == '\0') {
        // Static, because env.home keeps a bare pointer into this string after the function
        // returns.
        static const std::string passwordHome = PasswordHome();
        env.home = passwordHome.c_str();
    }
    return env;
}

std::string SettingsDir(const std::string& programDir, const SettingsEnvironment& env) {
    if (FileExists(programDir + kDefaultParamFileName)) {
        return programDir;
    }
    if (IsAbsolute(env.xdgConfigHome)) {
        return WithSeparator(env.xdgConfigHome) + "kalupa/";
    }
    if (IsAbsolute(env.home)) {
        return WithSeparator(env.home) + ".config/kalupa/";
    }
    return programDir;
}

std::string SettingsDir(const std::string& programDir) {
    return SettingsDir(programDir, CurrentSettingsEnvironment());
}

int MakeSettingsDir(const std::string& dir) {
    // Each folder on the way, from the top down; those that exist are kept.
    std::size_t end = 0;
    // For "/a/b/" the parts are "/a", "/a/b" and, once no further slash is found, the whole
    // "/a/b/", which by then exists.
    while (end != std::string::npos) {
        end = dir.find('/', end + 1);
        const std::string part = dir.substr(0, end);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            return errno;
        }
    }
    // EEXIST also comes back for a plain file of that name, so the end result is checked to be a
    // folder.
    struct stat made {};
    if (::stat(dir.c_str(), &made) != 0) {
        return errno;
    }
    return S_ISDIR(made.st_mode) ? 0 : ENOTDIR;
}

}  // namespace kalupa
