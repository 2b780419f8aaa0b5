// The transparent label: what it shows of a text (cut on the text's GBK bytes,
// never inside a character) and its shape, made once from the drawn pixels.
#include "update/ui/transparent_static.h"

#include <QTest>

#include <gtest/gtest.h>

#include "platform/text_codec.h"
#include "update/ui/tests/coloured_window.h"

namespace {

using update_ui::CTransparentStatic;
using update_ui::labelText;

struct LabelCase {
    const char* name;
    const char* text; // UTF-8; compared as GBK
    int width;
    int lineHeight;
    const char* shown; // UTF-8
};

class LabelTextTest : public ::testing::TestWithParam<LabelCase> {};

TEST_P(LabelTextTest, CutsOnGbkBytes) {
    const LabelCase& c = GetParam();
    const std::string shown = labelText(platform::legacyFromUtf8(c.text), c.width, c.lineHeight);
    EXPECT_EQ(platform::utf8FromLegacy(shown), c.shown) << c.name;
}

// "丂" is 0x81 0x40 in GBK: a character whose second byte is below 0x80.
INSTANTIATE_TEST_SUITE_P(
    Table, LabelTextTest,
    ::testing::Values(
        LabelCase{"empty", "", 120, 12, ""}, LabelCase{"short ASCII", "abc", 120, 12, "abc"},
        LabelCase{"19 bytes, 10 fit", "abcdefghijklmnopqrs", 120, 12, "abcdefghijklmnopqrs"},
        LabelCase{"20 bytes, 10 fit: 14 kept", "abcdefghijklmnopqrst", 120, 12,
                  "abcdefghijklmn..."},
        LabelCase{"ten characters: seven kept", "正在下载游戏更新文件", 120, 12,
                  "正在下载游戏更..."},
        LabelCase{"cut inside a character", "a正在下载游戏更新文件", 120, 12, "a正在下载游戏..."},
        LabelCase{"second byte below 0x80", "丂丂丂丂丂丂丂丂丂丂", 120, 12, "丂丂丂丂丂丂丂..."},
        LabelCase{"cut inside one with its second byte below 0x80", "a丂丂丂丂丂丂丂丂丂丂", 120,
                  12, "a丂丂丂丂丂丂..."},
        LabelCase{"mixed, cut after a low second byte", "丂正丂正丂正丂正丂正", 120, 12,
                  "丂正丂正丂正丂..."},
        LabelCase{"four characters wide: two bytes", "abcdefgh", 48, 12, "ab..."},
        LabelCase{"three characters wide: nothing but the dots", "abcdef", 36, 12, "..."},
        LabelCase{"narrower than three characters", "游戏更新", 24, 12, "..."},
        LabelCase{"no width at all", "游戏", 0, 12, "..."},
        LabelCase{"no font: nothing to measure with", "正在下载游戏更新文件", 12, 0,
                  "正在下载游戏更新文件"}));

bool allMagenta(const QImage& picture) {
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if ((picture.pixel(x, y) & 0xFFFFFF) != 0xFF00FF) {
                return false;
            }
        }
    }
    return true;
}

TEST(TransparentStatic, WithoutTextItIsInvisibleAndTakesNoClick) {
    QWidget window;
    CTransparentStatic label(&window);
    label.setGeometry(10, 10, 100, 14);
    ASSERT_TRUE(update_ui_test::showActiveWindow(window, qRgb(0, 128, 0), QSize(120, 40)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !label.composed().isNull(); }));
    EXPECT_TRUE(allMagenta(label.composed()));
    EXPECT_TRUE((label.mask() & label.rect()).isEmpty());
    EXPECT_EQ(window.childAt(50, 15), nullptr);
    // What shows there is the window below.
    EXPECT_EQ(window.grab().toImage().pixel(50, 15), qRgb(0, 128, 0));
}

TEST(TransparentStatic, ItsShapeIsTheDrawnTextMadeOnce) {
    QWidget window;
    CTransparentStatic label(&window);
    label.setGeometry(10, 10, 100, 14);
    label.setText(QStringLiteral("正在下载"));
    label.setTextColour(Qt::white);
    ASSERT_TRUE(update_ui_test::showActiveWindow(window, qRgb(0, 128, 0), QSize(120, 40)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !label.composed().isNull(); }));
    EXPECT_FALSE(allMagenta(label.composed()));
    const QRegion shape = label.mask();
    ASSERT_FALSE((shape & label.rect()).isEmpty());
    EXPECT_LT(shape.boundingRect().width(), label.width());
    // Only drawn pixels belong to the shape; they are the text's colour.
    for (const QRect& run : shape) {
        EXPECT_EQ(label.composed().pixel(run.topLeft()), qRgb(255, 255, 255));
    }
    EXPECT_EQ(label.shownText(), QStringLiteral("正在下载"));
    // A later text does not rebuild the shape.
    label.setText(QStringLiteral("一二三四五六七八九十"));
    label.repaint();
    EXPECT_EQ(label.mask(), shape);
    // 100 / 12 = 8 characters fit: 2 × 8 − 6 = 10 bytes are kept.
    EXPECT_EQ(label.shownText(), QStringLiteral("一二三四五..."));
}

// Rows of the composed picture, from `top` to before `bottom`, with a drawn pixel.
int drawnRows(const QImage& picture, int top, int bottom) {
    int rows = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if ((picture.pixel(x, y) & 0xFFFFFF) != 0xFF00FF) {
                ++rows;
                break;
            }
        }
    }
    return rows;
}

// A text too long for the label shows its lines instead, one per 12 pixels, in
// multi-line mode; else its shortened form on the first line only.
TEST(TransparentStatic, MultiLineModeDrawsTheLinesOfATextTooLong) {
    for (const bool multiLine : {true, false}) {
        QWidget window;
        CTransparentStatic label(&window);
        label.setGeometry(0, 0, 100, 40);
        label.setText(QStringLiteral("一二三四五六七八九十"));
        label.setLines(
            {QStringLiteral("一二三"), QStringLiteral("四五六"), QStringLiteral("七八九")});
        label.setMultiLine(multiLine);
        ASSERT_TRUE(update_ui_test::showActiveWindow(window, qRgb(0, 128, 0), QSize(100, 40)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !label.composed().isNull(); }));
        EXPECT_GT(drawnRows(label.composed(), 0, 12), 0) << multiLine;
        EXPECT_EQ(drawnRows(label.composed(), 24, 36) > 0, multiLine) << multiLine;
    }
}

} // namespace
