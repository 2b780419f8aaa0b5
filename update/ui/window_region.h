#pragma once

#include <QRegion>

class QWidget;

namespace update_ui {

// Gives widget the shape region (widget pixels). An empty region gives a shape
// with no pixel of the widget in it, so the widget shows nothing and takes no
// click: QWidget::setMask takes an empty region as "no mask", which would show
// the whole widget instead.
void setWindowRegion(QWidget& widget, const QRegion& region);

// Gives a window of width w and height h the octagonal outline through
// (0, 3), (3, 0), (w - 3, 0), (w, 3), (w, h - 4), (w - 4, h), (4, h), (0, h - 4),
// filled with the winding rule: 3 pixels clipped off each top corner, 4 off each
// bottom corner. Call it again after every resize. A window with no pixel
// (width or height 0) keeps the shape it had.
void SetCornerRegion(QWidget& window);

} // namespace update_ui
