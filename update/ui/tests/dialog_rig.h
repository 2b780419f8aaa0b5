#pragma once

// What the window's tests share: a scratch folder as the current directory (the
// trace log and the lobby client's configuration live there), a lobby client on
// loopback that sends task records, and tasks that run until the test lets them
// end.
#include <QTest>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "platform/loopback_listener.h"
#include "platform/testing/test_files.h"
#include "update/engine/base/task_message.h"
#include "update/engine/base/task_record.h"
#include "update/engine/base/task_result.h"
#include "update/ui/merrow_list.h"
#include "update/ui/update_dialog.h"

namespace update_ui_test {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Generous: the machine is shared.
constexpr int kWaitMs = 15000;

inline std::string wireRecord(std::int32_t room) {
    update::TaskWireImage image{};
    image.bFlag = 1;
    image.nRoomID = room;
    update::setWireText(image.g_GameName, "游戏 " + std::to_string(room));
    update::setWireText(image.g_url, "http://127.0.0.1:9/" + std::to_string(room) + ".ini");
    update::setWireText(image.g_ver, "1.0");
    return std::string(reinterpret_cast<const char*>(&image), update::kWireRecordSize);
}

// Tasks that run until released (or cancelled), then end as a supervisor does:
// with the task-ended message to their owner. Shared with the task threads.
class HeldTasks : public std::enable_shared_from_this<HeldTasks> {
public:
    update::SupervisedTask runner() {
        return [self = shared_from_this()](const std::shared_ptr<update::sUpdateStruct>& record) {
            return self->run(record);
        };
    }
    void release(std::int32_t room) {
        std::lock_guard lock(m_mutex);
        m_released.insert(room);
        m_changed.notify_all();
    }
    bool started(std::int32_t room) {
        std::lock_guard lock(m_mutex);
        return m_started.count(room) != 0;
    }
    bool cancelled(std::int32_t room) {
        std::lock_guard lock(m_mutex);
        return m_cancelled.count(room) != 0;
    }

private:
    update::TaskResult run(const std::shared_ptr<update::sUpdateStruct>& record) {
        const std::int32_t room = record->nRoomID;
        bool cancelled = false;
        {
            std::unique_lock lock(m_mutex);
            m_started.insert(room);
            while (!m_released.count(room) && !(cancelled = record->bCancel)) {
                m_changed.wait_for(lock, 5ms);
            }
            if (cancelled) {
                m_cancelled.insert(room);
            }
        }
        record->pOwner->Post({update::MyMessageCode::TaskEnded, record, -1});
        return cancelled ? update::TaskResult::Cancelled : update::TaskResult::Done;
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::set<std::int32_t> m_released;  // guarded by m_mutex
    std::set<std::int32_t> m_started;   // guarded by m_mutex
    std::set<std::int32_t> m_cancelled; // guarded by m_mutex
};

// Each test runs in a scratch folder of its own as the current directory, with
// a lobby client listening on loopback.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(m_scratch.path());
        std::string error;
        ASSERT_TRUE(m_lobby.listen(0, error)) << error;
    }
    void TearDown() override { std::filesystem::current_path(m_previous); }

    update_ui::UpdateDialogOptions options(update::ControllerTiming timing = {10ms, 10ms, 1000ms}) {
        update_ui::UpdateDialogOptions options;
        options.lobbyPort = m_lobby.port();
        options.run = m_tasks->runner();
        options.timing = timing;
        return options;
    }

    // Waits, with Qt's events running, until the dialog's link has connected.
    bool lobbyConnected() {
        return QTest::qWaitFor([this] { return m_lobby.accept(Clock::now() + 5ms); }, kWaitMs);
    }
    // Sends rooms' records and waits until the list shows `rows` rows.
    bool send(update_ui::CUpDateDlg& dialog, std::initializer_list<std::int32_t> rooms, int rows) {
        std::string bytes;
        for (const std::int32_t room : rooms) {
            bytes += wireRecord(room);
        }
        return m_lobby.write(bytes) &&
               QTest::qWaitFor([&] { return dialog.list().rowCount() == rows; }, kWaitMs);
    }

    platform::testing::ScratchDirectory m_scratch;
    std::filesystem::path m_previous;
    platform::LoopbackListener m_lobby;
    std::shared_ptr<HeldTasks> m_tasks = std::make_shared<HeldTasks>();
};

} // namespace update_ui_test
