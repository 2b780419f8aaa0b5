// Window shapes as the window system would show them: each widget is rendered
// through its mask (grab() ignores masks) and clicked through its top-level
// window, so hit-testing honours the shape.
#include "update/ui/window_region.h"

#include <QImage>
#include <QMouseEvent>
#include <QWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "platform/gui/window_region.h"
#include "update/ui/region_from_bitmap.h"

namespace {

using platform::setWindowRegion;
using update_ui::RegionFromBitmap;
using update_ui::SetCornerRegion;

// Key colour: RegionFromBitmap leaves every pixel of this colour out of the region it builds.
constexpr QRgb kMagenta = qRgb(255, 0, 255);

// Counts the presses it receives and fills itself with its palette colour: red when it has a
// parent (the label), blue when it is top-level, so labelPixels can find the label by colour
// alone.
class PressCounter : public QWidget {
public:
    explicit PressCounter(QWidget* parent = nullptr)
        : QWidget(parent) {
        setAutoFillBackground(true);
        QPalette colours = palette();
        colours.setColor(QPalette::Window, parent != nullptr ? Qt::red : Qt::blue);
        setPalette(colours);
    }
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        // Accepting the press keeps it from travelling on to the parent, so each click is counted
        // by exactly one widget.
        ++presses;
        event->accept();
    }
};

// A top-level window as the screen shows it: transparent wherever its shape
// leaves it out. (render() draws the region's bounding rectangle at the target
// offset, and a null region means the whole widget.)
QImage shown(QWidget& window) {
    QImage image(window.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // An empty mask is taken to mean the whole widget; otherwise the mask is clipped to the
    // widget's rectangle before rendering.
    const QRegion visible =
        window.mask().isEmpty() ? QRegion(window.rect()) : window.mask() & window.rect();
    // A widget with no area has nothing to draw, and the image stays fully transparent.
    if (!visible.isEmpty()) {
        window.render(&image, visible.boundingRect().topLeft(), visible);
    }
    return image;
}

// Pixels of the label's colour in the dialog's picture: what shows of the label.
QRegion labelPixels(QWidget& dialog) {
    // The dialog's grab paints its children through their masks, so red comes out only where the
    // label's shape lets it show.
    const QImage image = dialog.grab().toImage();
    QRegion found;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The whole ARGB value is compared, so only opaque pure red counts.
            if (image.pixel(x, y) == QColor(Qt::red).rgb()) {
                found += QRect(x, y, 1, 1);
            }
        }
    }
    return found;
}

int visiblePixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += qAlpha(image.pixel(x, y)) != 0 ? 1 : 0;
        }
    }
    return count;
}

TEST(WindowRegion, AllKeyPictureMakesAWidgetInvisibleAndClickThrough) {
    PressCounter dialog;
    dialog.resize(100, 60);
    PressCounter label(&dialog);
    label.setGeometry(10, 10, 40, 20);
    QImage picture(label.size(), QImage::Format_RGB32);
    picture.fill(kMagenta);
    const QRegion region = RegionFromBitmap(picture, kMagenta);
    // A picture made entirely of the key colour yields an empty region.
    ASSERT_TRUE(region.isEmpty());

    setWindowRegion(label, region);
    // Regression: setMask(QRegion()) means "no mask", and the label showed whole.
    EXPECT_FALSE(label.mask().isEmpty());
    // The stored mask is not empty, yet none of it shows: not one red pixel appears.
    EXPECT_TRUE(labelPixels(dialog).isEmpty());

    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // childAt honours the label's mask, so a point inside its geometry finds no child.
    EXPECT_EQ(dialog.childAt(30, 20), nullptr);
    // Clicking through the window handle lets hit-testing run as the window system does it, so the
    // press lands on the dialog.
    QTest::mouseClick(dialog.windowHandle(), Qt::LeftButton, {}, QPoint(30, 20));
    EXPECT_EQ(label.presses, 0);
    EXPECT_EQ(dialog.presses, 1);
}

TEST(WindowRegion, KeyedPictureShowsAndTakesClicksOnlyOnItsOpaquePixels) {
    PressCounter dialog;
    dialog.resize(100, 60);
    PressCounter label(&dialog);
    label.setGeometry(10, 10, 40, 20);
    QImage picture(label.size(), QImage::Format_RGB32);
    picture.fill(kMagenta);
    const QRect opaque(5, 4, 12, 3);
    for (int y = opaque.top(); y <= opaque.bottom(); ++y) {
        for (int x = opaque.left(); x <= opaque.right(); ++x) {
            picture.setPixel(x, y, qRgb(0, 0, 0));
        }
    }
    setWindowRegion(label, RegionFromBitmap(picture, kMagenta));

    // An empty symmetric difference means the red pixels are exactly the 12×3 block shifted by the
    // label's offset, covering (15, 14) to (26, 16).
    EXPECT_TRUE((labelPixels(dialog) ^ opaque.translated(10, 10)).isEmpty());

    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // opaque.center() is (10, 5), so the click lands at (20, 15), inside the label's shape.
    QTest::mouseClick(dialog.windowHandle(), Qt::LeftButton, {}, QPoint(10, 10) + opaque.center());
    // (40, 25) lies within the label's geometry (10..49, 10..29) but outside its shape, so the
    // dialog takes this press.
    QTest::mouseClick(dialog.windowHandle(), Qt::LeftButton, {}, QPoint(10 + 30, 10 + 15));
    EXPECT_EQ(label.presses, 1);
    EXPECT_EQ(dialog.presses, 1);
}

// One pixel and whether the window's shape should include it.
struct CornerPixel {
    int x;
    int y;
    bool in;
};

TEST(WindowRegion, CornerOutlineClipsThreePixelsAtTheTopAndFourAtTheBottom) {
    PressCounter window;
    window.resize(300, 200);
    SetCornerRegion(window);
    const QImage image = shown(window);

    // A cut of 3 at the top drops (0,0), (1,0), (2,0), (0,1), (1,1), (0,2); a cut of 4 at the
    // bottom drops (0,199), (1,199), (2,199), (0,198), (1,198), (0,197): six pixels either way.
    const CornerPixel pixels[] = {
        // top left: the edge from (0, 3) to (3, 0)
        {0, 0, false},
        {2, 0, false},
        {3, 0, true},
        {1, 1, false},
        {2, 1, true},
        {0, 2, false},
        {1, 2, true},
        {0, 3, true},
        // top right: from (297, 0) to (300, 3)
        {299, 0, false},
        {296, 0, true},
        {297, 0, false},
        {298, 1, false},
        {297, 1, true},
        {299, 2, false},
        {298, 2, true},
        {299, 3, true},
        // bottom right: from (300, 196) to (296, 200)
        {299, 196, true},
        {299, 197, false},
        {298, 197, true},
        {297, 199, false},
        {296, 199, true},
        {299, 199, false},
        // bottom left: from (4, 200) to (0, 196)
        {0, 196, true},
        {0, 197, false},
        {1, 197, true},
        {2, 199, false},
        {3, 199, true},
        // the sides and the middle
        {150, 0, true},
        {150, 199, true},
        {0, 100, true},
        {299, 100, true},
        {150, 100, true},
    };
    for (const CornerPixel& pixel : pixels) {
        EXPECT_EQ(qAlpha(image.pixel(pixel.x, pixel.y)) != 0, pixel.in)
            << "pixel " << pixel.x << ", " << pixel.y;
    }
    // 6 pixels off each corner, nothing else.
    EXPECT_EQ(visiblePixels(image), 300 * 200 - 4 * 6);
    // Only the corners are shaved, so the outline still spans the full window.
    EXPECT_EQ(window.mask().boundingRect(), QRect(0, 0, 300, 200));
}

TEST(WindowRegion, CornerOutlineFollowsTheWindowWhenItGrows) {
    PressCounter window;
    window.resize(300, 200);
    SetCornerRegion(window);
    window.resize(300, 224);
    // The outline is set again after the resize; y = 223 is now the bottom row, and y = 199,
    // formerly a corner row, must be fully opaque at x = 0.
    SetCornerRegion(window);
    const QImage image = shown(window);
    EXPECT_EQ(qAlpha(image.pixel(150, 223)), 255);
    EXPECT_EQ(qAlpha(image.pixel(0, 223)), 0);
    EXPECT_EQ(qAlpha(image.pixel(0, 199)), 255);
    EXPECT_EQ(visiblePixels(image), 300 * 224 - 4 * 6);
}

TEST(WindowRegion, WindowWithoutPixelsKeepsItsShape) {
    QWidget dialog;
    QWidget empty(&dialog);
    // A zero-size widget gives SetCornerRegion nothing to shape.
    empty.setGeometry(0, 0, 0, 0);
    SetCornerRegion(empty);
    EXPECT_TRUE(empty.mask().isEmpty());
    const QRegion shape(1, 1, 2, 2);
    empty.setMask(shape);
    // A second call on the zero-size widget leaves the mask set by hand as it was.
    SetCornerRegion(empty);
    EXPECT_TRUE((empty.mask() ^ shape).isEmpty());
}

} // namespace
