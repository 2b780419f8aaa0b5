// When painting and sizing cut a control's window region: once per paint after an
// edit, at once on a size change, never without a window.
#include <QRegion>
#include <QWidget>

#include <gtest/gtest.h>

#include "lum2wui/drawing/tests/drawing_fixture.h"

namespace {

using lum2wui_test::DrawingDocument;
using lum2wui_test::imageControl;

using RegionPaint = DrawingDocument;

// Cells (9, 6), (10, 6), (11, 6) of the picture: the middle one is magenta.
_struct_ctl shapedControl() {
    _struct_ctl record = imageControl(1, QRect(90, 60, 30, 10));
    record.needSetRgn = 1;
    return record;
}

const QRegion kShapedRegion = QRegion(0, 0, 10, 10) + QRegion(20, 0, 10, 10);

TEST_F(RegionPaint, TheFirstPaintCutsTheRegionAndLaterPaintsDoNot) {
    const _struct_ctl& control = add(shapedControl());
    QWidget window;
    paint(&window, 1);
    EXPECT_EQ(window.mask(), kShapedRegion);
    EXPECT_EQ(control.rgnApplied, 1);
    window.clearMask(); // the host's own choice from now on
    paint(&window, 1);
    EXPECT_TRUE(window.mask().isEmpty());
}

TEST_F(RegionPaint, AnEditMakesTheNextPaintCutAgain) {
    _struct_ctl& control = add(shapedControl());
    QWidget window;
    paint(&window, 1);
    window.clearMask();
    ASSERT_EQ(wuiEditControlProperty(handle(), &control, 0), 0);
    paint(&window, 1);
    EXPECT_EQ(window.mask(), kShapedRegion);
}

TEST_F(RegionPaint, ANullPainterStillCutsTheRegion) {
    const _struct_ctl& control = add(shapedControl());
    QWidget window;
    wuiPaintControl(&window, nullptr, handle(), 1, 0, false, false);
    EXPECT_EQ(window.mask(), kShapedRegion);
    EXPECT_EQ(control.rgnApplied, 1);
}

TEST_F(RegionPaint, NoWindowNoRegion) {
    const _struct_ctl& control = add(shapedControl());
    paint(nullptr, 1);
    EXPECT_EQ(control.rgnApplied, 0);
}

TEST_F(RegionPaint, ControlsThatAskForNoRegionGetNone) {
    _struct_ctl record = shapedControl();
    record.needSetRgn = 0;
    const _struct_ctl& control = add(record);
    QWidget window;
    paint(&window, 1);
    EXPECT_TRUE(window.mask().isEmpty());
    EXPECT_EQ(control.rgnApplied, 0);
}

// A nine-part control's region is its control rectangle (its corners hold no
// magenta), so the mask shows which size the cut used.
_struct_ctl sizedNinePart(bool needSetRgn) {
    _struct_ctl record = imageControl(1, QRect(0, 0, 30, 30));
    record.adjustSize = 1;
    record.splitType = 1;
    record.ctlW = 20;
    record.ctlH = 20;
    record.needSetRgn = needSetRgn ? 1 : 0;
    return record;
}

TEST_F(RegionPaint, SetControlSizeCutsTheRegionAgainAtOnce) {
    const _struct_ctl& control = add(sizedNinePart(true));
    QWidget window;
    window.resize(45, 35);
    paint(&window, 1);
    EXPECT_EQ(window.mask(), QRegion(0, 0, 20, 20));
    window.clearMask();

    wuiSetControlSize(&window, handle(), 1, 50, 65536 + 40);
    EXPECT_EQ(control.ctlW, 50);
    EXPECT_EQ(control.ctlH, 40);
    EXPECT_EQ(window.mask(), QRegion(0, 0, 50, 40));
    EXPECT_EQ(window.size(), QSize(45, 35));
}

TEST_F(RegionPaint, SetControlSizeWithoutRegionChangesTheRecordOnly) {
    const _struct_ctl& control = add(sizedNinePart(false));
    QWidget window;
    window.resize(45, 35);
    wuiSetControlSize(&window, handle(), 1, 50, 40);
    EXPECT_EQ(control.ctlW, 50);
    EXPECT_EQ(control.ctlH, 40);
    EXPECT_TRUE(window.mask().isEmpty());
    EXPECT_EQ(window.size(), QSize(45, 35));
    wuiSetControlSize(&window, 0, 1, 60, 60);
    wuiSetControlSize(&window, handle(), 2, 60, 60);
    EXPECT_EQ(control.ctlW, 50);
}

} // namespace
