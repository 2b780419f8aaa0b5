/*
 * Builds the pictures and control records the region tests share. magentaSpots fills every pixel
 * with a colour computed from its position, then paints the given rectangles magenta through
 * paintMagenta. withCell zero-initialises a record and sets its type and cell, and the three
 * public builders each add their own fields on top of it. samePixels compares two regions by their
 * pixels, not by how they are split into rectangles.
 */
#include "lum2wui/region/testing/region_fixtures.h"

#include "lum2wui/testing/test_skin.h"

namespace lum2wui::testing {

QImage magentaSpots(QSize size, std::initializer_list<QRect> magenta) {
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // Blue is fixed at 40, so no pixel is magenta until the spots are painted over the
            // gradient.
            picture.setPixel(x, y, qRgb(x * 7 % 256, y * 11 % 256, 40));
        }
    }
    for (const QRect& spot : magenta) {
        paintMagenta(picture, spot);
    }
    return picture;
}

namespace {

// Each field is narrowed to 16 bits, so a coordinate outside 0 to 65535 wraps modulo 65536 instead
// of being rejected.
_struct_ctl withCell(std::uint8_t type, QRect cell) {
    _struct_ctl control{};
    control.type = type;
    control.imgX = static_cast<std::uint16_t>(cell.x());
    control.imgY = static_cast<std::uint16_t>(cell.y());
    control.imgW = static_cast<std::uint16_t>(cell.width());
    control.imgH = static_cast<std::uint16_t>(cell.height());
    return control;
}

} // namespace

_struct_ctl plainControl(QRect cell) {
    return withCell(0, cell);
}

_struct_ctl buttonControl(QRect cell, int states, int state) {
    _struct_ctl control = withCell(1, cell);
    // Both narrow to 8 bits; a count of 0 is kept, which is the button case with no state image.
    control.stateCount = static_cast<std::uint8_t>(states);
    control.state = static_cast<std::uint8_t>(state);
    return control;
}

_struct_ctl splitControl(QRect cell, QSize size, QMargins margins, int splitType) {
    _struct_ctl control = withCell(0, cell);
    control.ctlW = static_cast<std::uint16_t>(size.width());
    control.ctlH = static_cast<std::uint16_t>(size.height());
    control.adjustSize = 1;
    control.splitType = static_cast<std::uint8_t>(splitType);
    control.splitX1 = static_cast<std::uint16_t>(margins.left());
    control.splitY1 = static_cast<std::uint16_t>(margins.top());
    control.splitX2 = static_cast<std::uint16_t>(margins.right());
    control.splitY2 = static_cast<std::uint16_t>(margins.bottom());
    return control;
}

bool samePixels(const QRegion& a, const QRegion& b) {
    // The exclusive-or keeps only the pixels that lie in exactly one of the two regions, so it is
    // empty only when they cover the same pixels.
    return (a ^ b).isEmpty();
}

} // namespace lum2wui::testing
