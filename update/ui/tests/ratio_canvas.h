#pragma once

// Canvases at a device pixel ratio for tests of pictures drawn on dense screens.
#include <cmath>

#include <QImage>
#include <QPainter>
#include <QRect>

namespace update_ui_test {

// Paints with `draw` onto a canvas of `size` (logical pixels) at `ratio`.
template <typename Draw>
QImage paintedAt(QSize size, qreal ratio, Draw draw) {
    QImage canvas(
        QSize(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio))),
        QImage::Format_RGB32);
    canvas.setDevicePixelRatio(ratio);
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    draw(painter);
    return canvas;
}

// Whether `a` and `b` agree on the device pixels of `area` (logical pixels) at `ratio`.
inline bool sameIn(const QImage& a, const QImage& b, const QRect& area, qreal ratio) {
    const QRect pixels(
        QPoint(int(std::ceil(area.left() * ratio)), int(std::ceil(area.top() * ratio))),
        QPoint(int(std::floor((area.right() + 1) * ratio)) - 1,
               int(std::floor((area.bottom() + 1) * ratio)) - 1));
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) {
                return false;
            }
        }
    }
    return true;
}

} // namespace update_ui_test
