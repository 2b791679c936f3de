#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <string>

// How long and how much the clipboard of another program is read, the same on
// X11 and Wayland. Qt-free: the X11 reader and the Wayland client use it.
namespace kalupa {

// A few seconds without a byte from the program that holds the clipboard end
// the read; the wait starts again with every piece that arrives, so that a
// slow owner is read whole. Two minutes in all end it too, so that an owner
// that trickles its bytes cannot keep the window frozen either.
inline constexpr std::chrono::milliseconds kTransferIdleTimeout{5000};
inline constexpr std::chrono::milliseconds kTransferTotalTimeout{120000};

// The clock of one reading of the clipboard, with both limits.
class TransferClock {
public:
    using Clock = std::chrono::steady_clock;

    TransferClock() : start_(Clock::now()), last_(start_) {}

    // A request went out or a piece arrived: the wait starts again.
    void restart() { last_ = Clock::now(); }

    // Milliseconds to wait at most for what comes next; 0 once a limit has
    // passed.
    int waitMs() const {
        const Clock::time_point end =
            std::min(last_ + kTransferIdleTimeout, start_ + kTransferTotalTimeout);
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        return left > 0 ? static_cast<int>(left) : 0;
    }

    // Why the wait ended, for the user (UTF-8): `answered` when the owner had
    // begun to send.
    std::string reason(bool answered) const {
        if (Clock::now() - start_ >= kTransferTotalTimeout) {
            return "program, který drží schránku, posílá její obsah déle než 2 minuty";
        }
        return answered ? "program, který drží schránku, přestal posílat její obsah"
                        : "program, který drží schránku, nevydal její obsah";
    }

private:
    Clock::time_point start_;
    Clock::time_point last_;
};

// Why a clipboard larger than `limit` bytes is not read, for the user (UTF-8).
inline std::string TooLargeReason(std::size_t limit) {
    return "obsah schránky má víc než " + std::to_string(limit) + " bajtů";
}

// Why a clipboard that does not fit into the memory is not read (UTF-8).
inline constexpr const char* kOutOfMemoryReason = "obsah schránky se nevejde do paměti";

}  // namespace kalupa
