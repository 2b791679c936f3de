#pragma once

#include "clipboard/platform_clipboard.h"

namespace kalupa {

// The clipboard on an X server: another program's is read by
// X11SelectionReader on a connection of its own, and the background server
// keeps the text through Qt's xcb platform (and, in a Wayland session with
// data-control, on the Wayland clipboard too).
const PlatformClipboard& X11PlatformClipboard();

}  // namespace kalupa
