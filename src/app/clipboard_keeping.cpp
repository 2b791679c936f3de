#include "app/clipboard_keeping.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <chrono>
#include <memory>
#include <thread>
#include <utility>

#include "clipboard/system_clipboard.h"

namespace kalupa {
namespace {

ClipboardKeeping::StandIn& standIn() {
    static ClipboardKeeping::StandIn value;
    return value;
}

// The request to stop the hand-over under way; set from the event loop that
// runs beside it.
std::atomic<bool> stopRequested{false};

// Runs `tries` on a thread of their own and the event loop meanwhile;
// returns their answer.
std::string RunBesideEventLoop(const ClipboardKeeping::StandIn& tries) {
    stopRequested = false;
    QEventLoop loop;
    std::string answer;
    std::thread worker([&] {
        answer = tries(stopRequested);
        // Delivered in this loop: the loop lives until the thread is joined.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    // The application's quit ends every loop at once: the tries stop then.
    stopRequested = true;
    worker.join();
    return answer;
}

}  // namespace

bool ClipboardKeeping::pending() {
    return standIn() ? true : ClipboardHandOffPending();
}

std::string ClipboardKeeping::handOver() {
    if (standIn()) {
        const StandIn tries = standIn();
        return RunBesideEventLoop(tries);
    }
    auto handOff = std::make_shared<ClipboardHandOff>();
    return RunBesideEventLoop([handOff](const std::atomic<bool>& stop) {
        return handOff->run(std::chrono::milliseconds(kKeepTryingMs), stop);
    });
}

void ClipboardKeeping::stopTrying() {
    stopRequested = true;
}

void ClipboardKeeping::forgo() {
    if (!standIn()) {
        ForgoClipboardHandOff();
    }
}

void ClipboardKeeping::setStandIn(StandIn newStandIn) {
    standIn() = std::move(newStandIn);
}

}  // namespace kalupa
