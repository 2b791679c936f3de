/*
 * Takes an exclusive lock on a file beside the parameter file and words the reason when that
 * fails. The constructor opens the file, checks its kind and polls for the lock until a deadline.
 * The descriptor is stored only once the lock is held, so it alone tells the destructor what to
 * release; every earlier return sets the reason that LockMissedLine puts into Czech.
 */
#include "params/settings_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "platform/error_text.h"
#include "platform/path.h"

namespace kalupa {

SettingsLock::SettingsLock(const std::string& paramFilePath, std::chrono::milliseconds patience)
    : path_(ExtractFilePath(paramFilePath) + kFileName) {
    const auto until = std::chrono::steady_clock::now() + patience;
    // Not following a link (a planted one could point anywhere) and not
    // blocking on a FIFO.
    const int fd =
        ::open(path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0) {
        errorCode_ = errno;
        missed_ = Missed::Unavailable;
        return;
    }
    struct stat st {};
    // Asked of the open descriptor, not of the path, so the file checked is the very one locked
    // below.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        missed_ = Missed::NotRegular;
        return;
    }
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // The clock is read only after a failed try, so even a patience of zero makes one attempt.
        if (std::chrono::steady_clock::now() >= until) {
            ::close(fd);
            missed_ = Missed::Busy;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    fd_ = fd;
}

SettingsLock::~SettingsLock() {
    if (fd_ >= 0) {
        ::close(fd_);  // releases the lock
    }
}

std::string LockMissedLine(const SettingsLock& lock) {
    std::string why;
    switch (lock.missed()) {
        case SettingsLock::Missed::None:
            return {};
        case SettingsLock::Missed::Unavailable:
            // O_NOFOLLOW makes open fail with ELOOP when the path ends in a link.
            why = lock.errorCode() == ELOOP ? "je to symbolický odkaz"
                                            : "nelze otevřít: " + ErrorText(lock.errorCode());
            break;
        case SettingsLock::Missed::NotRegular:
            why = "není to obyčejný soubor";
            break;
        case SettingsLock::Missed::Busy:
            why = "drží ho jiný proces déle než " +
                  std::to_string(SettingsLock::kPatience.count() / 1000) + " s";
            break;
    }
    return "zámek nastavení " + lock.path() + " " + why + ", nastavení se ukládá bez něj";
}

}  // namespace kalupa
