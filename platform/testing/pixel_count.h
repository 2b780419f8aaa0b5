#pragma once

// Counting the pixels of a picture that tests look for: the tests that photograph
// real windows check a colour's share of an area rather than single pixels.
#include <QImage>
#include <QRect>
#include <QRgb>

namespace platform::testing {

// How many pixels of `area` (inside `picture`) `matches` accepts; it takes a QRgb.
template <typename Matches>
int countPixels(const QImage& picture, const QRect& area, Matches matches) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            count += matches(picture.pixel(x, y)) ? 1 : 0;
        }
    }
    return count;
}

// Black or nearly: what a plain X server shows where a window paints nothing.
inline bool isBlack(QRgb pixel) {
    return qRed(pixel) + qGreen(pixel) + qBlue(pixel) < 30;
}

} // namespace platform::testing
