#include "platform/gui/window_region.h"

#include <QWidget>

namespace platform {

void setWindowRegion(QWidget& widget, const QRegion& region) {
    if (!region.isEmpty()) {
        widget.setMask(region);
        return;
    }
    // One pixel above and left of the widget: a mask Qt keeps, holding no pixel
    // that can be drawn or clicked.
    widget.setMask(QRegion(-1, -1, 1, 1));
}

} // namespace platform
