// Plain image controls through the library's functions: where the cell lands, when
// the window is sized, and what hidden controls, null painters and windows, and
// broken pictures do.
#include <filesystem>

#include <QWidget>

#include <gtest/gtest.h>

#include "lum2wui/drawing/tests/drawing_fixture.h"

namespace {

using lum2wui_test::buttonControl;
using lum2wui_test::DrawingDocument;
using lum2wui_test::imageControl;
using lum2wui_test::kCanvas;
using lum2wui_test::pictureColour;

using PlainPaint = DrawingDocument;

// Picture pixel (px, py) of the cell must show at canvas (cx, cy).
void expectShows(const QImage& canvas, QPoint at, QPoint pictureAt) {
    // The picture pixel is compared through pictureColour, not a loaded image, so a probe works on
    // any canvas that paint returns.
    EXPECT_EQ(canvas.pixel(at), pictureColour(pictureAt.x(), pictureAt.y()))
        << "canvas " << at.x() << "," << at.y();
}

TEST_F(PlainPaint, FirstPaintSizesTheWindowToTheCellOnce) {
    // Cell (20, 10, 40, 20): canvas (0, 0) should show picture (20, 10), and canvas (39, 19)
    // should show picture (59, 29).
    _struct_ctl& control = add(imageControl(1, QRect(20, 10, 40, 20)));
    QWidget window;
    window.resize(300, 200);
    const QImage first = paint(&window, 1);
    // The first paint resizes the 300 x 200 window to the cell's 40 x 20, sets sized to 1 and
    // records the window.
    EXPECT_EQ(window.size(), QSize(40, 20));
    EXPECT_EQ(control.sized, 1);
    EXPECT_EQ(control.window, &window);
    expectShows(first, {0, 0}, {20, 10});
    expectShows(first, {39, 19}, {59, 29});
    EXPECT_EQ(first.pixel(40, 5), kCanvas);
    EXPECT_EQ(first.pixel(5, 20), kCanvas);

    window.resize(70, 30); // the host's own size from now on
    // sized is already 1, so this paint leaves the host's 70 x 30 alone.
    paint(&window, 1);
    EXPECT_EQ(window.size(), QSize(70, 30));
}

TEST_F(PlainPaint, AnEditMakesTheNextPaintSizeTheWindowAgain) {
    _struct_ctl& control = add(imageControl(1, QRect(20, 10, 40, 20)));
    QWidget window;
    paint(&window, 1);
    window.resize(70, 30);
    // imgW sets the width the next sizing uses. The height stays at the cell's 20, giving 50 x 20.
    control.imgW = 50;
    // An edit returning 0 clears sized, which is what lets the following paint resize a window the
    // host had already resized.
    ASSERT_EQ(wuiEditControlProperty(handle(), &control, 0), 0);
    EXPECT_EQ(control.sized, 0);
    paint(&window, 1);
    EXPECT_EQ(window.size(), QSize(50, 20));
}

TEST_F(PlainPaint, AdjustSizeStretchesToTheControlSizeAndKeepsTheHostsWindowSize) {
    _struct_ctl record = imageControl(1, QRect(0, 0, 20, 10)); // cells (0,0) and (1,0)
    record.adjustSize = 1;
    record.splitType = 0;
    record.ctlW = 60;
    record.ctlH = 40;
    const _struct_ctl& control = add(record);
    QWidget window;
    window.resize(150, 90);
    // With adjustSize, the 20 x 10 cell is stretched to the 60 x 40 control, three times wide and
    // four times high. Its left half fills canvas x 0..29 and its right half x 30..59. The window
    // keeps 150 x 90, and sized stays 0.
    const QImage canvas = paint(&window, 1);
    EXPECT_EQ(window.size(), QSize(150, 90));
    EXPECT_EQ(control.sized, 0);
    expectShows(canvas, {1, 1}, {0, 0});
    expectShows(canvas, {27, 38}, {9, 9});
    expectShows(canvas, {33, 1}, {10, 0});
    expectShows(canvas, {59, 39}, {19, 9});
    // These pixels lie just past the 60 x 40 control size.
    EXPECT_EQ(canvas.pixel(60, 20), kCanvas);
    EXPECT_EQ(canvas.pixel(30, 40), kCanvas);
}

TEST_F(PlainPaint, SplitTypeWithoutAdjustSizeDrawsPlain) {
    _struct_ctl record = imageControl(1, QRect(0, 0, 30, 30));
    record.splitType = 1;
    add(record);
    QWidget window;
    window.resize(100, 100);
    // Without adjustSize, the split type is ignored. The cell draws 30 x 30 at natural size, and
    // the window is sized to it as for a plain control.
    const QImage canvas = paint(&window, 1);
    EXPECT_EQ(window.size(), QSize(30, 30));
    expectShows(canvas, {29, 29}, {29, 29});
    EXPECT_EQ(canvas.pixel(30, 29), kCanvas);
}

struct PlacementCase {
    const char* name;
    bool adjustPosition;
    bool adjustSize;
    bool centre;
    bool withWindow;
    QPoint topLeft; // where picture pixel (0, 0) of the 40 x 20 cell lands
};

class PlainPlacement : public DrawingDocument,
                       public ::testing::WithParamInterface<PlacementCase> {};

// The window is 101 x 51 and stays so (the record says it was sized already); the
// control position is (7, 9), its size 40 x 20.
TEST_P(PlainPlacement, PutsTheCellWhereTheControlSays) {
    const PlacementCase& c = GetParam();
    _struct_ctl record = imageControl(1, QRect(0, 0, 40, 20));
    // sized = 1 stops the paint from resizing the window, so centring always measures 101 x 51.
    record.sized = 1;
    record.ctlX = 7;
    record.ctlY = 9;
    record.ctlW = 40;
    record.ctlH = 20;
    record.adjustPosition = c.adjustPosition ? 1 : 0;
    record.adjustSize = c.adjustSize ? 1 : 0;
    add(record);
    QWidget window;
    window.resize(101, 51);
    // paint's last argument asks for centring. The centre uses integer division: 101 / 2 - 40 / 2
    // = 30 and 51 / 2 - 20 / 2 = 15.
    const QImage canvas = paint(c.withWindow ? &window : nullptr, 1, 0, false, c.centre);
    expectShows(canvas, c.topLeft, {0, 0});
    expectShows(canvas, c.topLeft + QPoint(39, 19), {39, 19});
    EXPECT_EQ(canvas.pixel(c.topLeft + QPoint(0, 20)), kCanvas) << c.name;
    EXPECT_EQ(canvas.pixel(c.topLeft + QPoint(40, 19)), kCanvas) << c.name;
    // In the cases without a window, this window never reaches the paint, so it trivially keeps
    // its size.
    EXPECT_EQ(window.size(), QSize(101, 51));
}

// Without a window there is nothing to centre in, so placement falls back to the origin or the
// control position. Centring, when it applies, overrides adjustPosition.
const PlacementCase kPlacementCases[] = {
    {"at the origin", false, false, false, true, {0, 0}},
    {"at the control position", true, false, false, true, {7, 9}},
    {"centred: 101 / 2 - 40 / 2, 51 / 2 - 20 / 2", false, false, true, true, {30, 15}},
    {"centring ignores adjustPosition", true, false, true, true, {30, 15}},
    {"centring with adjustSize still measures the cell", false, true, true, true, {30, 15}},
    {"no window: not centred", false, false, true, false, {0, 0}},
    {"no window: at the control position", true, false, true, false, {7, 9}},
};

INSTANTIATE_TEST_SUITE_P(Cases, PlainPlacement, ::testing::ValuesIn(kPlacementCases));

TEST_F(PlainPaint, ANullWindowDrawsButSizesNothing) {
    const _struct_ctl& control = add(imageControl(1, QRect(20, 10, 40, 20)));
    // Nothing is sized or recorded, so a later paint with a window will still size it.
    const QImage canvas = paint(nullptr, 1);
    expectShows(canvas, {0, 0}, {20, 10});
    EXPECT_EQ(control.sized, 0);
    EXPECT_EQ(control.window, nullptr);
}

TEST_F(PlainPaint, ANullPainterStillSizesTheWindow) {
    const _struct_ctl& control = add(imageControl(1, QRect(20, 10, 40, 20)));
    QWidget window;
    // Sizing and recording the window do not depend on having a painter.
    wuiPaintControl(&window, nullptr, handle(), 1, 0, false, false);
    EXPECT_EQ(window.size(), QSize(40, 20));
    EXPECT_EQ(control.sized, 1);
    EXPECT_EQ(control.window, &window);
}

TEST_F(PlainPaint, NoWindowAndNoPainterDoesNothing) {
    const _struct_ctl& control = add(imageControl(1, QRect(20, 10, 40, 20)));
    wuiPaintControl(nullptr, nullptr, handle(), 1, 0, false, false);
    EXPECT_EQ(control.sized, 0);
}

struct NothingCase {
    const char* name;
    // change edits the record before add. windowRecorded says whether the paint still stores the
    // window.
    void (*change)(_struct_ctl&);
    bool windowRecorded;
};

class NothingDrawn : public DrawingDocument, public ::testing::WithParamInterface<NothingCase> {};

TEST_P(NothingDrawn, LeavesTheCanvasAndTheWindowSizeAlone) {
    const NothingCase& c = GetParam();
    _struct_ctl record = imageControl(1, QRect(20, 10, 40, 20));
    c.change(record);
    const _struct_ctl& control = add(record);
    QWidget window;
    window.resize(90, 60);
    const QImage canvas = paint(&window, 1);
    EXPECT_EQ(canvas.pixel(0, 0), kCanvas) << c.name;
    // In every case, no paint reaches the canvas and the 90 x 60 window is not sized. Only type 2
    // still has its window recorded.
    EXPECT_EQ(window.size(), QSize(90, 60)) << c.name;
    EXPECT_EQ(control.window, c.windowRecorded ? &window : nullptr) << c.name;
}

const NothingCase kNothingCases[] = {
    {"a hidden control", [](_struct_ctl& r) { r.visible = 0; }, false},
    {"a control of type 2", [](_struct_ctl& r) { r.type = 2; }, true},
    {"a control without image entry", [](_struct_ctl& r) { r.image = 77; }, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, NothingDrawn, ::testing::ValuesIn(kNothingCases));

TEST_F(PlainPaint, AHiddenControlIsPaintedWhenForced) {
    _struct_ctl record = imageControl(1, QRect(20, 10, 40, 20));
    record.visible = 0;
    const _struct_ctl& control = add(record);
    QWidget window;
    // The fourth argument forces the paint. A hidden control then draws and records the window
    // like a visible one.
    const QImage forced = paint(&window, 1, 0, true);
    expectShows(forced, {0, 0}, {20, 10});
    EXPECT_EQ(control.window, &window);
}

TEST_F(PlainPaint, ABrokenPictureDrawsNothingButThePaintGoesOn) {
    _struct_ctl record = imageControl(1, QRect(0, 0, 40, 20));
    record.image = lum2wui_test::kMissingImage;
    const _struct_ctl& control = add(record);
    for (int paintNumber = 0; paintNumber < 2; ++paintNumber) {
        // A fresh 90 x 60 window each pass. Only the first pass sizes its window to 40 x 20,
        // because the control itself holds sized.
        QWidget window;
        window.resize(90, 60);
        const QImage canvas = paint(&window, 1);
        EXPECT_EQ(canvas.pixel(0, 0), kCanvas) << paintNumber;
        EXPECT_EQ(control.window, &window) << paintNumber;
        // A failed picture still sizes the window and records it, even though nothing is drawn.
        EXPECT_EQ(window.size(), paintNumber == 0 ? QSize(40, 20) : QSize(90, 60));
    }
}

TEST_F(PlainPaint, APictureIsReadOnceAndKeptWhileTheDocumentIsOpen) {
    add(imageControl(1, QRect(20, 10, 40, 20)));
    expectShows(paint(nullptr, 1), {0, 0}, {20, 10});
    QImage grey(120, 80, QImage::Format_RGB32);
    grey.fill(qRgb(90, 90, 90));
    // The file on disk changes after the first read, yet the next paint still shows the old cells.
    // Only reopen reads the grey one.
    lum2wui::testing::writePng(grey, folder() / "cells.png");
    expectShows(paint(nullptr, 1), {0, 0}, {20, 10});
    reopen();
    EXPECT_EQ(paint(nullptr, 1).pixel(0, 0), qRgb(90, 90, 90));
}

TEST_F(PlainPaint, APictureThatFailedIsNotReadAgainUntilTheDocumentIsReopened) {
    _struct_ctl record = imageControl(1, QRect(20, 10, 40, 20));
    record.image = lum2wui_test::kMissingImage;
    add(record);
    EXPECT_EQ(paint(nullptr, 1).pixel(0, 0), kCanvas);
    // Even once missing.png exists, the failure is remembered until the document is reopened.
    std::filesystem::copy_file(folder() / "cells.png", folder() / "missing.png");
    EXPECT_EQ(paint(nullptr, 1).pixel(0, 0), kCanvas);
    reopen();
    expectShows(paint(nullptr, 1), {0, 0}, {20, 10});
}

TEST_F(PlainPaint, UnknownDocumentsAndControlsPaintNothing) {
    add(imageControl(1, QRect(0, 0, 40, 20)));
    QWidget window;
    window.resize(90, 60);
    QImage canvas(50, 50, QImage::Format_RGB32);
    canvas.fill(kCanvas);
    QPainter painter(&canvas);
    // These calls use handle 0, a handle 1000 past the open one, and control 2, which was never
    // added. None of them draws or resizes.
    wuiPaintControl(&window, &painter, 0, 1, 0, false, false);
    wuiPaintControl(&window, &painter, handle() + 1000, 1, 0, false, false);
    wuiPaintControl(&window, &painter, handle(), 2, 0, false, false);
    painter.end();
    EXPECT_EQ(canvas.pixel(0, 0), kCanvas);
    EXPECT_EQ(window.size(), QSize(90, 60));
}

TEST_F(PlainPaint, IdsAreLookedUpByTheirLow16Bits) {
    add(imageControl(5, QRect(20, 10, 40, 20)));
    const QImage canvas = paint(nullptr, 0); // nothing under 0
    EXPECT_EQ(canvas.pixel(0, 0), kCanvas);
    QImage wrapped(50, 50, QImage::Format_RGB32);
    wrapped.fill(kCanvas);
    QPainter painter(&wrapped);
    // 65536 + 5 has low 16 bits 5, so it finds control 5.
    wuiPaintControl(nullptr, &painter, handle(), 65536 + 5, 0, false, false);
    painter.end();
    expectShows(wrapped, {0, 0}, {20, 10});
}

TEST(DrawingSetUp, InitAnswersTrueWithAGuiApplication) {
    // wuiUnInit follows the successful wuiInit.
    EXPECT_TRUE(wuiInit());
    wuiUnInit();
}

} // namespace
