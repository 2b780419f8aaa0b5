// Update's window around the engine's controller: its skin layout and growth,
// the list the controller fills, closing by every path, cancel-all, the drag
// band and message boxes asked for by task threads.
#include "update/ui/update_dialog.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/testing/wait_until.h"
#include "update/engine/base/message_presenter.h"
#include "update/ui/com_body_header.h"
#include "update/ui/lum_button.h"
#include "update/ui/merrow_list.h"
#include "update/ui/skin_bitmaps.h"
#include "update/ui/tests/dialog_rig.h"
#include "update/ui/transparent_static.h"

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
    const QImage icon = update_ui::loadSkinBitmap(128);
    EXPECT_EQ(dialog.windowIcon().pixmap(icon.size()).toImage().convertToFormat(icon.format()),
              icon);
    // The clipped-corner outline.
    EXPECT_FALSE(dialog.mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(dialog.mask().contains(QPoint(3, 0)));
    EXPECT_FALSE(dialog.mask().contains(QPoint(436, 157)));
}

TEST_F(DialogTest, GrowsByOneRowWhenTheThirdTaskIsAdded) {
    CUpDateDlg dialog(options());
    ASSERT_TRUE(lobbyConnected());
    ASSERT_TRUE(send(dialog, {1, 2}, 2));
    EXPECT_EQ(dialog.size(), QSize(437, 158));
    EXPECT_EQ(nameColumnWidth(dialog), 85);
    ASSERT_TRUE(send(dialog, {3}, 3));
    EXPECT_EQ(dialog.size(), QSize(437, 182));
    EXPECT_EQ(dialog.list().geometry(), QRect(3, 35, 431, 104));
    EXPECT_EQ(dialog.cancelAllButton().pos(), QPoint(350, 35 + 104 + 10));
    EXPECT_EQ(dialog.skin().bottomRect(), QRect(0, 139, 437, 43));
    EXPECT_EQ(dialog.skin().leftRect(), QRect(0, 35, 3, 104));
    EXPECT_EQ(dialog.skin().rightRect(), QRect(434, 35, 3, 104));
    // The outline follows the new size.
    EXPECT_FALSE(dialog.mask().contains(QPoint(436, 181)));
    EXPECT_TRUE(dialog.mask().contains(QPoint(432, 177)));
    EXPECT_EQ(nameColumnWidth(dialog), 85);
    // From four rows on the name column narrows.
    ASSERT_TRUE(send(dialog, {4}, 4));
    EXPECT_EQ(nameColumnWidth(dialog), 68);
}

// The window grows from the controller's own count of its height, never from a
// rectangle that only painting brings up to date: tasks that arrive before the
// window was ever painted grow it once, whether they come one by one or all in
// one piece.
class GrowthTest : public DialogTest,
                   public ::testing::WithParamInterface<std::vector<std::vector<std::int32_t>>> {};

TEST_P(GrowthTest, FiveTasksBeforeAnyPaintGrowTheWindowOnce) {
    CUpDateDlg dialog(options());
    ASSERT_TRUE(lobbyConnected());
    int rows = 0;
    for (const auto& batch : GetParam()) {
        std::string bytes;
        for (const std::int32_t room : batch) {
            bytes += wireRecord(room);
        }
        rows += static_cast<int>(batch.size());
        ASSERT_TRUE(m_lobby.write(bytes));
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.list().rowCount() == rows; }, kWaitMs));
    }
    ASSERT_EQ(rows, 5);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.size(), QSize(437, 182));
    EXPECT_EQ(dialog.list().geometry(), QRect(3, 35, 431, 104));
    EXPECT_EQ(dialog.cancelAllButton().pos(), QPoint(350, 35 + 104 + 10));
    EXPECT_EQ(nameColumnWidth(dialog), 68);
    EXPECT_EQ(dialog.list().rowText(4, 0), QStringLiteral("游戏 5"));
}

INSTANTIATE_TEST_SUITE_P(Arrivals, GrowthTest,
                         ::testing::Values(std::vector<std::vector<std::int32_t>>{{1, 2, 3, 4, 5}},
                                           std::vector<std::vector<std::int32_t>>{
                                               {1}, {2}, {3}, {4}, {5}}));

TEST_F(DialogTest, ATaskShownInAVisibleWindowKeepsItOpenAndRaised) {
    CUpDateDlg dialog(options());
    dialog.show();
    const Qt::WindowFlags flags = dialog.windowFlags();
    ASSERT_TRUE(lobbyConnected());
    ASSERT_TRUE(send(dialog, {1, 2, 3, 4}, 4));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.windowFlags(), flags);
    EXPECT_FALSE(dialog.isClosed());
    EXPECT_EQ(dialog.list().verticalScrollBar()->value(),
              dialog.list().verticalScrollBar()->maximum());
}

// A press on a row's cancel button reaches the controller: that task stops, its
// row goes, the next task starts.
TEST_F(DialogTest, ARowsCancelButtonStopsItsTask) {
    CUpDateDlg dialog(options());
    dialog.show();
    ASSERT_TRUE(lobbyConnected());
    ASSERT_TRUE(send(dialog, {1, 2}, 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.list().rowButton(0) != nullptr; }, kWaitMs));
    QTest::mouseClick(dialog.list().rowButton(0), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_tasks->cancelled(1); }, kWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.list().rowCount() == 1; }, kWaitMs));
    EXPECT_EQ(dialog.list().rowText(0, 0), QStringLiteral("游戏 2"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_tasks->started(2); }, kWaitMs));
    EXPECT_FALSE(dialog.isClosed());
}

TEST_F(DialogTest, MinimiseButtonMinimisesTheWindow) {
    CUpDateDlg dialog(options());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.minimiseButton().click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isMinimized(); }, kWaitMs));
    EXPECT_FALSE(dialog.isClosed());
}

// Every way of closing the window takes the close button's path: the link stops,
// the running task is told to stop, and the window hides, which ends exec().
struct ClosingWay {
    const char* name;
    std::function<void(CUpDateDlg&)> close;
};

class ClosingTest : public DialogTest, public ::testing::WithParamInterface<ClosingWay> {};

TEST_P(ClosingTest, StopsTheRunningTaskAndHidesTheWindow) {
    CUpDateDlg dialog(options());
    dialog.show();
    ASSERT_TRUE(lobbyConnected());
    ASSERT_TRUE(send(dialog, {1, 2}, 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_tasks->started(1); }, kWaitMs));
    GetParam().close(dialog);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.isClosed(); }, kWaitMs)) << GetParam().name;
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_TRUE(platform::testing::waitUntil([&] { return m_tasks->cancelled(1); }));
    // The waiting task was dropped, never started.
    EXPECT_FALSE(m_tasks->started(2));
    // The lobby client sees the link end.
    EXPECT_TRUE(m_lobby.peerClosed(Clock::now() + 15s));
}

INSTANTIATE_TEST_SUITE_P(
    EveryWay, ClosingTest,
    ::testing::Values(
        ClosingWay{"close button", [](CUpDateDlg& dialog) { dialog.closeButton().click(); }},
        ClosingWay{"Escape", [](CUpDateDlg& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); }},
        ClosingWay{"close command", [](CUpDateDlg& dialog) { dialog.close(); }}));

QMessageBox* onlyBox(CUpDateDlg& dialog) {
    const auto boxes = dialog.messageBoxes().openBoxes();
    return boxes.size() == 1 ? boxes.front() : nullptr;
}

TEST_F(DialogTest, EnterAsksBeforeCancellingEverythingAndNoIsItsDefault) {
    CUpDateDlg dialog(options());
    dialog.show();
    ASSERT_TRUE(lobbyConnected());
    ASSERT_TRUE(send(dialog, {1, 2}, 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_tasks->started(1); }, kWaitMs));

    QTest::keyClick(&dialog, Qt::Key_Return);
    QMessageBox* box = onlyBox(dialog);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("你确定要取消所有更新吗?"));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("取消更新"));
    EXPECT_EQ(box->icon(), QMessageBox::Information);
    EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(box->standardButton(box->defaultButton()), QMessageBox::No);
    EXPECT_TRUE(box->isVisible());
    // A second Enter lands on the box and answers No: everything goes on.
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return dialog.messageBoxes().openBoxes().empty(); }, kWaitMs));
    QTest::qWait(100);
    EXPECT_FALSE(dialog.isClosed());
    EXPECT_FALSE(m_tasks->cancelled(1));
    EXPECT_EQ(dialog.list().rowCount(), 2);

    // The button asks the same; Yes stops every task and closes.
    dialog.cancelAllButton().click();
    box = onlyBox(dialog);
    ASSERT_NE(box, nullptr);
    box->button(QMessageBox::Yes)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.isClosed(); }, kWaitMs));
    EXPECT_TRUE(platform::testing::waitUntil([&] { return m_tasks->cancelled(1); }));
    EXPECT_FALSE(m_tasks->started(2));
}

// exec() is how the program runs Update: it must survive a task arriving while
// it runs (raising the window for it must not hide the window, which would end
// exec()) and end a second after the last task.
TEST_F(DialogTest, ExecEndsOneSecondAfterTheLastTask) {
    CUpDateDlg dialog(options());
    dialog.show();
    ASSERT_TRUE(lobbyConnected());
    std::optional<Clock::time_point> released;
    QTimer::singleShot(0, [&] { m_lobby.write(wireRecord(1)); });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!released && dialog.list().rowCount() == 1 && m_tasks->started(1)) {
            released = Clock::now();
            m_tasks->release(1);
        }
    });
    poll.start(10);
    QTimer::singleShot(60s, [&] { dialog.done(7); });
    const int result = dialog.exec();
    ASSERT_TRUE(released.has_value());
    const auto elapsed = Clock::now() - *released;
    EXPECT_EQ(result, 0);
    // Qt's coarse timers may fire up to 5 % early.
    EXPECT_GE(elapsed, 900ms);
    EXPECT_LT(elapsed, 15s);
    EXPECT_TRUE(dialog.isClosed());
}

TEST_F(DialogTest, ATaskArrivingWithinTheSecondKeepsTheWindowOpen) {
    CUpDateDlg dialog(options({10ms, 10ms, 2000ms}));
    dialog.show();
    ASSERT_TRUE(lobbyConnected());
    ASSERT_TRUE(send(dialog, {1}, 1));
    m_tasks->release(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.list().rowCount() == 0; }, kWaitMs));
    ASSERT_TRUE(send(dialog, {2}, 1));
    QTest::qWait(2500);
    EXPECT_FALSE(dialog.isClosed());
    EXPECT_TRUE(dialog.isVisible());
    m_tasks->release(2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.isClosed(); }, kWaitMs));
}

// A task that asks the user something, on its own thread, and keeps the answer.
class AskingTask {
public:
    update::SupervisedTask runner() {
        return [answer = m_answer](const std::shared_ptr<update::sUpdateStruct>& record) {
            *answer = static_cast<int>(update::showMessage(
                {"安装失败", "", update::MessageIcon::Error, update::MessageButtons::Ok}));
            record->pOwner->Post({update::MyMessageCode::TaskEnded, record, -1});
            return update::TaskResult::Done;
        };
    }
    // -1 until the task's box was answered.
    int answer() const { return *m_answer; }

private:
    std::shared_ptr<std::atomic<int>> m_answer = std::make_shared<std::atomic<int>>(-1);
};

// Windows whose task asks the user something.
class AskingDialogTest : public DialogTest {
protected:
    // Shows the window, hands it room 1 and waits for the box its task asks for;
    // null when none came.
    QMessageBox* showAndWaitForTheTasksBox(CUpDateDlg& dialog) {
        dialog.show();
        if (!lobbyConnected() || !send(dialog, {1}, 1) ||
            !QTest::qWaitFor([&] { return onlyBox(dialog) != nullptr; }, kWaitMs)) {
            return nullptr;
        }
        return onlyBox(dialog);
    }
};

TEST_F(AskingDialogTest, ClosingTheWindowAnswersTheBoxATaskThreadWaitsFor) {
    AskingTask task;
    auto withAsking = options();
    withAsking.run = task.runner();
    {
        CUpDateDlg dialog(std::move(withAsking));
        QMessageBox* box = showAndWaitForTheTasksBox(dialog);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), QStringLiteral("安装失败"));
        EXPECT_EQ(box->icon(), QMessageBox::Critical);
        EXPECT_EQ(task.answer(), -1);
        dialog.close();
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.isClosed(); }, kWaitMs));
        EXPECT_TRUE(dialog.messageBoxes().openBoxes().empty());
    }
    EXPECT_EQ(task.answer(), static_cast<int>(update::MessageAnswer::Ok));
}

// Boxes never nest event loops: the task's box, answered while a later box is
// still open, lets its task end at once.
TEST_F(AskingDialogTest, AnEarlyBoxReleasesItsTaskWhileALaterBoxIsOpen) {
    AskingTask task;
    auto withAsking = options();
    withAsking.run = task.runner();
    CUpDateDlg dialog(std::move(withAsking));
    QMessageBox* first = showAndWaitForTheTasksBox(dialog);
    ASSERT_NE(first, nullptr);
    // The same room again: refused with a notice of its own.
    ASSERT_TRUE(m_lobby.write(wireRecord(1)));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return dialog.messageBoxes().openBoxes().size() == 2; }, kWaitMs));
    first->button(QMessageBox::Ok)->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.list().rowCount() == 0; }, kWaitMs));
    EXPECT_EQ(task.answer(), static_cast<int>(update::MessageAnswer::Ok));
    ASSERT_EQ(dialog.messageBoxes().openBoxes().size(), 1u);
    EXPECT_TRUE(
        dialog.messageBoxes().openBoxes().front()->text().contains(QStringLiteral("不能重复下载")));
}

// The task records stay valid until their threads have ended: destroying the
// window waits for a task that still writes its record after being cancelled.
TEST_F(DialogTest, DestroyingTheWindowWaitsForTaskThreads) {
    auto ended = std::make_shared<std::atomic<bool>>(false);
    auto lingering = options();
    lingering.run = [ended](const std::shared_ptr<update::sUpdateStruct>& record) {
        while (!record->bCancel) {
            std::this_thread::sleep_for(1ms);
        }
        std::this_thread::sleep_for(200ms);
        record->fProgress = 1.0f;
        *ended = true;
        return update::TaskResult::Cancelled;
    };
    {
        CUpDateDlg dialog(std::move(lingering));
        ASSERT_TRUE(lobbyConnected());
        ASSERT_TRUE(send(dialog, {1}, 1));
    }
    EXPECT_TRUE(*ended);
}

// A press in the top 40 pixels drags the window, also through the invisible
// label that lies there; a press below does not.
struct Press {
    const char* name;
    QPoint at;
    bool drags;
};

class DragBandTest : public DialogTest, public ::testing::WithParamInterface<Press> {};

TEST_P(DragBandTest, StartsAMoveOnlyInTheTopFortyPixels) {
    int moves = 0;
    auto recording = options();
    recording.startSystemMove = [&moves] {
        ++moves;
        return true;
    };
    CUpDateDlg dialog(std::move(recording));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const Press& press = GetParam();
    ASSERT_EQ(dialog.childAt(press.at), nullptr) << press.name;
    const QPoint before = dialog.pos();
    QTest::mousePress(&dialog, Qt::LeftButton, {}, press.at);
    QTest::mouseRelease(&dialog, Qt::LeftButton, {}, press.at);
    EXPECT_EQ(moves, press.drags ? 1 : 0) << press.name;
    EXPECT_EQ(dialog.pos(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Presses, DragBandTest,
    ::testing::Values(Press{"title", {200, 5}, true}, Press{"top left pixel", {3, 0}, true},
                      Press{"left edge, last row of the band", {1, 39}, true},
                      Press{"through the label", {205, 17}, true},
                      Press{"left edge, first row below the band", {1, 40}, false},
                      Press{"bottom", {200, 140}, false}));

// Without a window manager the system cannot move the window: it follows the
// mouse itself until the button is released.
TEST_F(DialogTest, WithoutAWindowManagerTheWindowFollowsTheMouse) {
    CUpDateDlg dialog(options());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QPoint start = dialog.pos();
    QTest::mousePress(&dialog, Qt::LeftButton, {}, {200, 5});
    QTest::mouseMove(&dialog, {250, 25});
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.pos() != start; }, kWaitMs));
    EXPECT_EQ(dialog.pos(), start + QPoint(50, 20));
    QTest::mouseRelease(&dialog, Qt::LeftButton, {}, {200, 5});
    const QPoint dropped = dialog.pos();
    QTest::mouseMove(&dialog, {300, 60});
    QTest::qWait(50);
    EXPECT_EQ(dialog.pos(), dropped);
}

TEST_F(DialogTest, TheEmptyLabelIsInvisible) {
    CUpDateDlg dialog(options());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    update_ui::CTransparentStatic& label = dialog.label();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !label.composed().isNull(); }, kWaitMs));
    EXPECT_TRUE(label.text().isEmpty());
    EXPECT_TRUE((label.mask() & label.rect()).isEmpty());
    EXPECT_EQ(dialog.childAt(label.geometry().center()), nullptr);
}

} // namespace
} // namespace update_ui_test
