// Split controls at device pixel ratios other than 1: on pictures of any ratio, and on
// the host's widgets at the ratio this process runs at (QT_SCALE_FACTOR, set by CTest
// for each run). A grid or bar must cover its whole window, not the part that the
// ratio's inverse leaves.
#include <cmath>
#include <cstdlib>
#include <vector>

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

#include "lum2wui/drawing/tests/drawing_fixture.h"

namespace {

using lum2wui::testing::cellColour;
using lum2wui_test::DrawingDocument;
using lum2wui_test::HostWindow;
using lum2wui_test::imageControl;

constexpr QSize kWindow(100, 60);

// A nine-part control on the 3 x 3 cells at the picture's corner and a horizontal bar
// on row 3's cells (0..2, 3), margins 10: every piece shows one cell's colour.
_struct_ctl ninePart() {
    _struct_ctl record = imageControl(1, QRect(0, 0, 30, 30));
    record.adjustSize = 1;
    record.splitType = 1;
    return record;
}

_struct_ctl bar() {
    _struct_ctl record = imageControl(2, QRect(0, 30, 30, 10));
    record.adjustSize = 1;
    record.splitType = 2;
    return record;
}

struct Probe {
    QPoint at; // window pixels, the middle of a 10 x 10 piece or further inside
    QRgb colour;
};

// Corners, edges and middle of the grid, the far ones at the window's far border.
const std::vector<Probe> kGridProbes{
    {{5, 5}, cellColour(0, 0)},   {{95, 5}, cellColour(2, 0)},  {{5, 55}, cellColour(0, 2)},
    {{95, 55}, cellColour(2, 2)}, {{50, 5}, cellColour(1, 0)},  {{50, 55}, cellColour(1, 2)},
    {{5, 30}, cellColour(0, 1)},  {{95, 30}, cellColour(2, 1)}, {{50, 30}, cellColour(1, 1)},
    {{75, 45}, cellColour(1, 1)},
};
// The bar: its left cap, middle tiles and right cap at the window's right border.
const std::vector<Probe> kBarProbes{
    {{5, 5}, cellColour(0, 3)},
    {{50, 5}, cellColour(1, 3)},
    {{85, 5}, cellColour(1, 3)},
    {{95, 5}, cellColour(2, 3)},
};

// The pixel of a picture at `ratio` that shows window pixel `at`.
QRgb shown(const QImage& picture, QPoint at, qreal ratio) {
    return picture.pixel(int(std::floor((at.x() + 0.5) * ratio)),
                         int(std::floor((at.y() + 0.5) * ratio)));
}

void expectProbes(const QImage& picture, const std::vector<Probe>& probes, qreal ratio) {
    for (const Probe& probe : probes) {
        EXPECT_EQ(shown(picture, probe.at, ratio), probe.colour)
            << "at " << probe.at.x() << ", " << probe.at.y() << ", ratio " << ratio;
    }
}

using HiDpiSplit = DrawingDocument;

// A picture of any ratio, painted through a window of kWindow: QPainter maps the
// window's pixels onto the picture's device pixels.
TEST_F(HiDpiSplit, FillsPicturesOfEveryRatio) {
    add(ninePart());
    add(bar());
    QWidget window;
    window.resize(kWindow);
    for (const qreal ratio : {1.0, 1.25, 1.5, 2.0}) {
        SCOPED_TRACE(ratio);
        for (const auto& [id, probes] : {std::pair{1u, kGridProbes}, std::pair{2u, kBarProbes}}) {
            QImage picture(kWindow * ratio, QImage::Format_RGB32);
            picture.setDevicePixelRatio(ratio);
            picture.fill(Qt::black);
            {
                QPainter painter(&picture);
                wuiPaintControl(&window, &painter, handle(), id, 0, false, false);
            }
            expectProbes(picture, probes, ratio);
        }
    }
}

// The host's widget at this process's ratio, photographed with grab(), which paints
// it through its own paint handling as the screen would.
TEST_F(HiDpiSplit, FillsWidgetsAtTheScreensRatio) {
    const char* factor = std::getenv("QT_SCALE_FACTOR");
    const qreal ratio = factor != nullptr ? std::atof(factor) : 1.0;
    add(ninePart());
    add(bar());
    for (const auto& [id, probes] : {std::pair{1u, kGridProbes}, std::pair{2u, kBarProbes}}) {
        SCOPED_TRACE(id);
        HostWindow window(handle(), id);
        window.resize(kWindow);
        const QPixmap photo = window.grab();
        ASSERT_DOUBLE_EQ(photo.devicePixelRatio(), ratio) << "the scale factor took no effect";
        expectProbes(photo.toImage(), probes, ratio);
    }
}

} // namespace
