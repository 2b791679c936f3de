#pragma once

#include <QList>
#include <QRect>

namespace kalupa {

// Window bounds (outer position and size) that fit a screen: `bounds` as they
// are when they lie wholly inside one of the screens' available `areas`;
// otherwise moved, and shrunk where they are larger, into the area they overlap
// most (the first area when they overlap none), so that the title bar can be
// reached.
QRect FitIntoScreens(const QRect& bounds, const QList<QRect>& areas);

}  // namespace kalupa
