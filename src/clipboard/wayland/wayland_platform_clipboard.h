#pragma once

#include "clipboard/platform_clipboard.h"

namespace kalupa {

// The clipboard on a Wayland compositor. A compositor hands the clipboard to
// focused windows only: the window reads it through Qt, the batch mode and
// the background server through WaylandClipboard (data-control, or a focused
// 1x1 window).
const PlatformClipboard& WaylandPlatformClipboard();

}  // namespace kalupa
