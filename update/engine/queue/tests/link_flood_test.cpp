// A lobby client that floods the link, through the real socket path: thousands of
// repeats of one room, a hundred thousand distinct games, and records sent while
// the UI thread is busy. Update must keep its threads, boxes and memory bounded,
// answer every record it takes or refuses for room, and still close at once.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/loopback_listener.h"
#include "platform/testing/wait_until.h"
#include "update/engine/base/process_state.h"
#include "update/engine/link/record_stream.h"
#include "update/engine/link/socket32.h"
#include "update/engine/queue/event_loop_host.h"
#include "update/engine/queue/task_list_view.h"
#include "update/engine/queue/task_queue.h"
#include "update/engine/queue/update_controller.h"
#include "update/engine/testing/download_fixture.h"
#include "update/engine/testing/process_usage.h"

namespace {

using namespace std::chrono_literals;
using namespace update;
using namespace update::testing;
using platform::LoopbackListener;
using platform::testing::waitUntil;
using update::download_testing::TraceRecorder;
using Clock = std::chrono::steady_clock;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Sanitizers keep shadow memory of their own: only what the flood adds counts.
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

constexpr long kMemoryBoundKb = 100 * 1024;

// Games differ by their room only: floods are made fast.
std::string wireRecord(std::int32_t room) {
    static const std::string game = [] {
        TaskWireImage image{};
        image.bFlag = 1;
        setWireText(image.g_GameName, "game");
        setWireText(image.g_url, "http://127.0.0.1/game/index.ini");
        setWireText(image.g_ver, "1.0");
        return std::string(reinterpret_cast<const char*>(&image), kWireRecordSize);
    }();
    std::string record = game;
    std::memcpy(record.data() + offsetof(TaskWireImage, nRoomID), &room, sizeof room);
    return record;
}

std::string reportOf(std::int32_t room) {
    std::string report = wireRecord(room);
    report[0] = '\0';
    return report;
}

// The records of `count` rooms from `first` on, in one stream.
std::string recordsOfRooms(std::int32_t first, int count) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(count) * kWireRecordSize);
    for (int i = 0; i < count; ++i) {
        bytes += wireRecord(first + i);
    }
    return bytes;
}

// Message boxes that stay open until the test answers them. The UI thread shows
// and answers them; the test reads from its own.
class OpenBoxes : public MessageBoxView {
public:
    void showMessageBox(const Message& message,
                        std::function<void(MessageAnswer)> answered) override {
        std::lock_guard lock(m_mutex);
        m_shown.push_back(message.text);
        m_open.push_back(std::move(answered));
        m_mostOpen = std::max(m_mostOpen, m_open.size());
    }
    void closeMessageBoxes() override {
        std::lock_guard lock(m_mutex);
        m_open.clear();
    }
    // Presses OK on the box shown first. UI thread.
    void answerOldest() {
        std::function<void(MessageAnswer)> answered;
        {
            std::lock_guard lock(m_mutex);
            if (m_open.empty()) {
                return;
            }
            answered = std::move(m_open.front());
            m_open.erase(m_open.begin());
        }
        answered(MessageAnswer::Ok);
    }
    std::vector<std::string> shown() {
        std::lock_guard lock(m_mutex);
        return m_shown;
    }
    std::size_t mostOpen() {
        std::lock_guard lock(m_mutex);
        return m_mostOpen;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_shown;
    std::vector<std::function<void(MessageAnswer)>> m_open;
    std::size_t m_mostOpen = 0;
};

// Counts rows; shows nothing (a list of a thousand rows refreshed every 100 ms
// would otherwise be most of the memory measured).
class CountingView : public QuietTaskListView {
public:
    void InsertRow(int, const std::string&) override { ++inserted; }
    std::atomic<int> inserted{0};
};

class LinkFloodTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(m_lobby.listen(0, error)) << error;
        m_link.setPort(m_lobby.port());
        m_host.post([this] { m_controller.start(); });
        m_loopThread = std::thread([this] { m_host.loop().run(); });
        ASSERT_TRUE(m_lobby.accept(Clock::now() + 2s));
    }

    void TearDown() override {
        if (m_loopThread.joinable()) {
            m_controller.close(0);
            m_loopThread.join();
        }
    }

    // Reads the reports that have arrived, without waiting, or waits up to
    // `deadline` for more; each must answer the next room in `expectedRoom`.
    void readReports(Clock::time_point deadline) {
        std::string bytes;
        do {
            bytes.clear();
            if (!m_lobby.readSome(deadline, bytes, 1 << 20)) {
                return;
            }
            m_reportStream.append(bytes.data(), bytes.size(), [this](const char* report) {
                if (std::string(report, kWireRecordSize) == reportOf(m_expectedRoom)) {
                    ++m_reports;
                } else {
                    ++m_wrongReports;
                }
                ++m_expectedRoom;
            });
        } while (!bytes.empty());
    }

    std::size_t refusalsTraced(std::string_view text) const {
        const auto lines = m_trace.lines();
        return static_cast<std::size_t>(
            std::count_if(lines.begin(), lines.end(), [text](const std::string& line) {
                return line.find(text) != std::string::npos;
            }));
    }

    TraceRecorder m_trace;
    OpenBoxes m_boxes;
    CountingView m_view;
    LoopbackListener m_lobby;
    CSocket32 m_link;
    EventLoopHost m_host;
    HeadlessWindow m_window{m_host};
    std::atomic<int> m_started{0};
    // Each task runs until Update cancels it, as a long download does.
    UpdateController m_controller{{m_host, m_view, m_window, m_link, &m_boxes},
                                  [this](const std::shared_ptr<sUpdateStruct>& record) {
                                      ++m_started;
                                      while (!record->stopRequested()) {
                                          std::this_thread::sleep_for(5ms);
                                      }
                                      return TaskResult::Cancelled;
                                  },
                                  {100ms, 0ms, 60000ms}};
    std::thread m_loopThread;
    RecordStream m_reportStream;
    std::int32_t m_expectedRoom = 0;
    std::size_t m_reports = 0;
    std::size_t m_wrongReports = 0;
};

// Each refused repeat used to wait for its box on a thread of its own: 2,000
// repeats gave 2,000 threads and boxes, and a process limit aborted Update.
TEST_F(LinkFloodTest, TwoThousandRepeatsOfARunningGameNeedNoThreadAndOneBox) {
    constexpr int kRepeats = 2000;
    ASSERT_TRUE(m_lobby.write(wireRecord(1)));
    ASSERT_TRUE(waitUntil([&] { return m_started == 1; }));
    const int threadsBefore = threadCount(); // with the link's and the task's
    std::string repeats;
    for (int i = 0; i < kRepeats; ++i) {
        repeats += wireRecord(1);
    }
    ASSERT_TRUE(m_lobby.write(repeats));
    const std::string refusal = "抱歉,您已经在下载'game'游戏,不能重复下载";
    EXPECT_TRUE(waitUntil(
        [&] { return m_boxes.shown().size() + refusalsTraced(refusal) >= kRepeats; }, 20s));

    EXPECT_EQ(threadCount(), threadsBefore);
    const auto shown = m_boxes.shown();
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.empty() ? "" : shown.front(), refusal);
    EXPECT_EQ(refusalsTraced(refusal), kRepeats - 1u);

    // Once that box is closed, the next repeat gets a box again.
    m_host.post([this] { m_boxes.answerOldest(); });
    ASSERT_TRUE(m_lobby.write(wireRecord(1)));
    EXPECT_TRUE(waitUntil([&] { return m_boxes.shown().size() == 2; }, 5s));
    EXPECT_EQ(m_boxes.mostOpen(), 1u);
}

// Every record used to be queued: 252,000 games in 5 s took 538 MB and a core for
// long after the sender had stopped. Past the queue's bound each record is
// refused at once and answered, so the lobby client never waits for it.
TEST_F(LinkFloodTest, AHundredThousandGamesStayUnderAHundredMegabytesAndEachIsAnswered) {
    constexpr int kRecords = 100000;
    constexpr int kPerWrite = 20; // small writes, so reports are read as they come
    constexpr int kAccepted = 1 + static_cast<int>(TaskQueue::kMostWaitingTasks);
    const long hwmBefore = statusKb("VmHWM");
    m_expectedRoom = kAccepted;
    for (int room = 0; room < kRecords; room += kPerWrite) {
        ASSERT_TRUE(m_lobby.write(recordsOfRooms(room, kPerWrite)));
        readReports(Clock::now());
    }
    const auto deadline = Clock::now() + 30s;
    while (m_reports + m_wrongReports < std::size_t{kRecords - kAccepted} &&
           Clock::now() < deadline) {
        readReports(Clock::now() + 50ms);
    }
    EXPECT_EQ(m_reports, std::size_t{kRecords - kAccepted});
    EXPECT_EQ(m_wrongReports, 0u);
    EXPECT_EQ(m_view.inserted, kAccepted);
    const long hwm = statusKb("VmHWM");
    EXPECT_LT(kSanitized ? hwm - hwmBefore : hwm, kMemoryBoundKb) << "VmHWM " << hwm << " kB";
    EXPECT_EQ(refusalsTraced("tasks wait already"), 1u);
}

// While the UI thread does not take records, the link stops reading them: the
// lobby client's writes block instead of Update's memory growing. Closing then
// ends the link's wait at once.
TEST_F(LinkFloodTest, ABusyUiThreadStopsTheLinkReadingAndClosingStillEndsAtOnce) {
    constexpr int kRecords = 20000; // 24 MB, far more than the sockets hold
    const std::string flood = recordsOfRooms(0, kRecords);
    std::mutex held;
    std::unique_lock holding(held);
    m_host.post([&held] { std::lock_guard wait(held); });
    const long rssBefore = statusKb("VmRSS");
    std::atomic<bool> written{false};
    // Alone on the connection until Update closes it, which ends the write.
    std::thread lobbyClient([&] {
        m_lobby.write(flood);
        written = true;
    });
    // Update would take the whole flood within this time if it read on.
    EXPECT_FALSE(waitUntil([&] { return written.load(); }, 2s));
    const long grownKb = statusKb("VmRSS") - rssBefore;
    EXPECT_LT(grownKb, 10 * 1024) << "kB";

    const auto closing = Clock::now();
    m_controller.close(0);
    holding.unlock();
    m_loopThread.join();
    EXPECT_LT(Clock::now() - closing, 2s);
    lobbyClient.join();
}

} // namespace
