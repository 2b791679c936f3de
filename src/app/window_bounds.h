#pragma once

#include <QList>
#include <QMargins>
#include <QRect>

namespace kalupa {

// Window bounds that fit a screen, as the parameter file keeps them: the
// frame's position and the size inside the frame, whose widths are `frame`.
// `bounds` as they are when the window with its frame lies wholly inside
// one of the screens' available `areas`; otherwise moved, and shrunk where
// the framed window is larger, into the area it overlaps most (the first
// area when it overlaps none), so that the title bar and the bottom edge can
// be reached.
QRect FitIntoScreens(const QRect& bounds, const QList<QRect>& areas, const QMargins& frame = {});

}  // namespace kalupa
