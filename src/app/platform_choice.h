#pragma once

#include <string>

namespace kalupa {

// The platform the window runs on, chosen before the application object exists.
struct PlatformChoice {
    // What to pass to Qt as -platform; "" leaves the choice to Qt (the user's
    // QT_QPA_PLATFORM).
    std::string platform;
    // Why no display can be reached; "" when one can.
    std::string error;
};

// QT_QPA_PLATFORM set by the user always wins; only when it names "wayland" or
// "xcb" is the display it needs checked. Otherwise Wayland when WAYLAND_DISPLAY
// names a compositor that answers: its own clipboard reaches every Wayland
// client, while the X clipboard of XWayland reaches them only as far as the
// compositor passes it on. Then X11 when DISPLAY names a server that answers.
PlatformChoice ChoosePlatform();

// Closes the connection ChoosePlatform opened to check an X server. It stays
// open until the application has made its own: an X server whose last client
// leaves resets, and a connection made during the reset fails. Call once the
// QApplication exists.
void ReleasePlatformProbe();

}  // namespace kalupa
