/*
 * Finds out before Qt starts which display answers, by really connecting to it, and returns either
 * a platform name or the reason why none can be used. ChoosePlatform tries the user's own setting
 * first, then Wayland, then X11. A successful X check leaves its connection in the shared probe,
 * which ReleasePlatformProbe closes later.
 */
#include "clipboard/system_clipboard.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <string_view>

#include "clipboard/wayland/wayland_clipboard.h"

namespace kalupa {

namespace {

// An unset variable and an empty one both give "", so DISPLAY="" counts as no display.
std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

// The connection that found the X server answering, kept open until the
// application has its own (see ReleasePlatformProbe).
xcb_connection_t* probe = nullptr;

bool XReachable() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    // xcb_connect returns an object even when it fails, and that object must be disconnected too.
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return false;
    }
    if (probe != nullptr) {
        xcb_disconnect(probe);
    }
    probe = connection;
    return true;
}

std::string Quoted(const std::string& name) {
    return "„" + name + "“";
}

}  // namespace

PlatformChoice ChoosePlatform() {
    const std::string wayland = Variable("WAYLAND_DISPLAY");
    const std::string x11 = Variable("DISPLAY");
    const std::string user = Variable("QT_QPA_PLATFORM");
    if (!user.empty()) {
        PlatformChoice choice;
        if (user == "wayland" && !WaylandClipboard::Reachable()) {
            choice.error = CompositorUnreachable(wayland);
        } else if (user == "xcb" && !XReachable()) {
            choice.error = x11.empty() ? "není nastaven DISPLAY"
                                       : "X server " + Quoted(x11) + " není dostupný";
        }
        // The platform stays empty even with an error, as Qt reads the variable itself. Other
        // values, "wayland-egl" among them, pass unchecked.
        return choice;
    }
    if (!wayland.empty() && WaylandClipboard::Reachable()) {
        return {"wayland", {}};
    }
    if (!x11.empty() && XReachable()) {
        return {"xcb", {}};
    }
    // From here on no display that is set has answered, and what remains is to name those tried.
    // With only DISPLAY=":0" set, the message names the X server „:0“ alone.
    if (wayland.empty() && x11.empty()) {
        return {{}, "není nastaven WAYLAND_DISPLAY ani DISPLAY"};
    }
    if (x11.empty()) {
        return {{}, CompositorUnreachable(wayland)};
    }
    if (wayland.empty()) {
        return {{}, "X server " + Quoted(x11) + " není dostupný"};
    }
    return {{},
            "kompozitor Waylandu " + Quoted(wayland) + " ani X server " + Quoted(x11) +
                " nejsou dostupné"};
}

void ReleasePlatformProbe() {
    if (probe != nullptr) {
        xcb_disconnect(probe);
        probe = nullptr;
    }
}

}  // namespace kalupa
