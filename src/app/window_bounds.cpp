/*
 * Moves and shrinks a window rectangle so that it lies within one screen area. The frame is added
 * before the fitting and taken off afterwards, so the borders count as part of what must fit.
 */
#include "app/window_bounds.h"

#include <algorithm>

namespace kalupa {
namespace {

QRect FitOuter(const QRect& bounds, const QList<QRect>& areas);

}  // namespace

QRect FitIntoScreens(const QRect& bounds, const QList<QRect>& areas, const QMargins& frame) {
    const QSize frameSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    const QRect outer(bounds.topLeft(), bounds.size() + frameSize);
    const QRect fitted = FitOuter(outer, areas);
    // A frame as large as the area would leave nothing inside; the size stays at least 1 by 1.
    return {fitted.topLeft(), (fitted.size() - frameSize).expandedTo(QSize(1, 1))};
}

namespace {

// The window's outer rectangle, frame included, fitted.
QRect FitOuter(const QRect& bounds, const QList<QRect>& areas) {
    if (areas.isEmpty()) {
        return bounds;
    }
    const QRect* best = &areas.first();
    // Below any real overlap, so the first area is taken even when the window touches none; on a
    // tie the earlier area stays.
    long long bestOverlap = -1;
    for (const QRect& area : areas) {
        if (area.contains(bounds)) {
            return bounds;
        }
        const QRect overlap = area.intersected(bounds);
        const long long size =
            overlap.isEmpty() ? 0 : static_cast<long long>(overlap.width()) * overlap.height();
        if (size > bestOverlap) {
            bestOverlap = size;
            best = &area;
        }
    }
    const QRect& area = *best;
    const int width = std::clamp(bounds.width(), 1, area.width());
    const int height = std::clamp(bounds.height(), 1, area.height());
    // QRect::right() is left + width - 1, hence the + 1: in an area 1920 wide from 0, a window 800
    // wide starts at 1120 at most.
    const int left = std::clamp(bounds.left(), area.left(), area.right() - width + 1);
    const int top = std::clamp(bounds.top(), area.top(), area.bottom() - height + 1);
    return {left, top, width, height};
}

}  // namespace
}  // namespace kalupa
