#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace kalupa {

// The clipboard of a Wayland compositor (the selection of its first seat),
// reached without the toolkit, for a program that has no focused window: the
// batch mode, which reads and sets the clipboard before its window is mapped,
// and the background server that keeps the markup after the window is gone.
//
// Where the compositor offers zwlr_data_control_manager_v1 (wlroots
// compositors, KDE Plasma) the clipboard is read and set directly. Elsewhere
// (Weston, GNOME) a client reaches the clipboard only while one of its surfaces
// has the keyboard focus, so a 1x1 window is mapped for the moment of reading
// or taking the clipboard; what was taken stays the clipboard after that
// window is gone, for as long as this connection serves it.
//
// Why no compositor answers at `waylandDisplay` (WAYLAND_DISPLAY's value,
// empty when it is not set): one line, UTF-8.
std::string CompositorUnreachable(const std::string& waylandDisplay);

// How the clipboard may be reached: through data-control or else a focused
// 1x1 window, or through data-control alone, where a window would be out of
// place (a copy beside the X clipboard, which has no window of its own).
enum class WaylandReach { AnyWay, DataControlOnly };

// Texts are UTF-8. Failures leave a one-line reason in error().
class WaylandClipboard {
public:
    // Connects to the compositor that WAYLAND_DISPLAY names.
    explicit WaylandClipboard(WaylandReach reach = WaylandReach::AnyWay);
    ~WaylandClipboard();
    WaylandClipboard(const WaylandClipboard&) = delete;
    WaylandClipboard& operator=(const WaylandClipboard&) = delete;

    bool connected() const;
    const std::string& error() const;

    // The clipboard's text into `text`: "" when the clipboard is empty or holds
    // nothing that is text; with `html`, its text/html bytes there too ("" when
    // it offers none, or more than `maxBytes`). False when the clipboard
    // cannot be read: its owner sends nothing for a few seconds or goes on
    // for too long (transfer_clock.h), or its text passes `maxBytes`.
    bool read(std::string& text, std::string* html, std::size_t maxBytes);
    // Makes `text` the clipboard's content, served by this connection. False
    // when the compositor has not made it the clipboard, or offers no
    // data-control to a connection that may reach it only so.
    bool own(std::string text);
    // The same for bytes the caller keeps, unchanged, until serve() returns;
    // with `html`, offered as text/html beside the text.
    bool own(std::string_view text, std::string_view html = {});
    // Serves the owned text until another client takes the clipboard or the
    // compositor goes away.
    void serve();
    // The same, or until `stop` is set (seen within a moment, from another
    // thread); true when it ended for another reason than `stop`.
    bool serve(const std::atomic<bool>& stop);
    // Whether a compositor answers at WAYLAND_DISPLAY.
    static bool Reachable();

    struct State;

private:
    std::unique_ptr<State> state_;
};

}  // namespace kalupa
