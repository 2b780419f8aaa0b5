#pragma once

#include <QRegion>

class QWidget;

namespace platform {

// Gives widget the shape region (widget pixels). An empty region gives a shape
// with no pixel of the widget in it, so the widget shows nothing and takes no
// click: QWidget::setMask takes an empty region as "no mask", which would show
// the whole widget instead. clearMask() is the way to remove a shape.
void setWindowRegion(QWidget& widget, const QRegion& region);

} // namespace platform
