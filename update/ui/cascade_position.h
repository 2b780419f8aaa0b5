#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace update_ui {

// How far each box opened while another is still open moves down and to the
// right, in pixels: enough to show the title bar and the left edge of the one
// below.
inline constexpr int kCascadeStep = 28;

// Where the top left corner of a window of `size` goes when `previous` (the
// frame of the newest window still open) is there: kCascadeStep down and to the
// right of it. A window that would then leave `available` (the screen's area
// for windows) starts again at that area's top left corner.
QPoint cascadePosition(const QRect& previous, const QSize& size, const QRect& available);

} // namespace update_ui
