// Where skin-view puts each kind of control: at (ctlX, ctlY) on the screen whatever
// adjustPosition says, sized as lum2wui sizes the window on its first paint.
#include "control_placement.h"

#include <optional>
#include <ostream>

#include <gtest/gtest.h>

namespace {

using skin_view::ControlPlacement;

// One table row: the gtest case name, the control record, and the placement expected, or nullopt
// when nothing is drawn.
struct PlacementCase {
    const char* name;
    _struct_ctl control;
    std::optional<ControlPlacement> expected;
};

// Lets gtest print a failing case by its name instead of by the bytes of the record.
void PrintTo(const PlacementCase& c, std::ostream* out) {
    *out << c.name;
}

// A control at (5, 7) of 60 x 30 showing a 90 x 20 cell, changed by `change`.
template <typename Change>
_struct_ctl control(Change change) {
    // Zero-initialised, so type, splitType, adjustSize and adjustPosition start at 0: a plain
    // image control unless `change` says otherwise.
    _struct_ctl record{};
    record.visible = 1;
    record.imgW = 90;
    record.imgH = 20;
    record.ctlX = 5;
    record.ctlY = 7;
    record.ctlW = 60;
    record.ctlH = 30;
    // Three states split the 90-pixel cell into 30-pixel state images, as ButtonAtOneStateImage
    // expects.
    record.stateCount = 3;
    change(record);
    return record;
}

// The expected placement, with no paint shift unless one is given.
ControlPlacement at(int x, int y, int width, int height, QPoint shift = {}) {
    return {QRect(x, y, width, height), shift};
}

class ControlPlacementTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(ControlPlacementTest, PlacesTheWindowWhereTheControlShows) {
    const PlacementCase& c = GetParam();
    const auto placement = skin_view::placementOf(c.control);
    // ASSERT stops the test here, so the expected value is never dereferenced when it is empty.
    ASSERT_EQ(placement.has_value(), c.expected.has_value());
    if (placement) {
        EXPECT_EQ(placement->geometry, c.expected->geometry);
        EXPECT_EQ(placement->paintShift, c.expected->paintShift);
    }
}

// Each case is named after its `name` field in the test output.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ControlPlacementTest,
    ::testing::Values(
        PlacementCase{"PlainImageAtItsCellSize", control([](auto&) {}), at(5, 7, 90, 20)},
        // The library draws it at (ctlX, ctlY) of the painter: the shift undoes that,
        // since the window already stands there.
        PlacementCase{"PositionedImageShiftsThePainterBack",
                      control([](auto& r) { r.adjustPosition = 1; }), at(5, 7, 90, 20, {-5, -7})},
        PlacementCase{"SizedImageAtTheControlSize", control([](auto& r) { r.adjustSize = 1; }),
                      at(5, 7, 60, 30)},
        PlacementCase{"PositionedSizedImage",
                      control([](auto& r) { r.adjustSize = r.adjustPosition = 1; }),
                      at(5, 7, 60, 30, {-5, -7})},
        // Split drawing needs adjustSize; without it the control is plain.
        PlacementCase{"SplitWithoutAdjustSizeIsPlain", control([](auto& r) { r.splitType = 1; }),
                      at(5, 7, 90, 20)},
        PlacementCase{"NinePartFillsTheControlRectangle", control([](auto& r) {
                          // adjustSize with splitType 1 is the nine-part grid, so it takes the
                          // control's 60 x 30 instead of the 90 x 20 cell.
                          r.adjustSize = 1;
                          r.splitType = 1;
                      }),
                      at(5, 7, 60, 30)},
        PlacementCase{"PositionedNinePartShiftsThePainterBack", control([](auto& r) {
                          // As a plain positioned control, the grid is shifted back by (-5, -7).
                          r.adjustSize = r.adjustPosition = 1;
                          r.splitType = 1;
                      }),
                      at(5, 7, 60, 30, {-5, -7})},
        // Bars start at (ctlX, ctlY) of their painter whatever adjustPosition says.
        PlacementCase{"PositionedBarIsNotShifted", control([](auto& r) {
                          // A bar keeps the origin and no shift even with adjustPosition set.
                          r.adjustSize = r.adjustPosition = 1;
                          r.splitType = 2;
                      }),
                      at(0, 0, 65, 27)},
        PlacementCase{"HorizontalBarFromTheOriginToItsEnd", control([](auto& r) {
                          // Width 5 + 60 = 65, from ctlX plus ctlW; height 7 + 20 = 27, from ctlY
                          // plus imgH.
                          r.adjustSize = 1;
                          r.splitType = 2;
                      }),
                      at(0, 0, 65, 27)},
        PlacementCase{"VerticalBarFromTheOriginToItsEnd", control([](auto& r) {
                          // The axes swap: width 5 + 90 = 95, from ctlX plus imgW; height 7 + 30 =
                          // 37, from ctlY plus ctlH.
                          r.adjustSize = 1;
                          r.splitType = 3;
                      }),
                      at(0, 0, 95, 37)},
        PlacementCase{"BarsAtTheLargestValuesDoNotOverflow", control([](auto& r) {
                          r.adjustSize = 1;
                          r.splitType = 2;
                          // 65535 + 65535 gives an expected width of 131070, beyond 65535, so the
                          // sum has to be taken in a type wider than that value.
                          r.ctlX = r.ctlW = r.imgH = 65535;
                          r.ctlY = 0;
                      }),
                      at(0, 0, 131070, 65535)},
        PlacementCase{"UnknownSplitKindDrawsNothing", control([](auto& r) {
                          r.adjustSize = 1;
                          // Split kinds go up to 3, so 4 is refused with nullopt.
                          r.splitType = 4;
                      }),
                      std::nullopt},
        PlacementCase{"ButtonAtOneStateImage", control([](auto& r) { r.type = 1; }),
                      at(5, 7, 30, 20)},
        // Every draw moves a positioned button to its control rectangle.
        PlacementCase{"PositionedButtonAtItsControlRectangle", control([](auto& r) {
                          // adjustPosition gives the button its 60 x 30 control rectangle instead
                          // of one 30 x 20 state image.
                          r.type = 1;
                          r.adjustPosition = 1;
                      }),
                      at(5, 7, 60, 30)},
        PlacementCase{"ButtonOfNoStatesDrawsNothing", control([](auto& r) {
                          r.type = 1;
                          // With no states there is no state width to divide the cell into, and
                          // nothing is placed.
                          r.stateCount = 0;
                      }),
                      std::nullopt},
        PlacementCase{"OtherTypesDrawNothing", control([](auto& r) { r.type = 2; }), std::nullopt}),
    [](const auto& test) { return std::string(test.param.name); });

} // namespace
