#include "app/clipboard_keeping.h"

#include <chrono>
#include <utility>

#include "clipboard/system_clipboard.h"

namespace kalupa {
namespace {

std::function<std::string()>& standIn() {
    static std::function<std::string()> value;
    return value;
}

}  // namespace

bool ClipboardKeeping::pending() {
    return standIn() ? true : ClipboardHandOffPending();
}

std::string ClipboardKeeping::handOver() {
    if (standIn()) {
        return standIn()();
    }
    return HandOffClipboardIfOwned(std::chrono::milliseconds(kKeepTryingMs));
}

void ClipboardKeeping::forgo() {
    if (!standIn()) {
        ForgoClipboardHandOff();
    }
}

void ClipboardKeeping::setStandIn(std::function<std::string()> newStandIn) {
    standIn() = std::move(newStandIn);
}

}  // namespace kalupa
