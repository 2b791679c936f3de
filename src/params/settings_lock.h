#pragma once

#include <string>

namespace kalupa {

// Holds the lock of a settings folder while the parameter file and the own
// settings file beside it are saved, so that two windows closing at once
// never leave the pair mixed (one file from each). The lock is flock(2) on
// ".kalupa.lock" in the folder of `paramFilePath`; another holder is waited
// for, at most a few seconds (a save that hangs must not stop every other).
class SettingsLock {
public:
    explicit SettingsLock(const std::string& paramFilePath);
    SettingsLock(const SettingsLock&) = delete;
    SettingsLock& operator=(const SettingsLock&) = delete;
    ~SettingsLock();

    // Whether the lock is held: false when the folder has no room for the
    // lock file or another holder kept it too long. The files are saved
    // either way, as well as they can be.
    bool held() const { return fd_ >= 0; }

    static constexpr const char* kFileName = ".kalupa.lock";

private:
    int fd_ = -1;
};

}  // namespace kalupa
