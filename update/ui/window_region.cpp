#include "update/ui/window_region.h"

#include <QPolygon>
#include <QRegion>
#include <QWidget>

namespace update_ui {

void SetCornerRegion(QWidget& window) {
    const int r = window.width();
    const int b = window.height();
    const QPolygon outline(
        {{0, 3}, {3, 0}, {r - 3, 0}, {r, 3}, {r, b - 4}, {r - 4, b}, {4, b}, {0, b - 4}});
    const QRegion region = QRegion(outline, Qt::WindingFill) & window.rect();
    // An empty region would take the mask away and show the window whole.
    if (!region.isEmpty()) {
        window.setMask(region);
    }
}

} // namespace update_ui
