/*
 * Builds a control's window region the slow way, square by square: it starts from a rectangle and
 * toggles one 1 x 1 square with exclusive-or for each cut picture pixel of each block.
 * SquareCutter keeps a reference to the picture, so the picture must outlive it.
 * referenceControlRegion picks the rectangle and blocks by control type and split settings.
 */
#include "lum2wui/region/testing/reference_region.h"

namespace lum2wui::testing {
namespace {

constexpr QRgb kMagenta = 0xFF00FF;

// Cuts the squares of one block: square (regionX + i, regionY + j) when picture pixel
// (pictureX + i, pictureY + j) has a negative coordinate, is magenta, or (with
// cutBeyond) lies at or beyond the picture's right or bottom edge.
class SquareCutter {
public:
    explicit SquareCutter(const QImage& picture)
        : m_picture(picture) {}

    void cut(QRegion& region, int regionX, int regionY, int pictureX, int pictureY, int width,
             int height, bool cutBeyond) const {
        for (int i = 0; i < width; ++i) {
            for (int j = 0; j < height; ++j) {
                if (isCut(pictureX + i, pictureY + j, cutBeyond)) {
                    // Toggling, not subtracting: a square cut by two blocks is back in, and the
                    // cost grows with every block's area.
                    region ^= QRegion(regionX + i, regionY + j, 1, 1);
                }
            }
        }
    }

private:
    bool isCut(int x, int y, bool cutBeyond) const {
        if (x < 0 || y < 0) {
            return true;
        }
        if (x >= m_picture.width() || y >= m_picture.height()) {
            // Without cutBeyond a square past the right or bottom edge stays in the region.
            return cutBeyond;
        }
        // Only red, green and blue are compared; alpha is masked off.
        return (m_picture.pixel(x, y) & 0xFFFFFF) == kMagenta;
    }

    const QImage& m_picture;
};

} // namespace

std::optional<QRegion> referenceControlRegion(const _struct_ctl& control, const QImage& picture) {
    const SquareCutter cutter(picture);
    const int ix = control.imgX;
    const int iy = control.imgY;
    const int iw = control.imgW;
    const int ih = control.imgH;
    if (control.type == 0 && control.adjustSize != 0 && control.splitType != 0) {
        const int w = control.ctlW;
        const int h = control.ctlH;
        QRegion region(0, 0, w, h);
        if (control.splitType == 1) {
            const int x1 = control.splitX1;
            const int x2 = control.splitX2;
            const int y1 = control.splitY1;
            const int y2 = control.splitY2;
            cutter.cut(region, 0, 0, ix, iy, x1, y1, false);
            // Right corners read the cell's last x2 columns: with ix 0, iw 100, x2 10 they read
            // columns 90 to 99.
            cutter.cut(region, w - x2, 0, ix + iw - x2, iy, x2, y1, false);
            cutter.cut(region, 0, h - y2, ix, iy + ih - y2, x1, y2, false);
            cutter.cut(region, w - x2, h - y2, ix + iw - x2, iy + ih - y2, x2, y2, false);
        }
        return region;
    }
    if (control.type == 0) {
        QRegion region(0, 0, iw, ih);
        cutter.cut(region, 0, 0, ix, iy, iw, ih, true);
        return region;
    }
    if (control.type == 1) {
        // Only state 0's image counts: iw 90 with three states gives width 30; stateCount 0 gives
        // an empty region.
        const int w = control.stateCount == 0 ? 0 : iw / control.stateCount;
        QRegion region(0, 0, w, ih);
        cutter.cut(region, 0, 0, ix, iy, w, ih, false);
        return region;
    }
    // Any other type has no region.
    return std::nullopt;
}

} // namespace lum2wui::testing
