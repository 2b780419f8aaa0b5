// A picture of Update's window with three tasks, for people to look at, saved as
// screenshots/update_dialog.png in the build folder; the test reads the skin,
// the caption and the see-through corners back from it.
#include <QDir>
#include <QImage>
#include <QRegion>

#include <gtest/gtest.h>

#include "update/ui/dialog_skin.h"
#include "update/ui/skin_bitmaps.h"
#include "update/ui/tests/dialog_rig.h"

namespace update_ui_test {
namespace {

bool transparent(const QImage& picture, QPoint at) {
    return qAlpha(picture.pixel(at)) == 0;
}

// The window as a desktop shows it: only the pixels inside its outline.
QImage shaped(QWidget& window) {
    QImage picture(window.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    const QRegion visible = window.mask() & window.rect();
    window.render(&picture, visible.boundingRect().topLeft(), visible);
    return picture.convertToFormat(QImage::Format_ARGB32);
}

// Regression: before the first task the list area was left unpainted, and the
// window is see-through, so a plain X server showed black there and a
// compositor the desktop. Every pixel inside the outline is painted, none black.
TEST_F(DialogTest, PictureBeforeTheFirstTaskHasNoHole) {
    update_ui::CUpDateDlg dialog(options());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_EQ(dialog.size(), QSize(437, 158));

    const QImage picture = shaped(dialog);
    const QString folder = QStringLiteral(UPDATE_UI_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(picture.save(folder + QStringLiteral("/update_dialog_before_first_task.png")));

    const QRegion outline = dialog.mask();
    int holes = 0;
    int black = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (!outline.contains(QPoint(x, y))) {
                continue;
            }
            const QRgb pixel = picture.pixel(x, y);
            holes += qAlpha(pixel) != 255 ? 1 : 0;
            black += qRed(pixel) + qGreen(pixel) + qBlue(pixel) < 30 ? 1 : 0;
        }
    }
    EXPECT_EQ(holes, 0);
    EXPECT_EQ(black, 0);
    // Below the header the list is white.
    const QRect rows = dialog.list().viewport()->geometry().translated(dialog.list().pos());
    EXPECT_EQ(picture.pixel(rows.center()), qRgb(255, 255, 255));
    EXPECT_EQ(picture.pixel(rows.bottomRight()), qRgb(255, 255, 255));
}

TEST_F(DialogTest, PictureWithThreeTasks) {
    update_ui::CUpDateDlg dialog(options());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_TRUE(lobbyConnected());
    ASSERT_TRUE(send(dialog, {1, 2, 3}, 3));
    ASSERT_EQ(dialog.size(), QSize(437, 182));

    const QImage picture = shaped(dialog);
    const QString folder = QStringLiteral(UPDATE_UI_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(picture.save(folder + QStringLiteral("/update_dialog.png")));

    // The clipped corners: 3 pixels at the top, 4 at the bottom.
    for (const QPoint corner :
         {QPoint(0, 0), QPoint(2, 0), QPoint(0, 2), QPoint(436, 0), QPoint(436, 181),
          QPoint(435, 181), QPoint(0, 181), QPoint(1, 181), QPoint(0, 180)}) {
        EXPECT_TRUE(transparent(picture, corner)) << corner.x() << "," << corner.y();
    }
    EXPECT_FALSE(transparent(picture, {3, 0}));
    EXPECT_FALSE(transparent(picture, {0, 3}));
    // The corners are painted see-through as well, for desktops that do not
    // shape windows.
    const QImage unshaped = dialog.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_TRUE(transparent(unshaped, {0, 0}));
    EXPECT_TRUE(transparent(unshaped, {436, 181}));

    // The title picture, blue, with the white caption at its left.
    const QImage title = update_ui::loadSkinBitmap(130);
    EXPECT_EQ(picture.pixel(200, 20), title.pixel(200, 20));
    const QRgb blue = picture.pixel(30, 30);
    EXPECT_GT(qBlue(blue), qRed(blue) + 50);
    int white = 0;
    const QRect caption = dialog.skin().captionRect();
    for (int y = caption.top(); y <= caption.bottom(); ++y) {
        for (int x = caption.left(); x <= caption.right(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            white += qRed(pixel) > 220 && qGreen(pixel) > 220 && qBlue(pixel) > 220 ? 1 : 0;
        }
    }
    EXPECT_GT(white, 20);
    // The bottom picture moved down with the grown list, the edges beside it.
    const QImage bottom = update_ui::loadSkinBitmap(139);
    EXPECT_EQ(picture.pixel(20, 139 + 30), bottom.pixel(20, 30));
    EXPECT_EQ(picture.pixel(1, 130), update_ui::loadSkinBitmap(141).pixel(1, 10));
    EXPECT_EQ(picture.pixel(435, 130), update_ui::loadSkinBitmap(142).pixel(1, 10));
}

} // namespace
} // namespace update_ui_test
