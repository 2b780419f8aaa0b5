// The skin's pictures as the window uses them: each resource id has its size,
// RGB without alpha (so magenta is a key colour), and every four-frame state
// strip shows four different frames with magenta corners.
#include "update/ui/skin_bitmaps.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace {

using update_ui::loadSharpSkinBitmap;
using update_ui::loadSkinBitmap;

// The key colour as qRgb builds it, with an alpha byte of 0xFF, which is also what pixel() returns
// for every pixel of an RGB32 picture, so plain equality finds key pixels.
constexpr QRgb kMagenta = qRgb(255, 0, 255);

struct PictureSize {
    int id;
    int width;
    int height;
};

// The logical size of each known resource id; the ids between and around them are expected to load
// as null.
constexpr PictureSize kSizes[] = {
    {128, 32, 32},  {129, 10, 23}, {130, 437, 35}, {132, 296, 26}, {133, 144, 26},
    {134, 135, 12}, {135, 1, 12},  {136, 112, 26}, {139, 437, 43}, {140, 2, 18},
    {141, 3, 23},   {142, 3, 23},  {144, 60, 13},  {146, 1, 12},
};

TEST(SkinBitmaps, EveryIdHasItsSizeAndNoAlpha) {
    for (const PictureSize& expected : kSizes) {
        SCOPED_TRACE(expected.id);
        const QImage picture = loadSkinBitmap(expected.id);
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.size(), QSize(expected.width, expected.height));
        // RGB32 with no alpha channel keeps magenta as an ordinary colour to be keyed out, not
        // see-through.
        EXPECT_EQ(picture.format(), QImage::Format_RGB32);
        EXPECT_FALSE(picture.hasAlphaChannel());
    }
}

// The same drawings at twice the size, for dense screens: at ratio 2 they cover what
// the pictures cover, magenta where the pictures are magenta.
TEST(SkinBitmaps, EveryIdHasATwinOfTwiceItsSize) {
    for (const PictureSize& expected : kSizes) {
        SCOPED_TRACE(expected.id);
        const QImage picture = loadSkinBitmap(expected.id);
        const QImage twin = loadSharpSkinBitmap(expected.id);
        ASSERT_FALSE(twin.isNull());
        // The twin has twice the device pixels but a ratio of 2, so its logical size matches the
        // picture: id 134 is 135 by 12, its twin 270 by 24.
        EXPECT_EQ(twin.size(), QSize(expected.width, expected.height) * 2);
        EXPECT_EQ(twin.devicePixelRatio(), 2.0);
        EXPECT_EQ(twin.format(), QImage::Format_RGB32);
        for (const QPoint corner :
             {QPoint(0, 0), QPoint(expected.width - 1, expected.height - 1)}) {
            // Logical corner (134, 11) of id 134 reads twin pixel (268, 22), the top-left of its 2
            // by 2 block; only whether each is magenta must agree, not the exact colour.
            EXPECT_EQ(twin.pixel(corner * 2) == kMagenta, picture.pixel(corner) == kMagenta)
                << corner.x() << ", " << corner.y();
        }
    }
}

TEST(SkinBitmaps, UnknownIdsGiveANullImage) {
    // Gaps inside the known range, its neighbours 127 and 147, zero, a negative id and a large id;
    // both loaders must give null for each.
    for (const int id : {0, -1, 127, 131, 137, 138, 143, 145, 147, 65535}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(loadSkinBitmap(id).isNull());
        EXPECT_TRUE(loadSharpSkinBitmap(id).isNull());
    }
}

// A strip holds four equal frames side by side: id 132 is 296 wide, so each frame is 74 and state
// 2 starts at x 148.
QImage frameOf(const QImage& strip, int state) {
    const int width = strip.width() / 4;
    return strip.copy(state * width, 0, width, strip.height());
}

TEST(SkinBitmaps, StateStripsShowFourDifferentFramesWithKeyedCorners) {
    for (const int id : {132, 133, 136, 144}) {
        SCOPED_TRACE(id);
        const QImage strip = loadSkinBitmap(id);
        // frameOf truncates the division, so a width not divisible by four would drop columns.
        ASSERT_EQ(strip.width() % 4, 0);
        for (int state = 0; state < 4; ++state) {
            const QImage frame = frameOf(strip, state);
            const int right = frame.width() - 1;
            const int bottom = frame.height() - 1;
            EXPECT_EQ(frame.pixel(0, 0), kMagenta) << "state " << state;
            EXPECT_EQ(frame.pixel(right, 0), kMagenta) << "state " << state;
            EXPECT_EQ(frame.pixel(0, bottom), kMagenta) << "state " << state;
            EXPECT_EQ(frame.pixel(right, bottom), kMagenta) << "state " << state;
            // The middle is the button's face, never see-through.
            EXPECT_NE(frame.pixel(frame.width() / 2, frame.height() / 2), kMagenta);
            // Each frame is compared only with earlier ones, so every pair of states is checked
            // once, six pairs per strip.
            for (int other = 0; other < state; ++other) {
                EXPECT_NE(frame, frameOf(strip, other)) << "states " << other << ", " << state;
            }
        }
    }
}

TEST(SkinBitmaps, DisabledFramesAreGrey) {
    for (const int id : {132, 133, 136, 144}) {
        SCOPED_TRACE(id);
        const QImage disabled = frameOf(loadSkinBitmap(id), 3);
        for (int y = 0; y < disabled.height(); ++y) {
            for (int x = 0; x < disabled.width(); ++x) {
                const QRgb pixel = disabled.pixel(x, y);
                if (pixel == kMagenta) {
                    continue;
                }
                // Channel spread of a pixel: (120, 128, 130) has spread 10 and counts as grey;
                // magenta pixels were skipped above.
                const int spread = std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)}) -
                                   std::min({qRed(pixel), qGreen(pixel), qBlue(pixel)});
                ASSERT_LE(spread, 16) << "colour at " << x << ", " << y;
            }
        }
    }
}

} // namespace
