// Split controls through the library's functions, on pixels: nine-part grids in
// their three modes, empty middles, bars and their tile counts, the drawing order
// where pieces overlap, and a 4K window with a 1-pixel middle.
#include <chrono>

#include <QWidget>

#include <gtest/gtest.h>

#include "lum2wui/drawing/tests/drawing_fixture.h"

namespace {

using lum2wui::testing::cellColour;
using lum2wui_test::DrawingDocument;
using lum2wui_test::imageControl;
using lum2wui_test::kCanvas;

using SplitPaint = DrawingDocument;

_struct_ctl split(std::uint8_t splitType, QRect cell, QPoint position = QPoint(0, 0)) {
    _struct_ctl record = imageControl(1, cell);
    record.adjustSize = 1;
    record.splitType = splitType;
    record.ctlX = std::uint16_t(position.x());
    record.ctlY = std::uint16_t(position.y());
    return record;
}

// A nine-part control on the 3 x 3 cells at the picture's corner, margins 10: each
// piece shows one cell colour, cell (1, 1) being the middle.
_struct_ctl ninePart(QRect cell = QRect(0, 0, 30, 30)) {
    return split(1, cell);
}

struct Probe {
    QPoint at;
    QRgb colour;
};

const QRgb kTopLeft = cellColour(0, 0), kTop = cellColour(1, 0), kTopRight = cellColour(2, 0);
const QRgb kLeft = cellColour(0, 1), kMiddle = cellColour(1, 1), kRight = cellColour(2, 1);
const QRgb kBottomLeft = cellColour(0, 2), kBottom = cellColour(1, 2);
const QRgb kBottomRight = cellColour(2, 2);

struct NinePartCase {
    const char* name;
    unsigned char mode;
    std::vector<Probe> probes;
};

class NinePartModes : public DrawingDocument, public ::testing::WithParamInterface<NinePartCase> {};

// Window 45 x 35: middle tiles at x 10, 20, 30 (the last running under the right
// edge at 35) and y 10, 20; edges and corners at the window's borders.
TEST_P(NinePartModes, DrawTheirPiecesWithLaterOnesOnTop) {
    const NinePartCase& c = GetParam();
    add(ninePart());
    QWidget window;
    window.resize(45, 35);
    const QImage canvas = paint(&window, 1, c.mode);
    for (const Probe& probe : c.probes) {
        EXPECT_EQ(canvas.pixel(probe.at), probe.colour)
            << c.name << " at " << probe.at.x() << "," << probe.at.y();
    }
    EXPECT_EQ(window.size(), QSize(45, 35)) << c.name;
}

const std::vector<Probe> kBorderProbes = {
    {{5, 5}, kTopLeft},  {{40, 5}, kTopRight}, {{5, 30}, kBottomLeft}, {{40, 30}, kBottomRight},
    {{20, 5}, kTop},     {{30, 5}, kTop},      {{20, 30}, kBottom},    {{5, 20}, kLeft},
    {{40, 20}, kRight},  {{37, 5}, kTopRight}, {{37, 20}, kRight},     {{37, 27}, kBottomRight},
    {{45, 5}, kTop},  // the top edge's overrun past the window's right edge
    {{5, 35}, kLeft}, // the left edge's overrun past the bottom
    {{15, 36}, kCanvas}, {{46, 36}, kCanvas},
};

std::vector<Probe> with(std::vector<Probe> probes, std::initializer_list<Probe> more) {
    probes.insert(probes.end(), more);
    return probes;
}

const NinePartCase kNinePartCases[] = {
    {"mode 0: middle under the borders", 0,
     with(kBorderProbes, {{{15, 15}, kMiddle}, {{25, 22}, kMiddle}, {{34, 24}, kMiddle}})},
    {"mode 1 leaves the middle as it was", 1,
     with(kBorderProbes, {{{15, 15}, kCanvas}, {{25, 22}, kCanvas}})},
    {"mode 2 tiles the whole cell",
     2,
     {{{5, 5}, kTopLeft},
      {{15, 15}, kMiddle},
      {{35, 5}, kTopLeft},
      {{44, 34}, kTop},
      {{5, 44}, kLeft},
      {{59, 59}, kBottomRight},
      {{60, 60}, kCanvas}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, NinePartModes, ::testing::ValuesIn(kNinePartCases));

TEST_F(SplitPaint, AMiddleOfWidthZeroTilesInStepsOf512) {
    // Cell 20 x 20, margins 10: middle width and height 0, taken as 512. The middle
    // source (10, 10, 512, 512) is inside the 120 x 80 picture only up to (120, 80).
    add(ninePart(QRect(0, 0, 20, 20)));
    const QImage canvas = paintIn(QSize(1100, 600), 0, QSize(1100, 600));
    EXPECT_EQ(canvas.pixel(15, 15), kMiddle);           // picture (15, 15)
    EXPECT_EQ(canvas.pixel(10 + 512 + 5, 15), kMiddle); // the next tile, 512 further
    EXPECT_EQ(canvas.pixel(10 + 1024 + 5, 15), kMiddle);
    EXPECT_EQ(canvas.pixel(10 + 512 + 25, 15), cellColour(3, 1));
    EXPECT_EQ(canvas.pixel(200, 15), kCanvas); // beyond the picture: untouched
    EXPECT_EQ(canvas.pixel(15, 10 + 512 + 5), kMiddle);
    EXPECT_EQ(canvas.pixel(10 + 512 + 5, 5), cellColour(1, 0)); // top edge, 512 further
}

TEST_F(SplitPaint, AHorizontalBarDrawsFourMiddleTilesIntoA100PixelWindow) {
    // Cell 50 x 10 at (0, 40): caps of 10, a 30-pixel middle; drawn from (0, 5).
    add(split(2, QRect(0, 40, 50, 10), QPoint(0, 5)));
    const QImage canvas = paintIn(QSize(100, 30), 1);
    const int y = 10;
    EXPECT_EQ(canvas.pixel(5, y), cellColour(0, 4));   // left cap
    EXPECT_EQ(canvas.pixel(15, y), cellColour(1, 4));  // middle tile 1
    EXPECT_EQ(canvas.pixel(45, y), cellColour(1, 4));  // tile 2
    EXPECT_EQ(canvas.pixel(75, y), cellColour(1, 4));  // tile 3
    EXPECT_EQ(canvas.pixel(87, y), cellColour(2, 4));  // tile 3, source x 27
    EXPECT_EQ(canvas.pixel(95, y), cellColour(4, 4));  // right cap over tile 3
    EXPECT_EQ(canvas.pixel(105, y), cellColour(1, 4)); // tile 4, past the window
    EXPECT_EQ(canvas.pixel(129, y), cellColour(3, 4));
    EXPECT_EQ(canvas.pixel(130, y), kCanvas); // no tile 5
    EXPECT_EQ(canvas.pixel(50, 4), kCanvas);  // starts at ctlY
    EXPECT_EQ(canvas.pixel(50, 15), kCanvas);
}

TEST_F(SplitPaint, AVerticalBarStartsAtTheControlPositionAndEndsAtTheWindowsBottom) {
    // Cell 10 x 50 at (50, 0): caps of 10, a 30-pixel middle; drawn from (7, 0).
    add(split(3, QRect(50, 0, 10, 50), QPoint(7, 0)));
    const QImage canvas = paintIn(QSize(30, 100));
    EXPECT_EQ(canvas.pixel(10, 5), cellColour(5, 0));  // top cap
    EXPECT_EQ(canvas.pixel(10, 15), cellColour(5, 1)); // middle
    EXPECT_EQ(canvas.pixel(10, 75), cellColour(5, 1));
    EXPECT_EQ(canvas.pixel(10, 95), cellColour(5, 4));  // bottom cap over the middle
    EXPECT_EQ(canvas.pixel(10, 119), cellColour(5, 2)); // 4th middle tile past the window
    EXPECT_EQ(canvas.pixel(6, 50), kCanvas);
    EXPECT_EQ(canvas.pixel(17, 50), kCanvas);
}

TEST_F(SplitPaint, ACapDrawnAfterTheOtherCoversItWhenTheWindowIsShort) {
    // A 15-pixel window under a 10 + 10 bar: the bottom cap (drawn last) starts at
    // y 5 and covers the top cap's lower half.
    add(split(3, QRect(50, 0, 10, 50)));
    const QImage canvas = paintIn(QSize(10, 15));
    EXPECT_EQ(canvas.pixel(5, 2), cellColour(5, 0));
    EXPECT_EQ(canvas.pixel(5, 7), cellColour(5, 4));
}

TEST_F(SplitPaint, NinePartWithAdjustPositionIsDrawnWholeAtTheControlPosition) {
    _struct_ctl record = split(1, QRect(0, 0, 30, 30), QPoint(100, 50));
    record.adjustPosition = 1;
    add(record);
    const QImage canvas = paintIn(QSize(45, 35));
    EXPECT_EQ(canvas.pixel(105, 55), kTopLeft);
    EXPECT_EQ(canvas.pixel(140, 80), kBottomRight);
    EXPECT_EQ(canvas.pixel(115, 65), kMiddle);
    EXPECT_EQ(canvas.pixel(99, 55), kCanvas);
    EXPECT_EQ(canvas.pixel(5, 5), kCanvas);
}

TEST_F(SplitPaint, UntrustedSplitRecordsDrawNothingAndNeverSizeTheWindow) {
    struct Bad {
        const char* name;
        std::uint8_t splitType;
        QRect cell;
        unsigned char mode;
    };
    const Bad cases[] = {
        {"split type 4", 4, QRect(0, 0, 30, 30), 0},
        {"tiled mode with an empty cell", 1, QRect(0, 0, 0, 0), 2},
        {"a cell outside the picture", 1, QRect(500, 500, 30, 30), 0},
        {"the largest cell, far outside", 1, QRect(65535, 65535, 65535, 65535), 0},
    };
    std::uint16_t id = 1;
    for (const Bad& bad : cases) {
        _struct_ctl record = ninePart(bad.cell);
        record.id = id;
        record.splitType = bad.splitType;
        add(record);
        QWidget window;
        window.resize(80, 60);
        const QImage canvas = paint(&window, id, bad.mode);
        EXPECT_EQ(canvas, paint(nullptr, 999)) << bad.name;
        EXPECT_EQ(window.size(), QSize(80, 60)) << bad.name;
        ++id;
    }
}

TEST_F(SplitPaint, SplitControlsWithoutWindowOrPainterDrawNothing) {
    const _struct_ctl& control = add(ninePart());
    const QImage canvas = paint(nullptr, 1);
    EXPECT_EQ(canvas.pixel(5, 5), kCanvas);
    QWidget window;
    window.resize(45, 35);
    wuiPaintControl(&window, nullptr, handle(), 1, 0, false, false);
    EXPECT_EQ(control.window, &window);
    EXPECT_EQ(window.size(), QSize(45, 35));
}

// Generous bound: one run per piece takes milliseconds; a draw call per tile
// (8 million middle tiles) would take minutes.
TEST_F(SplitPaint, A4kWindowWithAOnePixelMiddlePaintsQuickly) {
    // Cell (9, 9) 21 x 21: the middle is picture pixel (19, 19) of cell (1, 1), the
    // right and bottom parts lie in cells of column and row 2.
    add(ninePart(QRect(9, 9, 21, 21)));
    const auto start = std::chrono::steady_clock::now();
    const QImage canvas = paintIn(QSize(3840, 2160), 0, QSize(3840, 2160));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_EQ(canvas.pixel(2000, 1000), kMiddle);
    EXPECT_EQ(canvas.pixel(3835, 2155), kBottomRight);
    EXPECT_EQ(canvas.pixel(2000, 2155), cellColour(1, 2));
}

} // namespace
