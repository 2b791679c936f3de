/*
 * Publishes the path of the scratch file in one process-wide pointer, which a signal handler takes
 * to delete the file before the signal ends the process. The first object installs the handlers.
 * The calls go holdSignals(), creation of the file, then watch() or forget(), on one thread,
 * because the signal mask belongs to the calling thread.
 */
#include "convert_io/scratch_file_signals.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>

namespace kalupa {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The scratch file's path while one is written; read by the handler.
std::atomic<const char*> watchedPath{nullptr};
// A lock inside the handler could wait forever for the very thread it interrupted.
static_assert(std::atomic<const char*>::is_always_lock_free);

extern "C" void removeScratchAndEnd(int signal) {
    // Only async-signal-safe calls here.
    if (const char* path = watchedPath.exchange(nullptr)) {
        ::unlink(path);
    }
    struct sigaction original {};
    // The signal is blocked while its handler runs, so the raise below stays pending and ends the
    // process by the default action once the handler returns.
    original.sa_handler = SIG_DFL;
    ::sigemptyset(&original.sa_mask);
    ::sigaction(signal, &original, nullptr);
    ::raise(signal);
}

void installHandlers() {
    static const bool installed = [] {
        for (const int signal : kSignals) {
            struct sigaction old {};
            if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) {
                continue;  // ignored since the start, as under nohup: stays so
            }
            struct sigaction action {};
            action.sa_handler = removeScratchAndEnd;
            ::sigemptyset(&action.sa_mask);
            // Blocks the other two signals during the handler; otherwise a second one could find
            // the pointer already taken and end the process before the unlink.
            for (const int other : kSignals) {
                ::sigaddset(&action.sa_mask, other);
            }
            ::sigaction(signal, &action, nullptr);
        }
        return true;
    }();
    (void)installed;
}

sigset_t signalSet() {
    sigset_t set;
    ::sigemptyset(&set);
    for (const int signal : kSignals) {
        ::sigaddset(&set, signal);
    }
    return set;
}

}  // namespace

ScratchFileSignals::ScratchFileSignals() {
    installHandlers();
}

ScratchFileSignals::~ScratchFileSignals() {
    forget();
}

void ScratchFileSignals::holdSignals() {
    if (!held_) {
        const sigset_t set = signalSet();
        ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
        held_ = true;
    }
}

void ScratchFileSignals::releaseSignals() {
    if (held_) {
        const sigset_t set = signalSet();
        ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
        held_ = false;
    }
}

void ScratchFileSignals::watch(const std::string& path) {
    // The handler reads this string's own buffer, so path_ must not change while its pointer is
    // published. Signals held until now arrive after the store and find the path.
    path_ = path;
    watchedPath.store(path_.c_str());
    releaseSignals();
}

void ScratchFileSignals::forget() {
    watchedPath.store(nullptr);
    releaseSignals();
}

}  // namespace kalupa
