#include "update/engine/queue/task_queue.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "update/engine/base/process_state.h"
#include "update/engine/testing/download_fixture.h"
#include "update/engine/testing/recording_ports.h"
#include "update/engine/testing/thread_limit.h"

namespace {

using namespace update;
using namespace update::testing;
using ::testing::ElementsAre;
using update::download_testing::TraceRecorder;

std::string wireRecord(std::int32_t room, const std::string& name) {
    TaskWireImage image{};
    image.bFlag = 7;
    image.reserved[0] = 0x11;
    image.reserved[2] = 0x33;
    image.nRoomID = room;
    setWireText(image.g_GameName, name);
    setWireText(image.g_url, "http://127.0.0.1/" + std::to_string(room) + "/index.ini");
    setWireText(image.g_ver, "1.0");
    return std::string(reinterpret_cast<const char*>(&image), kWireRecordSize);
}

// The report of a record: the record with its first byte cleared.
std::string reportOf(std::string record) {
    record[0] = '\0';
    return record;
}

std::size_t linesWith(const TraceRecorder& trace, const std::string& text) {
    const auto lines = trace.lines();
    return static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(), [&text](const std::string& line) {
            return line.find(text) != std::string::npos;
        }));
}

// A task runner that holds every task until the test lets it end, then posts the
// task's end through its owner as the supervisor does.
class HeldRunner {
public:
    TaskRunner runner() {
        return [this](const std::shared_ptr<sUpdateStruct>& record) {
            std::unique_lock lock(m_mutex);
            m_started.push_back(record);
            m_changed.notify_all();
            // Polls the cancel flag as a worker does: nobody signals it.
            while (!m_changed.wait_for(lock, std::chrono::milliseconds(10), [&] {
                return m_releaseAll || m_released.count(record.get()) || record->bCancel;
            })) {
            }
            lock.unlock();
            record->pOwner->Post({MyMessageCode::TaskEnded, record, -1});
        };
    }
    void release(const sUpdateStruct* record) {
        std::lock_guard lock(m_mutex);
        m_released.insert(record);
        m_changed.notify_all();
    }
    void releaseAll() {
        std::lock_guard lock(m_mutex);
        m_releaseAll = true;
        m_changed.notify_all();
    }
    // The names of the started tasks, once `count` have started (or after 5 s).
    std::vector<std::string> startedNames(size_t count) {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::seconds(5),
                           [&] { return m_started.size() >= count; });
        std::vector<std::string> names;
        for (const auto& record : m_started) {
            names.push_back(record->gameName());
        }
        return names;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::shared_ptr<sUpdateStruct>> m_started;
    std::set<const sUpdateStruct*> m_released;
    bool m_releaseAll = false;
};

class TaskQueueTest : public ::testing::Test {
protected:
    TaskQueueTest()
        : m_view(m_log)
        , m_window(m_log)
        , m_queue(m_view, m_window, m_link, m_target, m_runner.runner()) {
        // The window's client area at start and the height it grows to for a
        // third row, as the skin lays it out.
        m_queue.setSkinHeights({158, 182});
    }

    ~TaskQueueTest() override { m_runner.releaseAll(); }

    void receive(const std::string& bytes) {
        m_queue.OnSocketReceive(bytes.data(), static_cast<int>(bytes.size()));
    }

    // Delivers posted messages until none is left, as the window's thread does.
    void pump() {
        TaskMessage message;
        while (m_target.takeNext(message)) {
            m_queue.OnMyMessage(message);
        }
    }

    std::shared_ptr<sUpdateStruct> task(const std::string& name) {
        for (const auto& record : m_queue.snapshot()) {
            if (record->gameName() == name) {
                return record;
            }
        }
        return nullptr;
    }

    // Lets a started task end and delivers the messages that follows from it.
    void finish(const std::string& name) {
        const auto record = task(name);
        ASSERT_NE(record, nullptr) << name;
        const size_t reports = m_link.reports().size();
        m_runner.release(record.get());
        for (int i = 0; i < 1000 && m_link.reports().size() == reports; ++i) {
            pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        pump();
    }

    std::vector<int> rows() {
        std::vector<int> result;
        for (const auto& record : m_queue.snapshot()) {
            result.push_back(record->nListIndex);
        }
        return result;
    }

    CallLog m_log;
    RecordingView m_view;
    RecordingWindow m_window;
    RecordingLink m_link;
    ManualTarget m_target;
    HeldRunner m_runner;
    TaskQueue m_queue;
};

TEST_F(TaskQueueTest, OnlyExactlyOneWireRecordIsATask) {
    const std::string record = wireRecord(1, "剑侠");
    receive(record.substr(0, kWireRecordSize - 1));
    receive(record + "x");
    receive("");
    EXPECT_TRUE(m_queue.snapshot().empty());
    m_queue.OnSocketReceive(nullptr, static_cast<int>(kWireRecordSize));
    EXPECT_TRUE(m_queue.snapshot().empty());

    receive(record);
    EXPECT_THAT(m_log.calls(), ElementsAre("insert 0 剑侠"));
    EXPECT_THAT(m_runner.startedNames(1), ElementsAre("剑侠"));
    EXPECT_EQ(task("剑侠")->nState, TaskState::Running);
}

TEST_F(TaskQueueTest, DuplicatesAreRefusedWhileWaitingOrRunningButNotOnceUnpacked) {
    receive(wireRecord(1, "A"));
    receive(wireRecord(2, "B"));
    ASSERT_THAT(m_runner.startedNames(1), ElementsAre("A"));
    receive(wireRecord(2, "B again")); // B waits
    receive(wireRecord(1, "A again")); // A runs
    task("A")->nState = TaskState::Unpacked;
    receive(wireRecord(1, "A new")); // A unpacked: a new task for the room

    // The notices are shown without waiting for the user.
    EXPECT_THAT(m_log.calls(), ElementsAre("insert 0 A", "insert 1 B",
                                           "notice 抱歉,您已经添加'B again'游戏,不能重复添加",
                                           "notice 抱歉,您已经在下载'A again'游戏,不能重复下载",
                                           "grow", "insert 2 A new"));
    EXPECT_TRUE(m_link.reports().empty());
}

// A lobby client may repeat a record thousands of times a second; a box (and,
// once, a thread) for each repeat used to exhaust the process.
TEST_F(TaskQueueTest, RepeatsShowOneBoxPerGameUntilTheUserClosesIt) {
    const TraceRecorder trace;
    receive(wireRecord(1, "A"));
    receive(wireRecord(2, "B"));
    ASSERT_THAT(m_runner.startedNames(1), ElementsAre("A"));
    m_log.clear();
    constexpr std::size_t kRepeats = 500;
    for (std::size_t i = 0; i < kRepeats; ++i) {
        receive(wireRecord(1, "A again"));
        receive(wireRecord(2, "B again"));
    }
    const std::string running = "抱歉,您已经在下载'A again'游戏,不能重复下载";
    const std::string waiting = "抱歉,您已经添加'B again'游戏,不能重复添加";
    EXPECT_THAT(m_log.calls(), ElementsAre("notice " + running, "notice " + waiting));
    // The rest are in the trace, each with its game.
    EXPECT_EQ(linesWith(trace, running + " (not shown: a box for this game is open)"),
              kRepeats - 1);
    EXPECT_EQ(linesWith(trace, waiting + " (not shown: a box for this game is open)"),
              kRepeats - 1);

    // Once A's box is closed, A's next repeat has a box again; B's is still open.
    m_window.closeNotice(0);
    m_log.clear();
    receive(wireRecord(1, "A once more"));
    receive(wireRecord(2, "B once more"));
    EXPECT_THAT(m_log.calls(),
                ElementsAre("notice 抱歉,您已经在下载'A once more'游戏,不能重复下载"));
    EXPECT_TRUE(m_link.reports().empty());
}

TEST_F(TaskQueueTest, OnlyAFewRefusalBoxesAreOpenAtOnce) {
    const TraceRecorder trace;
    const auto games = static_cast<std::int32_t>(RefusalNotices::kMostOpen + 2);
    for (std::int32_t room = 1; room <= games; ++room) {
        receive(wireRecord(room, "game"));
    }
    m_log.clear();
    for (std::int32_t room = 1; room <= games; ++room) {
        receive(wireRecord(room, "again " + std::to_string(room)));
    }
    EXPECT_EQ(m_log.calls().size(), RefusalNotices::kMostOpen);
    EXPECT_EQ(linesWith(trace, "(not shown: too many boxes are open)"), 2u);

    // A closed box makes room for the next game's.
    m_window.closeNotice(0);
    m_log.clear();
    receive(wireRecord(games, "last"));
    EXPECT_THAT(m_log.calls(), ElementsAre("notice 抱歉,您已经添加'last'游戏,不能重复添加"));
}

// 252,000 games queued in 5 s took 538 MB and more. Past the bound a new game is
// answered at once with its report, as an ended task is, and never queued.
TEST_F(TaskQueueTest, PastTheBoundNewGamesAreReportedAtOnceAndNeverQueued) {
    const TraceRecorder trace;
    receive(wireRecord(0, "running"));
    const auto waiting = static_cast<std::int32_t>(TaskQueue::kMostWaitingTasks);
    for (std::int32_t room = 1; room <= waiting; ++room) {
        receive(wireRecord(room, "waiting " + std::to_string(room)));
    }
    ASSERT_THAT(m_runner.startedNames(1), ElementsAre("running"));
    m_log.clear();

    const std::string tooMany = wireRecord(5000, "one too many");
    receive(tooMany);
    receive(wireRecord(5001, "two too many"));
    // A repeat is still a repeat: refused with its notice, never reported.
    receive(wireRecord(1, "waiting again"));
    EXPECT_THAT(m_link.reports(),
                ElementsAre(reportOf(tooMany), reportOf(wireRecord(5001, "two too many"))));
    EXPECT_THAT(m_log.calls(),
                ElementsAre("notice 抱歉,您已经添加'waiting again'游戏,不能重复添加"));
    EXPECT_EQ(m_queue.snapshot().size(), TaskQueue::kMostWaitingTasks + 1);
    EXPECT_EQ(linesWith(trace, "1000 tasks wait already; new games are refused and reported "
                               "until one has started (the first: room 5000)"),
              1u);

    // The running task ends, the first waiting one starts: there is room again.
    finish("running");
    ASSERT_THAT(m_runner.startedNames(2), ElementsAre("running", "waiting 1"));
    receive(wireRecord(6000, "fits again"));
    EXPECT_NE(task("fits again"), nullptr);
    EXPECT_EQ(linesWith(trace, "2 records were refused and reported while the queue was full"), 1u);
}

TEST_F(TaskQueueTest, TasksRunOneAtATimeInListOrder) {
    receive(wireRecord(1, "A"));
    receive(wireRecord(2, "B"));
    receive(wireRecord(3, "C"));
    EXPECT_THAT(m_runner.startedNames(1), ElementsAre("A"));
    EXPECT_EQ(task("B")->nState, TaskState::Waiting);

    finish("A");
    EXPECT_THAT(m_runner.startedNames(2), ElementsAre("A", "B"));
    EXPECT_EQ(task("C")->nState, TaskState::Waiting);
    finish("B");
    EXPECT_THAT(m_runner.startedNames(3), ElementsAre("A", "B", "C"));
}

TEST_F(TaskQueueTest, AnUnpackedTaskLetsTheNextOneStart) {
    receive(wireRecord(1, "A"));
    receive(wireRecord(2, "B"));
    ASSERT_THAT(m_runner.startedNames(1), ElementsAre("A"));
    task("A")->nState = TaskState::Unpacked;
    m_queue.OnMyMessage({MyMessageCode::RunScheduler, nullptr, -1});
    EXPECT_THAT(m_runner.startedNames(2), ElementsAre("A", "B"));
}

TEST_F(TaskQueueTest, TheEndOfRowZeroRenumbersTheOthersAndReportsTheRecord) {
    const std::string sent = wireRecord(1, "A");
    receive(sent);
    receive(wireRecord(2, "B"));
    receive(wireRecord(3, "C"));
    ASSERT_THAT(m_runner.startedNames(1), ElementsAre("A"));
    m_log.clear();

    finish("A");

    EXPECT_THAT(rows(), ElementsAre(0, 1));
    EXPECT_EQ(task("B")->nListIndex, 0);
    EXPECT_EQ(task("C")->nListIndex, 1);
    EXPECT_THAT(m_log.calls(), ElementsAre("delete 0", "hide-button 0", "column 0 85"));
    ASSERT_EQ(m_link.reports().size(), 1u);
    std::string expected = sent;
    expected[0] = 0;
    EXPECT_EQ(m_link.reports()[0], expected);
}

TEST_F(TaskQueueTest, CancellingAWaitingTaskEndsItOnceEvenWhenPressedTwice) {
    receive(wireRecord(1, "A"));
    receive(wireRecord(2, "B"));
    ASSERT_THAT(m_runner.startedNames(1), ElementsAre("A"));
    m_log.clear();

    m_queue.OnMyMessage({MyMessageCode::CancelRow, nullptr, 1});
    m_queue.OnMyMessage({MyMessageCode::CancelRow, nullptr, 1});
    pump();

    ASSERT_EQ(m_link.reports().size(), 1u);
    EXPECT_EQ(m_link.reports()[0].substr(8, 1), "B");
    EXPECT_THAT(m_log.calls(), ElementsAre("delete 1", "hide-button 1", "column 0 85"));
    EXPECT_EQ(task("B"), nullptr);
    EXPECT_NE(task("A"), nullptr);
    // Rows that hold no task, and negative rows, are ignored.
    m_queue.OnMyMessage({MyMessageCode::CancelRow, nullptr, 5});
    m_queue.OnMyMessage({MyMessageCode::CancelRow, nullptr, -1});
    EXPECT_FALSE(task("A")->bCancel);
}

TEST_F(TaskQueueTest, CancellingTheRunningTaskStopsItThroughItsFlag) {
    receive(wireRecord(1, "A"));
    ASSERT_THAT(m_runner.startedNames(1), ElementsAre("A"));
    m_queue.OnMyMessage({MyMessageCode::CancelRow, nullptr, 0});
    EXPECT_TRUE(task("A")->bCancel);
    for (int i = 0; i < 1000 && m_link.reports().empty(); ++i) {
        pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(m_link.reports().size(), 1u);
    EXPECT_TRUE(m_queue.snapshot().empty());
}

// The window grows once, for the third task; the name column narrows for the
// fourth (and widens again below four rows: see the deletion tests).
TEST_F(TaskQueueTest, TheWindowGrowsAtTheThirdTaskAndTheNameColumnNarrowsAtTheFourth) {
    receive(wireRecord(1, "A"));
    receive(wireRecord(2, "B"));
    receive(wireRecord(3, "C"));
    receive(wireRecord(4, "D"));
    EXPECT_THAT(m_log.calls(), ElementsAre("insert 0 A", "insert 1 B", "grow", "insert 2 C",
                                           "insert 3 D", "column 0 68"));
}

TEST_F(TaskQueueTest, CloseTimerStartsAfterTheLastTaskAndATaskWithinTheSecondKeepsTheWindow) {
    receive(wireRecord(1, "A"));
    receive(wireRecord(2, "B"));
    finish("A");
    EXPECT_THAT(m_log.calls(), ::testing::Not(::testing::Contains("close-timer")));
    finish("B");
    EXPECT_THAT(m_log.calls(), ::testing::Contains("close-timer"));
    EXPECT_TRUE(m_queue.CloseTimerFired());

    // A task accepted within that second must not be lost with the window.
    receive(wireRecord(3, "C"));
    EXPECT_FALSE(m_queue.CloseTimerFired());
}

TEST_F(TaskQueueTest, RowRefreshShowsEachTasksStateProgressAndSpeed) {
    receive(wireRecord(1, "A"));
    receive(wireRecord(2, "B"));
    task("A")->fProgress = 0.5f;
    task("A")->dSpeed = 120.0;
    task("A")->bInstalling = true;
    task("A")->sizeKb = 292; // announced by A's download, on its own thread
    m_queue.RefreshRows();
    EXPECT_THAT(m_log.calls(), ::testing::Contains("size 0 292"));
    EXPECT_THAT(m_log.calls(),
                ::testing::Not(::testing::Contains(::testing::StartsWith("size 1"))));
    EXPECT_THAT(m_view.refreshes(),
                ElementsAre("state 0 installing", "progress 0 0.500000", "speed 0 120.000000",
                            "state 1 downloading", "progress 1 0.000000", "speed 1 0.000000"));

    // The supervisor's last refresh of a complete task shows no speed.
    task("A")->fProgress = 1.0f;
    m_queue.OnMyMessage({MyMessageCode::RefreshRow, task("A"), -1});
    EXPECT_EQ(task("A")->dSpeed, 0.0);
    EXPECT_FALSE(m_queue.OnMyMessage({MyMessageCode::StartLink, nullptr, -1}));
}

// A download that waits for a retry shows it where its speed goes, in the
// periodic refresh and in its task's own one.
TEST_F(TaskQueueTest, RowRefreshShowsARetryInsteadOfTheSpeed) {
    receive(wireRecord(1, "A"));
    receive(wireRecord(2, "B"));
    task("B")->dSpeed = 80.0;
    task("B")->nRetry = 2;
    m_queue.RefreshRows();
    m_queue.OnMyMessage({MyMessageCode::RefreshRow, task("B"), -1});
    task("B")->nRetry = 0;
    m_queue.OnMyMessage({MyMessageCode::RefreshRow, task("B"), -1});
    EXPECT_THAT(m_view.refreshes(),
                ElementsAre("state 0 downloading", "progress 0 0.000000", "speed 0 0.000000",
                            "state 1 downloading", "progress 1 0.000000", "retry 1 2/3",
                            "progress 1 0.000000", "retry 1 2/3", "progress 1 0.000000",
                            "speed 1 80.000000"));
}

TEST_F(TaskQueueTest, ClosingCancelsEveryTaskAndSetsTheStopFlag) {
    receive(wireRecord(1, "A"));
    receive(wireRecord(2, "B"));
    const auto a = task("A");
    const auto b = task("B");
    m_queue.CancelAll();
    EXPECT_TRUE(m_queue.stoppingAll());
    EXPECT_TRUE(a->allStopping());
    EXPECT_TRUE(a->bCancel);
    EXPECT_TRUE(b->bCancel);
    EXPECT_TRUE(m_queue.snapshot().empty());
    // The records stay valid for the threads that still hold them.
    EXPECT_EQ(a->gameName(), "A");
}

// Where no thread can start (a process limit), a task used to take Update down
// with an uncaught std::system_error. Run in a death test's child, which the
// filter cannot outlive: the tasks end reported, and the queue goes on.
void tasksWithoutThreads() {
    if (!forbidNewThreads()) {
        std::fputs("the kernel refused the filter\n", stderr);
        std::exit(1);
    }
    CallLog log;
    RecordingView view(log);
    RecordingWindow window(log);
    RecordingLink link;
    ManualTarget target;
    {
        TaskQueue queue(view, window, link, target, [](const std::shared_ptr<sUpdateStruct>&) {});
        for (std::int32_t room = 1; room <= 2; ++room) {
            const std::string record = wireRecord(room, "game");
            queue.OnSocketReceive(record.data(), static_cast<int>(record.size()));
        }
        TaskMessage message;
        while (target.takeNext(message)) {
            queue.OnMyMessage(message);
        }
        std::fprintf(stderr, "reports %zu tasks %zu\n", link.reports().size(),
                     queue.snapshot().size());
    }
    std::exit(0);
}

TEST(TaskQueueDeathTest, TasksWhoseThreadCannotStartEndReportedAndUpdateGoesOn) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(tasksWithoutThreads(), ::testing::ExitedWithCode(0),
                "no thread for the task of room 1 .*no thread for the task of room 2 "
                ".*reports 2 tasks 0");
}

} // namespace
