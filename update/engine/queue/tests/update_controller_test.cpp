// The controller's rules without a window: the close timer, the order of
// closing, intake from other threads, message boxes that closing answers, and the
// cancel-all question. The test's own thread is the UI thread: it runs the loop.
#include "update/engine/queue/update_controller.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "update/engine/base/process_state.h"
#include "update/engine/base/task_record.h"
#include "update/engine/link/lobby_link.h"
#include "update/engine/queue/event_loop_host.h"
#include "update/engine/testing/recording_ports.h"

namespace {

using namespace std::chrono_literals;
using namespace update;
using namespace update::testing;
using Clock = std::chrono::steady_clock;

// The image is value-initialised, so every byte not set here is zero; the name and the URL both
// come from the room, so room 7 gives the name "game 7", which is what the closing test expects to
// see inserted.
std::string wireRecord(std::int32_t room) {
    TaskWireImage image{};
    image.nRoomID = room;
    setWireText(image.g_GameName, "game " + std::to_string(room));
    setWireText(image.g_url, "http://127.0.0.1/" + std::to_string(room) + "/index.ini");
    return std::string(reinterpret_cast<const char*>(&image), kWireRecordSize);
}

// A lobby link that records reports and when it was started and stopped.
class FakeLink : public LobbyLink {
public:
    // Start and stop go into the shared CallLog, so a test can check their order against row
    // inserts, drops and the window's close. Reports are only counted, in an atomic that the test
    // thread reads after the loop ends.
    explicit FakeLink(CallLog& log)
        : m_log(log) {}
    bool Start(ISimpleSocket*) override {
        m_log.add("link start");
        return true;
    }
    void stop() override { m_log.add("link stop"); }
    void SendReport(const char*, int) override { ++m_reports; }
    int reports() const { return m_reports; }

private:
    CallLog& m_log;
    std::atomic<int> m_reports{0};
};

class QuittingWindow : public UpdateWindow {
public:
    QuittingWindow(EventLoopHost& host, CallLog& log)
        : m_host(host)
        , m_log(log) {}
    void GrowSkinByRow() override {}
    void BringListToFront() override {}
    // Quitting the loop with the exit code is what makes m_host.loop().run() return the code that
    // the tests compare, such as 3 after close(3).
    void closed(int exitCode) override {
        m_log.add("closed " + std::to_string(exitCode));
        m_host.loop().quit(exitCode);
    }

private:
    EventLoopHost& m_host;
    CallLog& m_log;
};

class DropCounter : public TaskEvents {
public:
    explicit DropCounter(CallLog& log)
        : m_log(log) {}
    void taskFinished(const sUpdateStruct&, TaskResult) override {}
    // Only drops are logged; finished tasks are ignored, so the log names just the tasks that
    // closing threw away.
    void taskDropped(const sUpdateStruct& record) override {
        m_log.add("dropped " + record.gameName());
    }

private:
    CallLog& m_log;
};

// Message boxes that stay open until the test answers them.
class HeldBoxes : public MessageBoxView {
public:
    // Only the last callback is kept, so answer() always answers the most recent box. The
    // cancel-all test answers each box before asking again.
    void showMessageBox(const Message& message,
                        std::function<void(MessageAnswer)> answered) override {
        m_shown.push_back(message.text);
        m_answer = std::move(answered);
    }
    void closeMessageBoxes() override { m_closed = true; }
    void answer(MessageAnswer given) { m_answer(given); }
    const std::vector<std::string>& shown() const { return m_shown; }
    bool closed() const { return m_closed; }

private:
    std::vector<std::string> m_shown;
    std::function<void(MessageAnswer)> m_answer;
    bool m_closed = false;
};

// The end is posted through the record's owner before the runner returns. The controller therefore
// learns of it through its own message path, just as it would from a real worker.
TaskResult endAtOnce(const std::shared_ptr<sUpdateStruct>& record) {
    record->pOwner->Post({MyMessageCode::TaskEnded, record, -1});
    return TaskResult::Failed;
}

class UpdateControllerTest : public ::testing::Test {
protected:
    void receive(UpdateController& controller, const std::string& record) {
        controller.OnSocketReceive(record.data(), static_cast<int>(record.size()));
    }

    CallLog m_log;
    RecordingView m_view{m_log};
    FakeLink m_link{m_log};
    EventLoopHost m_host;
    QuittingWindow m_window{m_host, m_log};
    DropCounter m_events{m_log};
    // The third value acts as the close delay: the tests below expect closing about 1000 ms after
    // the last end here, and 300 ms where 300ms is passed.
    const ControllerTiming m_timing{100ms, 0ms, 1000ms};
};

TEST_F(UpdateControllerTest, ClosesOneSecondAfterTheLastEndNotAnEarlierOne) {
    UpdateController controller({m_host, m_view, m_window, m_link}, endAtOnce, m_timing);
    Clock::time_point secondSent;
    // The first record is taken on the loop thread. The second comes 500 ms later, inside the
    // first task's close wait, so a close measured from secondSent at 950 ms or more shows the
    // wait was restarted rather than kept.
    m_host.post([&] {
        controller.start();
        receive(controller, wireRecord(1));
    });
    // The second task comes and ends while the first one's close timer runs.
    m_host.postDelayed(500ms, [&] {
        secondSent = Clock::now();
        receive(controller, wireRecord(2));
    });
    EXPECT_EQ(m_host.loop().run(), 0);
    const auto closedAfter = Clock::now() - secondSent;
    EXPECT_GE(closedAfter, 950ms);
    EXPECT_LT(closedAfter, 3s);
    EXPECT_EQ(m_link.reports(), 2);
}

TEST_F(UpdateControllerTest, ClosingStopsTheLinkFirstThenDropsWaitingTasks) {
    std::atomic<bool> released{false};
    {
        // This runner spins until its bCancel flag is set, so room 7's task runs until closing
        // cancels it, while room 8 waits behind it.
        UpdateController controller(
            {m_host, m_view, m_window, m_link, nullptr, &m_events},
            [&released](const std::shared_ptr<sUpdateStruct>& record) {
                while (!record->bCancel) {
                    std::this_thread::sleep_for(5ms);
                }
                released = true;
                return TaskResult::Cancelled;
            },
            m_timing);
        m_host.post([&] {
            controller.start();
            receive(controller, wireRecord(7));
            receive(controller, wireRecord(8));
        });
        // The expected log puts "link stop" before "dropped game 8" and "closed 3". Room 7 is not
        // logged as dropped because it was running and is cancelled instead.
        m_host.postDelayed(50ms, [&] { controller.close(3); });
        EXPECT_EQ(m_host.loop().run(), 3);
        EXPECT_TRUE(controller.tasks().empty());
        EXPECT_TRUE(controller.stoppingAll());
    } // waits for the task's thread, which ends once closing has cancelled it
    // This is true only if the runner saw its cancel flag and returned before the controller's
    // scope ended.
    EXPECT_TRUE(released);
    EXPECT_THAT(m_log.calls(),
                ::testing::ElementsAre("insert 0 game 7", "insert 1 game 8", "link start",
                                       "link stop", "dropped game 8", "closed 3"));
}

TEST_F(UpdateControllerTest, RecordsFromManyThreadsWhileTasksEnd) {
    UpdateController controller({m_host, m_view, m_window, m_link}, endAtOnce, {100ms, 0ms, 300ms});
    m_host.post([&] { controller.start(); });
    std::vector<std::thread> senders;
    // Each sender uses rooms t*100+i, so 0–24, 100–124, 200–224 and 300–324. No room repeats, so
    // every one of the 100 records must become a task and a report.
    for (int t = 0; t < 4; ++t) {
        senders.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i) {
                receive(controller, wireRecord(t * 100 + i));
            }
        });
    }
    // The loop closes 300 ms after the list has emptied with every report sent.
    std::thread joiner([&] {
        for (auto& sender : senders) {
            sender.join();
        }
    });
    EXPECT_EQ(m_host.loop().run(), 0);
    joiner.join();
    EXPECT_EQ(m_link.reports(), 100);
    EXPECT_TRUE(controller.tasks().empty());
    EXPECT_EQ(m_view.rowCount(), 0);
}

TEST_F(UpdateControllerTest, ClosingAnswersAMessageBoxATaskWaitsFor) {
    HeldBoxes boxes;
    // Starting at Cancel means that an Ok at the end can only have come from the box being
    // answered.
    std::atomic<MessageAnswer> answered{MessageAnswer::Cancel};
    Clock::time_point closing;
    {
        UpdateController controller(
            {m_host, m_view, m_window, m_link, &boxes},
            [&answered](const std::shared_ptr<sUpdateStruct>&) {
                // The task's thread waits in showMessage for an answer. HeldBoxes never answers it
                // in this test, so the Ok stored here must come from closing.
                answered = showMessage(
                    {"解析更新列表文件错误.", "错误", MessageIcon::Error, MessageButtons::Ok});
                return TaskResult::Failed;
            },
            m_timing);
        m_host.post([&] {
            controller.start();
            receive(controller, wireRecord(1));
        });
        // Once the box is up, the user closes Update instead of answering it.
        std::function<void()> closeOnceShown = [&] {
            if (boxes.shown().empty()) {
                m_host.postDelayed(10ms, closeOnceShown);
                return;
            }
            closing = Clock::now();
            controller.close(0);
        };
        m_host.post(closeOnceShown);
        EXPECT_EQ(m_host.loop().run(), 0);
    } // waits for the task's thread
    // The span is measured from close() to the end of the controller's scope, which includes
    // waiting for the task's thread.
    EXPECT_LT(Clock::now() - closing, 1s);
    EXPECT_EQ(answered.load(), MessageAnswer::Ok);
    EXPECT_TRUE(boxes.closed());
    EXPECT_THAT(boxes.shown(), ::testing::ElementsAre("解析更新列表文件错误."));
}

TEST_F(UpdateControllerTest, CancelAllAsksFirstAndClosesOnYesOnly) {
    HeldBoxes boxes;
    UpdateController controller({m_host, m_view, m_window, m_link, &boxes}, endAtOnce, m_timing);
    // All three questions are asked in one callback. No and Cancel leave Update open, as "still
    // open" appearing before "link stop" shows. Only Yes stops the link and closes with code 0.
    m_host.post([&] {
        controller.start();
        controller.requestCancelAll();
        boxes.answer(MessageAnswer::No);
        controller.requestCancelAll();
        boxes.answer(MessageAnswer::Cancel);
        m_log.add("still open");
        controller.requestCancelAll();
        boxes.answer(MessageAnswer::Yes);
    });
    EXPECT_EQ(m_host.loop().run(), 0);
    EXPECT_THAT(boxes.shown(), ::testing::Each("你确定要取消所有更新吗?"));
    EXPECT_EQ(boxes.shown().size(), 3u);
    EXPECT_THAT(m_log.calls(), ::testing::ElementsAre("still open", "link stop", "closed 0"));
    EXPECT_TRUE(controller.stoppingAll());
}

} // namespace
