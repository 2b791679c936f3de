#pragma once

#include <string>

namespace kalupa {

// Removes the output's scratch file when SIGTERM, SIGINT or SIGHUP ends the
// converter while the file is written, so that an interrupted run leaves
// the old file and nothing beside it. The signal then ends the process as it
// would have (its exit status tells the signal). A signal the process was
// started ignoring (nohup) stays ignored. Only SIGKILL can still leave a
// scratch file, which the next save into the same name clears.
//
// One scratch file is watched at a time; the watch ends with the object,
// which is to be destroyed only after the file was renamed into place or
// removed.
class ScratchFileSignals {
public:
    ScratchFileSignals();
    ScratchFileSignals(const ScratchFileSignals&) = delete;
    ScratchFileSignals& operator=(const ScratchFileSignals&) = delete;
    ~ScratchFileSignals();

    // The three signals are held back from here until watch() or forget(),
    // so that none ends the process between the file's creation and its
    // watch.
    void holdSignals();
    // From now on a signal removes the file at `path`.
    void watch(const std::string& path);
    // The file is in place or gone: a signal removes nothing.
    void forget();

private:
    void releaseSignals();

    std::string path_;
    bool held_ = false;
};

}  // namespace kalupa
