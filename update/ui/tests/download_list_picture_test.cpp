// A picture of the download list for people to look at: three tasks (waiting,
// downloading at 37 % with a speed, installing) drawn with the real skin and
// saved as screenshots/download_list.png in the build folder. The test also
// reads its bars back from that picture.
#include <QDir>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "update/ui/download_list_config.h"
#include "update/ui/merrow_list.h"
#include "update/ui/skin_bitmaps.h"

namespace {

using update_ui::CMerrowDlg;
using update_ui::RowState;

// Pixels of `segment` along row `y` of a bar, counted from one pixel inside
// its frame.
int segmentRun(const QImage& picture, const QRect& cell, int barTop, int y, const QImage& segment) {
    const QRgb colour = segment.pixel(0, y);
    int run = 0;
    while (picture.pixel(cell.left() + 1 + run, barTop + y) == colour) {
        ++run;
    }
    return run;
}

TEST(DownloadListPicture, ThreeTasksWithTheRealSkin) {
    QWidget window;
    window.resize(431, 23 + 4 * 23);
    CMerrowDlg list(&window);
    update_ui::configureDownloadList(list);
    list.setGeometry(window.rect());
    list.InsertRow(0, QStringLiteral("三国杀"));
    list.InsertRow(1, QStringLiteral("斗地主"));
    list.InsertRow(2, QStringLiteral("中国象棋"));
    list.SetRowSize(1, 20480);
    list.SetRowProgress(1, 0.37f);
    list.SetRowSpeed(1, 125.3f);
    list.SetRowSize(2, 5120);
    list.SetRowState(2, RowState::Installing);
    list.SetRowProgress(2, 1.0f);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const QImage picture = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString folder = QStringLiteral(UPDATE_UI_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(picture.save(folder + QStringLiteral("/download_list.png")));

    const QImage frame = update_ui::loadSkinBitmap(134);
    const QImage download = update_ui::loadSkinBitmap(135);
    const QImage install = update_ui::loadSkinBitmap(146);
    const int top = list.viewport()->y();
    const int middle = download.height() / 2;
    const auto barTop = [&](int row) { return top + list.rowRect(row).top() + 5; };
    const auto cell = [&](int row) { return list.cellRect(row, 2).translated(0, top); };

    // 37 %: trunc(0.37 x 135) = 49 pixels, less the frame's two ends.
    EXPECT_EQ(segmentRun(picture, cell(1), barTop(1), middle, download), 47);
    EXPECT_EQ(picture.pixel(cell(1).left() + 1 + 47, barTop(1) + middle),
              frame.pixel(1 + 47, middle));
    EXPECT_EQ(segmentRun(picture, cell(2), barTop(2), middle, install), 133);
    // The waiting task shows its empty frame.
    EXPECT_EQ(picture.pixel(cell(0).left() + 1, barTop(0) + middle), frame.pixel(1, middle));
}

} // namespace
