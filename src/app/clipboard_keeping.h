#pragma once

#include <functional>
#include <optional>
#include <string>

namespace kalupa {

// Keeping the clipboard's text after the window has closed, as the window's
// close asks for it: the background copy takes the clipboard over
// (HandOffClipboardIfOwned). Tests stand in for the hand-off, which needs a
// desktop.
class ClipboardKeeping {
public:
    // How long a close keeps trying when the background copy cannot take the
    // clipboard.
    static constexpr int kKeepTryingMs = 15000;

    // Whether the application has a text on the clipboard to hand over.
    static bool pending();
    // Hands it over, trying again for a while; "" or why it could not.
    static std::string handOver();
    // The window closes without it: nothing is handed over at exit.
    static void forgo();

    // While set, pending() is true and handOver() gives the stand-in's answer.
    static void setStandIn(std::function<std::string()> standIn);
};

}  // namespace kalupa
