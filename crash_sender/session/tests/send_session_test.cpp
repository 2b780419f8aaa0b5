// The send session against the scripted SMTP server: its end and result, the
// report's cleanup, cancellation and destruction in the middle of a send.
#include "crash_sender/session/send_session.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "crash_sender/mail/status_text.h"
#include "python_server.h"
#include "smtp_dialogue.h"

namespace crash_sender {
namespace {

namespace fs = std::filesystem;
using crash_mail::SendResult;
using crash_mail::StatusMarker;
using crash_mail::testing::conformingScript;
using crash_mail::testing::PythonServer;
using crash_mail::testing::ScratchDirectory;
using crash_mail::testing::scriptEndingAt;
using crash_mail::testing::Stage;
using namespace std::chrono_literals;

// What a session posted, taken as its owner takes it.
struct Taken {
    std::vector<std::string> lines;
    std::vector<StatusMarker> markers;
    std::optional<SendResult> result;
};

void takeInto(SendSession& session, Taken& taken) {
    auto update = session.takeStatus();
    taken.lines.insert(taken.lines.end(), update.lines.begin(), update.lines.end());
    taken.markers.insert(taken.markers.end(), update.markers.begin(), update.markers.end());
    if (update.result) {
        taken.result = update.result;
    }
}

// Takes the session's lines until its end, or until `limit` has passed.
void takeUntilEnd(SendSession& session, Taken& taken, std::chrono::milliseconds limit = 20s) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!taken.result && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(10ms);
        takeInto(session, taken);
    }
}

// Takes the session's lines until `line` is among them, or until `limit` has passed.
bool takeUntilLine(SendSession& session, Taken& taken, std::string_view line,
                   std::chrono::milliseconds limit = 15s) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::find(taken.lines.begin(), taken.lines.end(), line) == taken.lines.end()) {
        if (std::chrono::steady_clock::now() >= until) {
            return false;
        }
        std::this_thread::sleep_for(10ms);
        takeInto(session, taken);
    }
    return true;
}

// A server that takes the envelope's sender and then neither answers nor closes.
std::string hangingScript() {
    return scriptEndingAt(Stage::MailFrom, "read\nhang");
}

// A report file in a folder of its own, the scripted server, and sessions for both.
class SendSessionTest : public ::testing::Test {
protected:
    // Starts the scripted server playing `script`; an empty script starts none, so
    // that nothing listens on the session's port.
    void serve(const std::string& script) {
        if (script.empty()) {
            m_port = crash_mail::testing::unusedPort();
            return;
        }
        const auto scriptPath = m_scratch.path() / "script.txt";
        crash_mail::testing::writeFile(scriptPath, script);
        m_server = std::make_unique<PythonServer>(
            "scripted_smtp_server.py",
            std::vector<std::string>{scriptPath.string(),
                                     (m_scratch.path() / "transcript.bin").string()});
        ASSERT_NE(m_server->port(), 0);
        m_port = m_server->port();
    }

    // A session for the seven fields as LumCrashSender takes them, with the delete
    // flag `deleteFlag`.
    std::unique_ptr<SendSession> session(const std::string& deleteFlag) {
        ReportInputs inputs;
        EXPECT_TRUE(acceptCommandLine(
            inputs, "crash@sender.test#support@lobby.test#" + m_report.string() + "#" + deleteFlag +
                        "#127.0.0.1:" + std::to_string(m_port) + "#crash#secret"));
        auto job = FillMailJob(inputs, "description");
        job.connectTimeout = 5s;
        job.replyTimeout = 10s;
        job.allowPlaintextLogin = true; // the scripted server speaks no TLS
        return std::make_unique<SendSession>(std::move(inputs), std::move(job));
    }

    void writeReport(const std::string& bytes) { crash_mail::testing::writeFile(m_report, bytes); }

    ScratchDirectory m_scratch;
    const fs::path m_report = m_scratch.path() / "crash" / "report.dmp";
    std::unique_ptr<PythonServer> m_server;
    std::uint16_t m_port = 0;
};

struct EndCase {
    const char* name;
    std::string script; // empty: nothing listens
    const char* deleteFlag;
    SendResult result;
    bool reportKept;
};

class SendSessionEnd : public SendSessionTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(SendSessionEnd, EndsOnceAndCleansUpByTheResultAndTheDeleteFlag) {
    const auto& param = GetParam();
    writeReport("dump");
    serve(param.script);
    auto sending = session(param.deleteFlag);
    sending->start();
    Taken taken;
    takeUntilEnd(*sending, taken);
    ASSERT_EQ(taken.result, param.result);

    ASSERT_GE(taken.lines.size(), 3U);
    EXPECT_EQ(taken.lines.front(), crash_mail::kMailStarting);
    EXPECT_EQ(taken.lines.back(), crash_mail::endMarkerText(param.result));
    EXPECT_EQ(taken.markers.back(), StatusMarker::kEnd);
    EXPECT_EQ(std::count(taken.markers.begin(), taken.markers.end(), StatusMarker::kEnd), 1);
    EXPECT_EQ(taken.lines[taken.lines.size() - 2], crash_mail::resultLine(param.result));
    // The report is gone, or kept, by the time the owner hears of the end.
    EXPECT_EQ(fs::exists(m_report), param.reportKept);
    EXPECT_EQ(fs::exists(m_report.parent_path()), param.reportKept);

    // Regression: a sent report was deleted again as the program ended, and with it
    // the next crash's report written at the same path in between. Nothing after
    // the end touches the report: neither a late cancel nor the session's end.
    writeReport("next crash");
    sending->cancel();
    const auto late = sending->takeStatus();
    EXPECT_TRUE(late.lines.empty()) << "a cancel after the end posts nothing";
    EXPECT_FALSE(late.result);
    sending.reset();
    ASSERT_TRUE(fs::exists(m_report));
    EXPECT_EQ(crash_mail::testing::readFile(m_report), "next crash");
}

INSTANTIATE_TEST_SUITE_P(
    Results, SendSessionEnd,
    ::testing::Values(
        EndCase{"sent_with_delete_flag", conformingScript(), "1", SendResult::kSent, false},
        EndCase{"sent_without_delete_flag", conformingScript(), "0", SendResult::kSent, true},
        EndCase{"refused_with_delete_flag",
                conformingScript({{Stage::MailFrom, "read\nsend 550 refused\\r\\n"}}), "1",
                SendResult::kFailed, true},
        // Regression: a reply that reads as the success marker once made a failed
        // send look like a successful one.
        EndCase{"reply_reads_as_success_marker",
                conformingScript({{Stage::MailFrom, "read\nsend [status_success]\\r\\n"}}), "1",
                SendResult::kFailed, true},
        EndCase{"nothing_listens", "", "1", SendResult::kFailed, true}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(SendSessionTest, CancelDuringTheSendEndsItAndKeepsTheReport) {
    writeReport("dump");
    serve(hangingScript());
    auto sending = session("1");
    sending->start();
    Taken taken;
    ASSERT_TRUE(takeUntilLine(*sending, taken, crash_mail::kSendingEnvelope));
    const auto cancelled = std::chrono::steady_clock::now();
    sending->cancel();
    sending->cancel(); // a second press of the button adds nothing
    takeUntilEnd(*sending, taken);
    ASSERT_EQ(taken.result, SendResult::kFailed);
    EXPECT_LT(std::chrono::steady_clock::now() - cancelled, 5s);
    EXPECT_EQ(std::count(taken.markers.begin(), taken.markers.end(), StatusMarker::kCancelled), 1);
    const auto cancelLine =
        std::find(taken.lines.begin(), taken.lines.end(), crash_mail::kCancelMarker);
    const auto endLine =
        std::find(taken.lines.begin(), taken.lines.end(), crash_mail::kFailureMarker);
    EXPECT_LT(cancelLine, endLine);
    EXPECT_TRUE(fs::exists(m_report));
    sending.reset();
    EXPECT_TRUE(fs::exists(m_report)) << "a cancelled send keeps the report, also at its end";
}

// The owner may go at any moment, as LumCrashSender's dialog goes when the program
// ends: the send is stopped, its thread joined, and the report kept.
struct DestroyCase {
    const char* name;
    std::string_view waitFor; // the line the send has posted first; empty: none
};

class SendSessionDestroyed : public SendSessionTest,
                             public ::testing::WithParamInterface<DestroyCase> {};

TEST_P(SendSessionDestroyed, MidSendNeitherHangsNorCrashesAndKeepsTheReport) {
    writeReport("dump");
    serve(hangingScript());
    auto sending = session("1");
    sending->start();
    if (!GetParam().waitFor.empty()) {
        Taken taken;
        ASSERT_TRUE(takeUntilLine(*sending, taken, GetParam().waitFor));
    }
    const auto destroying = std::chrono::steady_clock::now();
    sending.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - destroying, 5s);
    EXPECT_TRUE(fs::exists(m_report));
}

INSTANTIATE_TEST_SUITE_P(Moments, SendSessionDestroyed,
                         ::testing::Values(DestroyCase{"right_after_start", ""},
                                           DestroyCase{"waiting_for_the_server",
                                                       crash_mail::kSendingEnvelope}),
                         [](const auto& test) { return std::string(test.param.name); });

// A send that fails before it connects (the report is missing) ends as surely as
// one that reached the server: its end is never lost to a thread that finished
// before its owner looked.
TEST_F(SendSessionTest, ASendThatFailsAtOnceStillEnds) {
    serve("");
    for (int round = 0; round < 20; ++round) {
        auto sending = session("1");
        sending->start();
        Taken taken;
        takeUntilEnd(*sending, taken, 5s);
        ASSERT_EQ(taken.result, SendResult::kFailed) << "round " << round;
        EXPECT_EQ(taken.lines.back(), crash_mail::kFailureMarker);
    }
}

TEST_F(SendSessionTest, DestroyingASessionThatNeverStartedLeavesTheReport) {
    writeReport("dump");
    serve("");
    session("1").reset();
    EXPECT_TRUE(fs::exists(m_report));
}

} // namespace
} // namespace crash_sender
