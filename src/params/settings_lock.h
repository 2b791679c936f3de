#pragma once

#include <chrono>
#include <string>

namespace kalupa {

// Holds the lock of a settings folder while the parameter file and the own
// settings file beside it are saved, so that two windows closing at once
// never leave the pair mixed (one file from each). The lock is flock(2) on
// ".kalupa.lock" in the folder of `paramFilePath`; another holder is waited
// for, at most `patience` (a save that hangs must not stop every other).
class SettingsLock {
public:
    // Why the lock is not held.
    enum class Missed {
        None,         // it is held
        Unavailable,  // the lock file cannot be opened or made (errorCode says why)
        NotRegular,   // something else stands in its place: a FIFO, a device
        Busy,         // another process held it past the patience
    };

    static constexpr std::chrono::milliseconds kPatience{5000};

    explicit SettingsLock(const std::string& paramFilePath,
                          std::chrono::milliseconds patience = kPatience);
    SettingsLock(const SettingsLock&) = delete;
    SettingsLock& operator=(const SettingsLock&) = delete;
    ~SettingsLock();

    // Whether the lock is held. The files are saved either way, as well as
    // they can be.
    bool held() const { return fd_ >= 0; }
    Missed missed() const { return missed_; }
    int errorCode() const { return errorCode_; }
    // The lock file's path.
    const std::string& path() const { return path_; }

    static constexpr const char* kFileName = ".kalupa.lock";

private:
    std::string path_;
    int fd_ = -1;
    Missed missed_ = Missed::None;
    int errorCode_ = 0;
};

// One line for standard error when `lock` is not held, naming the lock file
// and why (Czech, UTF-8, as the window writes); empty when it is held.
std::string LockMissedLine(const SettingsLock& lock);

}  // namespace kalupa
