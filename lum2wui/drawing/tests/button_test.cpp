// Buttons through the library's functions: state images from the strip, states the
// host sets, window sizes and places, and hosts that delete their widgets.
#include <limits>
#include <memory>

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "lum2wui/drawing/tests/drawing_fixture.h"

namespace {

using lum2wui_test::buttonControl;
using lum2wui_test::DrawingDocument;
using lum2wui_test::HostWindow;
using lum2wui_test::imageControl;
using lum2wui_test::kCanvas;
using lum2wui_test::pictureColour;

// A 90-pixel strip of 3 states, 30 x 10 each, at (0, 20) of the picture.
const QRect kStrip(0, 20, 90, 10);

using Button = DrawingDocument;

// State k shows picture columns 30k .. 30k + 29 of the strip.
void expectState(const QImage& shown, QPoint at, int state) {
    // Only two opposite corners are compared: the top left against picture pixel (30k, 20) and the
    // bottom right against (30k + 29, 29), the strip's last row.
    EXPECT_EQ(shown.pixel(at), pictureColour(30 * state, 20)) << "state " << state;
    EXPECT_EQ(shown.pixel(at + QPoint(29, 9)), pictureColour(30 * state + 29, 29))
        << "state " << state;
}

TEST_F(Button, EachStateShowsItsThirdOfTheStripAndTheWindowOneStateImage) {
    const _struct_ctl& control = add(buttonControl(1, kStrip));
    for (int state = 0; state < 3; ++state) {
        QWidget window;
        window.resize(120, 80);
        // Each pass paints a new window with the pass's state, and the record's state follows what
        // was painted.
        const QImage canvas = paint(&window, 1, static_cast<unsigned char>(state));
        expectState(canvas, {0, 0}, state);
        // Column 30 lies just past one 30-pixel state image, so it must still show the canvas
        // colour.
        EXPECT_EQ(canvas.pixel(30, 0), kCanvas);
        EXPECT_EQ(control.state, state);
        // Sized on the first draw only: later windows keep their size.
        EXPECT_EQ(window.size(), state == 0 ? QSize(30, 10) : QSize(120, 80));
    }
}

TEST_F(Button, AStateBeyondTheStripDrawsNothingAndKeepsTheState) {
    const _struct_ctl& control = add(buttonControl(1, kStrip));
    QWidget window;
    paint(&window, 1, 1);
    window.move(40, 40);
    // State 3 of a 3-state strip would start at picture column 90; it is refused, so nothing is
    // painted and the record keeps state 1 from the paint before.
    const QImage canvas = paint(&window, 1, 3);
    EXPECT_EQ(canvas.pixel(0, 0), kCanvas);
    EXPECT_EQ(control.state, 1);
}

TEST_F(Button, NoStatesDrawNothingAndDivideByNothing) {
    _struct_ctl record = buttonControl(1, kStrip);
    // With no states there is no state width to divide by: nothing is drawn, the window is not
    // sized, and a later status call stores nothing.
    record.stateCount = 0;
    const _struct_ctl& control = add(record);
    QWidget window;
    window.resize(120, 80);
    EXPECT_EQ(paint(&window, 1, 0).pixel(0, 0), kCanvas);
    wuiSetButtonStatus(handle(), 1, 5);
    EXPECT_EQ(control.state, 0);
    EXPECT_EQ(window.size(), QSize(120, 80));
}

struct StatusCase {
    int requested;
    int stored;
};

class ButtonStatus : public DrawingDocument, public ::testing::WithParamInterface<StatusCase> {};

// The host's window repaints after the call and shows the stored state.
TEST_P(ButtonStatus, IsClampedToTheStripStoredAndShownByTheHostsNextPaint) {
    const StatusCase& c = GetParam();
    const _struct_ctl& control = add(buttonControl(1, kStrip));
    QWidget parent;
    parent.resize(200, 120);
    HostWindow button(handle(), 1, &parent);
    button.move(10, 10);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    // Waits until the first paint has filed this widget as the control's window; the status call
    // below reaches the widget through it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return control.window == &button; }));
    // Counting paints first lets the wait below tell a repaint caused by the status call from the
    // first one.
    const int paintsBefore = button.paints();

    wuiSetButtonStatus(handle(), 1, c.requested);
    EXPECT_EQ(control.state, c.stored);
    EXPECT_TRUE(QTest::qWaitFor([&] { return button.paints() > paintsBefore; }));
    expectState(button.grab().toImage(), {0, 0}, c.stored);
}

// Requests past the last state are stored as 2 and negative ones as 0; those in range are kept as
// they are.
const StatusCase kStatusCases[] = {{7, 2}, {-4, 0}, {1, 1}, {2, 2}, {0, 0}};

INSTANTIATE_TEST_SUITE_P(Cases, ButtonStatus, ::testing::ValuesIn(kStatusCases));

TEST_F(Button, StatusOfAButtonNeverPaintedIsStoredOnly) {
    const _struct_ctl& control = add(buttonControl(1, kStrip));
    // No widget has been painted, so only the record changes and sized stays 0; calls with handle
    // 0 or unknown id 9 leave state 2 alone.
    wuiSetButtonStatus(handle(), 1, 2);
    EXPECT_EQ(control.state, 2);
    EXPECT_EQ(control.sized, 0);
    wuiSetButtonStatus(0, 1, 1);
    wuiSetButtonStatus(handle(), 9, 1);
    EXPECT_EQ(control.state, 2);
}

TEST_F(Button, StatusPlacesTheWindowWhateverTheVisibility) {
    _struct_ctl record = buttonControl(1, kStrip);
    record.visible = 0;
    const _struct_ctl& control = add(record);
    QWidget window;
    paint(&window, 1, 0, true);
    window.resize(120, 80);
    // An edit through wuiEditControlProperty, answered 0, lets the status call below size the
    // window again to one state image although visible is 0.
    ASSERT_EQ(wuiEditControlProperty(handle(), wuiGetControlById(handle(), 1), 0), 0);
    wuiSetButtonStatus(handle(), 1, 1);
    EXPECT_EQ(control.state, 1);
    EXPECT_EQ(window.size(), QSize(30, 10)); // sized again after the edit
}

class ButtonPlace : public DrawingDocument {
protected:
    _struct_ctl& addPlacedButton() {
        _struct_ctl record = buttonControl(1, kStrip);
        // adjustPosition with a control rectangle of exactly one state image, 30 x 10 at (15, 25).
        record.adjustPosition = 1;
        record.ctlX = 15;
        record.ctlY = 25;
        record.ctlW = 30;
        record.ctlH = 10;
        return add(record);
    }
};

TEST_F(ButtonPlace, AMovedButtonGoesBackToItsControlRectangleAtItsNextDraw) {
    addPlacedButton();
    QWidget window;
    paint(&window, 1);
    EXPECT_EQ(window.geometry(), QRect(15, 25, 30, 10));
    window.setGeometry(100, 100, 50, 50);
    paint(&window, 1);
    EXPECT_EQ(window.geometry(), QRect(15, 25, 30, 10));
}

TEST_F(ButtonPlace, ANullPainterStillPlacesTheButton) {
    const _struct_ctl& control = addPlacedButton();
    QWidget window;
    // With no painter nothing is drawn, but the window is still placed, the state stored and sized
    // set.
    wuiPaintControl(&window, nullptr, handle(), 1, 2, false, false);
    EXPECT_EQ(window.geometry(), QRect(15, 25, 30, 10));
    EXPECT_EQ(control.state, 2);
    EXPECT_EQ(control.sized, 1);
}

TEST_F(ButtonPlace, SetControlPositionMovesTheButtonAtOnceAndForLaterDraws) {
    const _struct_ctl& control = addPlacedButton();
    QWidget window;
    paint(&window, 1);
    wuiSetControlPosition(handle(), 1, 40, 50);
    EXPECT_EQ(window.geometry(), QRect(40, 50, 30, 10));
    EXPECT_EQ(control.ctlX, 40);
    EXPECT_EQ(control.ctlY, 50);
    window.move(0, 0);
    paint(&window, 1);
    EXPECT_EQ(window.pos(), QPoint(40, 50));
}

TEST_F(ButtonPlace, PositionsKeepTheirLow16BitsWhileTheButtonMovesToTheFullValues) {
    const _struct_ctl& control = addPlacedButton();
    QWidget window;
    paint(&window, 1);
    // The record's fields keep the low 16 bits only: -1 becomes 65535 and 65536 + 70 becomes 70,
    // while the window gets the values in full.
    wuiSetControlPosition(handle(), 1, -1, 65536 + 70);
    EXPECT_EQ(control.ctlX, 65535);
    EXPECT_EQ(control.ctlY, 70);
    EXPECT_EQ(window.pos(), QPoint(-1, 65536 + 70));
}

TEST_F(ButtonPlace, PositionsAtTheEndsOfIntAreStoredAndTheButtonGoesFarAway) {
    const _struct_ctl& control = addPlacedButton();
    QWidget window;
    paint(&window, 1);
    wuiSetControlPosition(handle(), 1, std::numeric_limits<int>::min(),
                          std::numeric_limits<int>::max());
    // int's minimum has 0 in its low 16 bits and its maximum has 65535; the window's place is only
    // bounded, and its size must not change.
    EXPECT_EQ(control.ctlX, 0);
    EXPECT_EQ(control.ctlY, 65535);
    EXPECT_LT(window.x(), -1000000);
    EXPECT_GT(window.y(), 1000000);
    EXPECT_EQ(window.size(), QSize(30, 10));
}

TEST_F(ButtonPlace, SetControlPositionOnAnImageControlMovesNoWindow) {
    _struct_ctl& control = add(imageControl(1, QRect(0, 0, 40, 20)));
    QWidget window;
    window.move(3, 4);
    paint(&window, 1);
    wuiSetControlPosition(handle(), 1, 40, 50);
    EXPECT_EQ(control.ctlX, 40);
    EXPECT_EQ(control.ctlY, 50);
    // Image controls take the new position into the record only; the window painted for them is
    // not moved.
    EXPECT_EQ(window.pos(), QPoint(3, 4));
}

TEST_F(ButtonPlace, AWindowTheHostWroteIntoTheRecordIsNotFollowed) {
    _struct_ctl& control = addPlacedButton();
    QWidget painted;
    paint(&painted, 1);
    QWidget written;
    written.move(3, 4);
    // A pointer the host writes into control.window is not used: neither that widget nor the one
    // painted before is moved to (40, 50).
    control.window = &written;
    wuiSetControlPosition(handle(), 1, 40, 50);
    EXPECT_EQ(written.pos(), QPoint(3, 4));
    EXPECT_EQ(painted.pos(), QPoint(15, 25));
}

// Regression: the record kept the address of a deleted widget, and moving or
// updating the button went through it.
TEST_F(ButtonPlace, ADeletedHostWidgetIsNoLongerMovedOrUpdated) {
    _struct_ctl& control = addPlacedButton();
    auto window = std::make_unique<QWidget>();
    paint(window.get(), 1);
    ASSERT_EQ(control.window, window.get());
    // Deleting the widget leaves its address in the record; the status call must find it gone,
    // clear control.window and still store state 2.
    window.reset();

    wuiSetButtonStatus(handle(), 1, 2);
    EXPECT_EQ(control.state, 2);
    EXPECT_EQ(control.window, nullptr);
    wuiSetControlPosition(handle(), 1, 40, 50);
    EXPECT_EQ(control.ctlX, 40);
}

TEST_F(ButtonPlace, ADeletedWidgetFoundByMovingIsClearedToo) {
    _struct_ctl& control = addPlacedButton();
    auto window = std::make_unique<QWidget>();
    paint(window.get(), 1);
    window.reset();
    // Here the position call is the first call after the deletion; it clears the stale window the
    // same way and still updates ctlX.
    wuiSetControlPosition(handle(), 1, 40, 50);
    EXPECT_EQ(control.window, nullptr);
    EXPECT_EQ(control.ctlX, 40);
}

} // namespace
