#pragma once

#include <vector>

#include <QImage>
#include <QRect>
#include <QRegion>

namespace update_ui {

// The opaque pixels of a picture as rectangles one pixel row high: one per run
// of pixels whose colour differs from the key, in row order and left to right
// inside a row, never merged across rows. Coordinates are pixels with (0, 0) at
// the picture's top-left pixel; a run reaching the last column ends at the
// picture's width.
struct KeyedRects {
    std::vector<QRect> rects;
};

// Walks the picture once, comparing red, green and blue of each pixel with
// those of key exactly (alpha, and key's top byte, play no part: pictures
// loaded from files read back with an opaque alpha byte).
// - Format_Indexed8: the palette entry of each pixel's index is compared; an
//   index past the palette counts as opaque.
// - Format_RGB16: pixels are compared with the key packed as 5-6-5.
// - Format_RGB888 and Format_BGR888: the three bytes are compared.
// - Format_RGB32, Format_ARGB32 and Format_ARGB32_Premultiplied: the low 24 bits.
// - Any other format is first converted to Format_ARGB32.
// A null picture, or one whose every pixel has the key colour, gives no rectangle.
KeyedRects keyedRectsFromBitmap(const QImage& bitmap, QRgb key);

// The same rectangles as a region, for QWidget::setMask. An all-key picture
// gives an empty QRegion, which setMask takes as "no mask": hand regions to a
// window through platform::setWindowRegion (platform/gui/window_region.h),
// which keeps them invisible.
QRegion RegionFromBitmap(const QImage& bitmap, QRgb key);

} // namespace update_ui
