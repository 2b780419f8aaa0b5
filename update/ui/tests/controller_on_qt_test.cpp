// The controller hosted on Qt's event loop, as the window will host it: every
// call of a port must come on the GUI thread (a view that answers there may
// block), across 200 tasks from a lobby client on loopback that restarts halfway,
// with rows cancelled while tasks run. Each task is reported exactly once.
#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/loopback_listener.h"
#include "platform/testing/test_seed.h"
#include "update/engine/link/record_stream.h"
#include "update/engine/link/socket32.h"
#include "update/engine/queue/task_list_view.h"
#include "update/engine/queue/update_controller.h"
#include "update/ui/qt_ui_host.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kTasks = 200;

bool onGuiThread() {
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Counts the calls that did not come on the GUI thread; a real view would block
// (or crash) on each of them.
class GuiThreadView : public update::TaskListView {
public:
    void SetRowSize(int, long) override { check(); }
    void InsertRow(int, const std::string&) override { check(); }
    void DeleteRow(int) override { check(); }
    void HideRowButton(int) override { check(); }
    void EnsureRowVisible(int) override { check(); }
    void SetColumnWidth(int, int) override { check(); }
    void SetRowState(int, bool) override { check(); }
    void SetRowProgress(int, float) override { check(); }
    void SetRowSpeed(int, float) override { check(); }
    void SetRowRetry(int, int, int) override { check(); }
    void check() {
        ++calls;
        if (!onGuiThread()) {
            ++offThread;
        }
    }
    std::atomic<int> calls{0};
    std::atomic<int> offThread{0};
};

class GuiThreadWindow : public update::UpdateWindow {
public:
    explicit GuiThreadWindow(GuiThreadView& view)
        : m_view(view) {}
    void GrowSkinByRow() override { m_view.check(); }
    void BringListToFront() override { m_view.check(); }
    void closed(int exitCode) override {
        m_view.check();
        QCoreApplication::exit(exitCode);
    }

private:
    GuiThreadView& m_view;
};

std::string wireRecord(std::int32_t room) {
    update::TaskWireImage image{};
    image.bFlag = 1;
    image.nRoomID = room;
    update::setWireText(image.g_GameName, "游戏 " + std::to_string(room));
    update::setWireText(image.g_url, "http://127.0.0.1/" + std::to_string(room) + ".ini");
    update::setWireText(image.g_ver, "1.0");
    return std::string(reinterpret_cast<const char*>(&image), update::kWireRecordSize);
}

// The lobby client: sends half the tasks, waits for their reports, restarts,
// sends the other half and waits again. Counts reports per room.
class LobbyStandIn {
public:
    bool listen(std::string& error) { return m_listener.listen(0, error); }
    int port() const { return m_listener.port(); }

    void run() {
        for (int half = 0; half < 2 && !m_failed; ++half) {
            if (half == 1) {
                m_listener.closeAll();
                std::string error;
                m_failed = !m_listener.listen(m_listener.port(), error);
            }
            m_failed = m_failed || !m_listener.accept(Clock::now() + 10s);
            for (int room = half * kTasks / 2; room < (half + 1) * kTasks / 2; ++room) {
                m_listener.write(wireRecord(room));
            }
            readReports((half + 1) * kTasks / 2);
        }
        m_finished = true;
    }

    bool finished() const { return m_finished; }
    bool failed() const { return m_failed; }
    std::map<std::int32_t, int> reported() {
        std::lock_guard lock(m_mutex);
        return m_reported;
    }

private:
    void readReports(int total) {
        const auto deadline = Clock::now() + 30s;
        while (count() < total && Clock::now() < deadline) {
            std::string bytes;
            if (!m_listener.readSome(Clock::now() + 50ms, bytes)) {
                m_failed = true;
                return;
            }
            m_stream.append(bytes.data(), bytes.size(), [this](const char* report) {
                std::int32_t room = 0;
                std::memcpy(&room, report + 4, sizeof room);
                std::lock_guard lock(m_mutex);
                ++m_reported[room];
                ++m_count;
            });
        }
    }
    int count() {
        std::lock_guard lock(m_mutex);
        return m_count;
    }

    platform::LoopbackListener m_listener;
    update::RecordStream m_stream;
    std::mutex m_mutex;
    std::map<std::int32_t, int> m_reported; // guarded by m_mutex
    int m_count = 0;                        // guarded by m_mutex
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_failed{false};
};

// The test's seed; each worker thread draws from its own generator, seeded with
// it and the order in which the thread first ran a task.
std::atomic<std::uint32_t> g_taskSeed{0};
std::atomic<std::uint32_t> g_taskThreads{0};

// A task that works a few milliseconds, stopping early when cancelled.
update::TaskResult briefTask(const std::shared_ptr<update::sUpdateStruct>& record) {
    thread_local std::mt19937 random(g_taskSeed + g_taskThreads++);
    const auto until = Clock::now() + std::chrono::milliseconds(random() % 8);
    while (Clock::now() < until && !record->bCancel) {
        std::this_thread::sleep_for(1ms);
    }
    const bool cancelled = record->bCancel;
    record->pOwner->Post({update::MyMessageCode::TaskEnded, record, -1});
    return cancelled ? update::TaskResult::Cancelled : update::TaskResult::Done;
}

TEST(ControllerOnQt, TwoHundredTasksWithCancelsAndALobbyRestart) {
    const platform::testing::TestSeed seed;
    g_taskSeed = seed.value();
    LobbyStandIn lobby;
    std::string error;
    ASSERT_TRUE(lobby.listen(error)) << error;
    update_ui::QtUiHost host;
    GuiThreadView view;
    GuiThreadWindow updateWindow(view);
    update::CSocket32 link;
    link.setPort(lobby.port());
    int exitCode = -1;
    {
        update::UpdateController controller({host, view, updateWindow, link}, briefTask,
                                            {100ms, 100ms, 1000ms});
        std::thread lobbyThread([&lobby] { lobby.run(); });
        // The user cancels the first or second row now and then.
        QTimer cancels;
        int pressed = 0;
        QObject::connect(&cancels, &QTimer::timeout, [&] {
            controller.Post({update::MyMessageCode::CancelRow, nullptr, pressed++ % 2});
        });
        cancels.start(7);
        QTimer finish;
        QObject::connect(&finish, &QTimer::timeout, [&] {
            if (lobby.finished()) {
                controller.close(0);
            }
        });
        finish.start(20);
        QTimer::singleShot(0, [&controller] { controller.start(); });
        QTimer::singleShot(60s, [&controller] { controller.close(7); });
        exitCode = QCoreApplication::exec();
        lobbyThread.join();
    }
    EXPECT_EQ(exitCode, 0);
    EXPECT_FALSE(lobby.failed());
    const auto reported = lobby.reported();
    EXPECT_EQ(reported.size(), static_cast<std::size_t>(kTasks));
    for (const auto& [room, times] : reported) {
        EXPECT_EQ(times, 1) << "room " << room;
    }
    EXPECT_GT(view.calls.load(), kTasks);
    EXPECT_EQ(view.offThread.load(), 0);
}

} // namespace
