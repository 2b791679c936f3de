#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>

namespace kalupa {

// Keeping the clipboard's text after the window has closed, as the window's
// close asks for it: the background copy takes the clipboard over
// (ClipboardHandOff). Tests stand in for the hand-off, which needs a desktop.
class ClipboardKeeping {
public:
    // How long a close keeps trying when the background copy cannot take the
    // clipboard.
    static constexpr int kKeepTryingMs = 15000;

    // Whether the application has a text on the clipboard to hand over.
    static bool pending();
    // Hands it over, trying again for a while; "" or why it could not. The
    // tries run on a thread of their own while the caller's event loop goes
    // on, so that the window's desktop does not take the closing program
    // for a hung one and a quit signal is heard (it calls stopTrying).
    static std::string handOver();
    // Ends a hand-over under way within a moment: handOver() returns why.
    static void stopTrying();
    // The window closes without it: nothing is handed over at exit.
    static void forgo();

    // What stands in for the hand-over: it runs on the hand-over's thread
    // and returns "" or why, looking at `stop` when it takes a while.
    using StandIn = std::function<std::string(const std::atomic<bool>& stop)>;
    // While set, pending() is true and handOver() gives the stand-in's answer.
    static void setStandIn(StandIn standIn);
};

}  // namespace kalupa
