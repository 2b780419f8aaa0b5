// Update's window around the engine's controller: its skin layout and growth,
// the list the controller fills, closing by every path, cancel-all, the drag
// band and message boxes asked for by task threads.
#include "update/ui/update_dialog.h"

#include <QHeaderView>
#include <QScreen>

#include <gtest/gtest.h>

#include "update/ui/com_body_header.h"
#include "update/ui/lum_button.h"
#include "update/ui/merrow_list.h"
#include "update/ui/tests/dialog_rig.h"

namespace update_ui_test {
namespace {

using update_ui::CUpDateDlg;

int nameColumnWidth(CUpDateDlg& dialog) {
    return dialog.list().headerView()->sectionSize(0);
}

TEST_F(DialogTest, StartsAt437By158CentredWithItsControlsInPlace) {
    CUpDateDlg dialog(options());
    EXPECT_EQ(dialog.size(), QSize(437, 158));
    EXPECT_EQ(dialog.geometry().center(), dialog.screen()->availableGeometry().center());
    EXPECT_EQ(dialog.list().geometry(), QRect(3, 35, 431, 80));
    EXPECT_EQ(dialog.closeButton().geometry(), QRect(400, 1, 36, 26));
    EXPECT_EQ(dialog.minimiseButton().geometry(), QRect(371, 1, 28, 26));
    EXPECT_EQ(dialog.cancelAllButton().geometry(), QRect(350, 35 + 80 + 10, 74, 26));
    EXPECT_EQ(dialog.skin().leftRect(), QRect(0, 35, 3, 80));
    EXPECT_EQ(dialog.skin().rightRect(), QRect(434, 35, 3, 80));
    EXPECT_EQ(dialog.skin().bottomRect(), QRect(0, 115, 437, 43));
    EXPECT_EQ(nameColumnWidth(dialog), 85);
    EXPECT_EQ(dialog.list().columnCount(), 5);
    EXPECT_EQ(dialog.list().progressColumn(), 2);
    EXPECT_EQ(dialog.list().rowHeight(), 23);
    EXPECT_EQ(dialog.list().notifyWindow(), &dialog.controller());
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(dialog.windowIcon().isNull());
    // The clipped-corner outline.
    EXPECT_FALSE(dialog.mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(dialog.mask().contains(QPoint(3, 0)));
    EXPECT_FALSE(dialog.mask().contains(QPoint(436, 157)));
}

// The window grows from the controller's own count of its height, never from a
// rectangle that only painting brings up to date: five tasks that arrive before
// the window was ever painted grow it once, when the third is added.
TEST_F(DialogTest, FiveRecordsBeforeAnyPaintGrowTheWindowOnce) {
    CUpDateDlg dialog(options());
    ASSERT_TRUE(lobbyConnected());
    ASSERT_TRUE(send(dialog, {1, 2}, 2));
    EXPECT_EQ(dialog.size(), QSize(437, 158));
    EXPECT_EQ(nameColumnWidth(dialog), 85);
    ASSERT_TRUE(send(dialog, {3}, 3));
    EXPECT_EQ(dialog.size(), QSize(437, 182));
    ASSERT_TRUE(send(dialog, {4, 5}, 5));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.size(), QSize(437, 182));
    EXPECT_EQ(dialog.list().geometry(), QRect(3, 35, 431, 104));
    EXPECT_EQ(dialog.cancelAllButton().pos(), QPoint(350, 35 + 104 + 10));
    EXPECT_EQ(dialog.skin().bottomRect(), QRect(0, 139, 437, 43));
    EXPECT_EQ(dialog.skin().rightRect(), QRect(434, 35, 3, 104));
    EXPECT_FALSE(dialog.mask().contains(QPoint(436, 181)));
    EXPECT_TRUE(dialog.mask().contains(QPoint(432, 177)));
    // From four rows the name column narrows.
    EXPECT_EQ(nameColumnWidth(dialog), 68);
    EXPECT_EQ(dialog.list().rowText(4, 0), QStringLiteral("游戏 5"));
}

} // namespace
} // namespace update_ui_test
