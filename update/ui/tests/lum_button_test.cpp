// The bitmap button on real events (QTest input on an offscreen window) and on
// its pixels: which strip columns each frame shows, how events move between the
// frames, and what is left out (magenta, a missing strip, the window text).
#include "update/ui/lum_button.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "update/ui/skin_bitmaps.h"
#include "update/ui/tests/coloured_window.h"
#include "update/ui/tests/ratio_canvas.h"

namespace {

using update_ui::LumButton;
using Frame = LumButton::Frame;

constexpr QRgb kParentColour = qRgb(0, 0, 255);
constexpr QRgb kMagenta = qRgb(255, 0, 255);

// Column x of the strip has red = x, so a pixel tells which strip column it shows.
QImage columnStrip(int width, int height = 26) {
    QImage strip(width, height, QImage::Format_RGB32);
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            strip.setPixel(x, y, qRgb(x, 40, 80));
        }
    }
    return strip;
}

// A blue window with the button at (10, 10), active, so focus and the cursor
// behave as on a desktop; another widget holds the focus at first.
class ButtonFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(update_ui_test::showActiveWindow(parent, kParentColour, QSize(200, 80)));
        // The focus starts elsewhere, as when the cursor merely passes over.
        focusHolder.setFocusPolicy(Qt::StrongFocus);
        focusHolder.setGeometry(150, 0, 10, 10);
        focusHolder.setFocus();
        ASSERT_FALSE(button.hasFocus());
    }

    void useStrip(const QImage& strip) {
        button.setStripImage(strip);
        button.MoveTo(10, 10);
    }

    // Red of each pixel across the button's middle line, as the window shows it.
    std::vector<int> shownColumns() {
        const QImage shot = parent.grab().toImage();
        std::vector<int> reds;
        for (int x = 0; x < button.width(); ++x) {
            reds.push_back(qRed(shot.pixel(button.x() + x, button.y() + button.height() / 2)));
        }
        return reds;
    }

    void expectShowsFrame(int frame) {
        const std::vector<int> reds = shownColumns();
        ASSERT_EQ(static_cast<int>(reds.size()), button.frameSize().width());
        for (int x = 0; x < static_cast<int>(reds.size()); ++x) {
            ASSERT_EQ(reds[x], frame * button.frameSize().width() + x) << "column " << x;
        }
    }

    QPoint inside() const { return button.geometry().center(); }
    QPoint outside() const { return QPoint(150, 60); }

    QWidget parent;
    LumButton button{&parent};
    QWidget focusHolder{&parent};
};

struct StripCase {
    int stripWidth;
    int frameWidth;
};

class StripFrames : public ButtonFixture, public ::testing::WithParamInterface<StripCase> {};

// Each state reached by real input shows its own quarter of the strip: with a
// 144-pixel strip hover shows columns 36..71, pressed 72..107, disabled
// 108..143; a 150-pixel strip gives 37-pixel frames and never shows its last two
// columns.
TEST_P(StripFrames, EachStateShowsItsQuarterOfTheStrip) {
    const StripCase c = GetParam();
    useStrip(columnStrip(c.stripWidth));
    EXPECT_EQ(button.geometry(), QRect(10, 10, c.frameWidth, 26));
    expectShowsFrame(0);

    QTest::mouseMove(&parent, inside());
    EXPECT_EQ(button.frame(), Frame::Hover);
    expectShowsFrame(1);

    QTest::mousePress(&button, Qt::LeftButton, {}, button.rect().center());
    EXPECT_EQ(button.frame(), Frame::Pressed);
    expectShowsFrame(2);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, button.rect().center());

    button.setEnabled(false);
    EXPECT_EQ(button.frame(), Frame::Disabled);
    expectShowsFrame(3);
}

INSTANTIATE_TEST_SUITE_P(Widths, StripFrames,
                         ::testing::Values(StripCase{144, 36}, StripCase{150, 37}));

TEST_F(ButtonFixture, HoverFollowsTheCursorAndSurvivesTheParentRepainting) {
    useStrip(columnStrip(144));
    QTest::mouseMove(&parent, inside());
    ASSERT_EQ(button.frame(), Frame::Hover);
    // Qt repaints a see-through child with its parent; the hover must stay.
    parent.repaint();
    expectShowsFrame(1);

    QTest::mouseMove(&parent, outside());
    EXPECT_EQ(button.frame(), Frame::Normal);
    expectShowsFrame(0);
}

TEST_F(ButtonFixture, PressNeedsTheFocusAndReleaseReturnsToHover) {
    useStrip(columnStrip(144));
    QTest::mouseMove(&parent, inside());
    QTest::mousePress(&button, Qt::LeftButton, {}, button.rect().center());
    ASSERT_TRUE(button.hasFocus());
    EXPECT_EQ(button.frame(), Frame::Pressed);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, button.rect().center());
    EXPECT_EQ(button.frame(), Frame::Hover);

    // Losing the focus asks for the normal frame even with the cursor over it.
    button.clearFocus();
    EXPECT_EQ(button.frame(), Frame::Normal);
    // Keyboard presses show the pressed frame too, once focused.
    button.setFocus();
    QTest::keyPress(&button, Qt::Key_Space);
    EXPECT_EQ(button.frame(), Frame::Pressed);
    QTest::keyRelease(&button, Qt::Key_Space);
}

// Pixels of the button as the window shows it that no strip column has: the
// focus frame's black and white.
int focusFramePixels(QWidget& parent, const LumButton& button) {
    const QImage shot = parent.grab().toImage();
    int pixels = 0;
    for (int y = button.y(); y < button.y() + button.height(); ++y) {
        for (int x = button.x(); x < button.x() + button.width(); ++x) {
            const QRgb pixel = shot.pixel(x, y);
            pixels += pixel == qRgb(0, 0, 0) || pixel == qRgb(255, 255, 255) ? 1 : 0;
        }
    }
    return pixels;
}

struct FocusCase {
    const char* name;
    Qt::FocusReason reason;
    bool frameShown;
};

class FocusFrame : public ButtonFixture, public ::testing::WithParamInterface<FocusCase> {};

// Regression: keyboard focus was never shown, so Tab moved it through the window
// unseen. Focus from the keyboard shows a dotted frame inside the button until
// the focus leaves; a click's focus shows none, as on Windows.
TEST_P(FocusFrame, ShownOnlyForFocusFromTheKeyboard) {
    const FocusCase& c = GetParam();
    useStrip(columnStrip(144));
    EXPECT_EQ(focusFramePixels(parent, button), 0);
    button.setFocus(c.reason);
    ASSERT_TRUE(button.hasFocus());
    EXPECT_EQ(button.focusFrameShown(), c.frameShown);
    if (c.frameShown) {
        // 2 pixels inside the 36 x 26 button: an outline 32 x 22 pixels big.
        EXPECT_EQ(focusFramePixels(parent, button), 2 * (32 + 22) - 4);
    } else {
        EXPECT_EQ(focusFramePixels(parent, button), 0);
    }
    focusHolder.setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(button.focusFrameShown());
    EXPECT_EQ(focusFramePixels(parent, button), 0);
}

INSTANTIATE_TEST_SUITE_P(Reasons, FocusFrame,
                         ::testing::Values(FocusCase{"tab", Qt::TabFocusReason, true},
                                           FocusCase{"backtab", Qt::BacktabFocusReason, true},
                                           FocusCase{"shortcut", Qt::ShortcutFocusReason, true},
                                           FocusCase{"mouse", Qt::MouseFocusReason, false},
                                           FocusCase{"window_activation",
                                                     Qt::ActiveWindowFocusReason, false}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(ButtonFixture, DisabledKeepsItsFrameWhenTheCursorComesAndGoes) {
    useStrip(columnStrip(144));
    button.setEnabled(false);
    QTest::mouseMove(&parent, inside());
    EXPECT_EQ(button.frame(), Frame::Disabled);
    QTest::mouseMove(&parent, outside());
    EXPECT_EQ(button.frame(), Frame::Disabled);
    expectShowsFrame(3);

    button.setEnabled(true);
    EXPECT_EQ(button.frame(), Frame::Normal);
}

TEST_F(ButtonFixture, MagentaPixelsShowTheParent) {
    QImage strip = columnStrip(144);
    for (int y = 0; y < 26; ++y) {
        strip.setPixel(5, y, kMagenta);
    }
    useStrip(strip);
    const QImage shot = parent.grab().toImage();
    EXPECT_EQ(shot.pixel(10 + 5, 20), kParentColour);
    EXPECT_EQ(qRed(shot.pixel(10 + 6, 20)), 6);
}

TEST_F(ButtonFixture, AMissingStripKeepsTheSizeAndDrawsNothing) {
    useStrip(columnStrip(144));
    button.SetStripBitmap(99999);
    EXPECT_EQ(button.size(), QSize(36, 26));
    const QImage shot = parent.grab().toImage();
    for (int x = 10; x < 46; ++x) {
        ASSERT_EQ(shot.pixel(x, 20), kParentColour) << x;
    }
}

TEST_F(ButtonFixture, ANeverLoadedStripMovesToAnEmptySize) {
    button.SetStripBitmap(99999);
    button.MoveTo(30, 40);
    EXPECT_EQ(button.geometry(), QRect(30, 40, 0, 0));
}

TEST_F(ButtonFixture, TheSkinsCloseStripMakesA36By26Button) {
    button.SetStripBitmap(133);
    EXPECT_EQ(button.frameSize(), QSize(36, 26));
}

// On dense screens the skin's strips come from their drawings at twice the size, into
// the same button; a host's own strip has no such drawing.
TEST(SkinStripAtRatios, DrawsTheTwinFromRatioOneAndAHalfOn) {
    constexpr int kCloseStrip = 133;
    const QRect frame(0, 0, 36, 26);
    const QRect inside(8, 6, 20, 14); // clear of the magenta corners
    const auto strip = [&](const QImage& picture) {
        const int scale = picture.width() / update_ui::loadSkinBitmap(kCloseStrip).width();
        return [&picture, &frame, scale](QPainter& painter) {
            painter.drawImage(frame, picture, QRect(frame.topLeft(), frame.size() * scale));
        };
    };
    const QImage plainStrip = update_ui::loadSkinBitmap(kCloseStrip);
    const QImage sharpStrip = update_ui::loadSharpSkinBitmap(kCloseStrip);
    // A host's strip, alone or with a twin of the wrong size, is drawn as it is.
    const QImage wrongTwin = sharpStrip.scaled(sharpStrip.size() + QSize(4, 0));
    for (const int source : {0, 1, 2}) {
        const bool fromSkin = source == 0;
        update_ui::LumButton button;
        if (fromSkin) {
            button.SetStripBitmap(kCloseStrip);
        } else {
            button.setStripImage(plainStrip, source == 2 ? wrongTwin : QImage());
        }
        for (const qreal ratio : {1.0, 1.25, 1.5, 2.0}) {
            SCOPED_TRACE(ratio);
            const auto painted = [&](auto draw) {
                return update_ui_test::paintedAt(frame.size(), ratio, draw);
            };
            const QImage shown = painted([&](QPainter& p) { button.PaintInto(p, 0, 0); });
            const QImage plain = painted(strip(plainStrip));
            const QImage sharp = painted(strip(sharpStrip));
            ASSERT_FALSE(update_ui_test::sameIn(plain, sharp, inside, ratio));
            const bool twin = fromSkin && ratio >= 1.5;
            EXPECT_EQ(update_ui_test::sameIn(shown, sharp, inside, ratio), twin) << source;
            EXPECT_EQ(update_ui_test::sameIn(shown, plain, inside, ratio), !twin) << source;
        }
    }
}

TEST_F(ButtonFixture, OnlyTheCaptionIsDrawnNeverTheWindowText) {
    useStrip(columnStrip(144));
    button.setText(QStringLiteral("Caption"));
    expectShowsFrame(0);

    button.setCaptionColour(QColor(kMagenta - 1)); // not the key colour
    button.setCaption(QStringLiteral("a caption far too long for the button"));
    const QImage shot = parent.grab().toImage();
    int captionPixels = 0;
    for (int x = 0; x < shot.width(); ++x) {
        for (int y = 0; y < shot.height(); ++y) {
            const bool caption = qRed(shot.pixel(x, y)) > 200;
            captionPixels += caption;
            ASSERT_FALSE(caption && !button.geometry().contains(x, y)) << x << "," << y;
        }
    }
    EXPECT_GT(captionPixels, 0);
}

} // namespace
