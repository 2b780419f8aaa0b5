/*
 * Steps a new window down and right from the previous one, falling back to the available area's
 * top-left corner.
 */
#include "update/ui/cascade_position.h"

namespace update_ui {

QPoint cascadePosition(const QRect& previous, const QSize& size, const QRect& available) {
    const QPoint next = previous.topLeft() + QPoint(kCascadeStep, kCascadeStep);
    // An empty `available` area cannot refuse a place, so the step is then kept.
    if (available.isEmpty() || available.contains(QRect(next, size))) {
        return next;
    }
    return available.topLeft();
}

} // namespace update_ui
