// The send's supervisor against the scripted SMTP server: its verdict, its marker
// and the result it leaves.
#include "crash_sender/send_supervisor.h"

#include <algorithm>
#include <thread>

#include <gtest/gtest.h>

#include "crash_sender/mail/status_text.h"
#include "python_server.h"
#include "smtp_dialogue.h"

namespace crash_sender {
namespace {

using namespace crash_mail::testing;
using crash_mail::StatusMarker;

// One run: `name` becomes the test's suffix, `script` is played by the scripted server (empty
// starts none), and `verdict` is what SendSupervisor must return.
struct SupervisorCase {
    const char* name;
    std::string script; // empty: nothing listens on the port
    int verdict;
};

class SendSupervisorTest : public ::testing::TestWithParam<SupervisorCase> {
protected:
    // A job for the server on `port`, with the report file in the scratch folder.
    crash_mail::MailJob job(std::uint16_t port) const {
        crash_mail::MailJob mail;
        mail.from = "crash@sender.test";
        mail.to = "support@lobby.test";
        mail.subject = "report.dmp";
        mail.body = "report";
        mail.server = "127.0.0.1";
        mail.port = port;
        mail.user = "crash";
        mail.password = "secret";
        mail.allowPlaintextLogin = true; // the scripted server speaks no TLS
        const auto report = m_scratch.path() / "report.dmp";
        // Each call rewrites the report, so the attachment exists for every run.
        writeFile(report, "dump");
        mail.attachments = {report.string()};
        // These bound a stuck run: 5 s to connect, 10 s as the reply timeout.
        mail.connectTimeout = std::chrono::seconds(5);
        mail.replyTimeout = std::chrono::seconds(10);
        return mail;
    }

    ScratchDirectory m_scratch;
};

TEST_P(SendSupervisorTest, PostsOneFinalMarkerAfterTheWorkersLinesAndLeavesTheVerdict) {
    const auto& param = GetParam();
    std::unique_ptr<PythonServer> server;
    // Kept unchanged when no server starts, so nothing listens on the port.
    std::uint16_t port = unusedPort();
    if (!param.script.empty()) {
        const auto script = m_scratch.path() / "script.txt";
        writeFile(script, param.script);
        server = std::make_unique<PythonServer>(
            "scripted_smtp_server.py",
            std::vector<std::string>{script.string(),
                                     (m_scratch.path() / "transcript.bin").string()});
        ASSERT_NE(server->port(), 0);
        port = server->port();
    }
    const auto status = std::make_shared<crash_mail::SendStatus>();
    // The verdict comes back from SendSupervisor and is also kept in the shared status.
    EXPECT_EQ(SendSupervisor(std::make_shared<const crash_mail::MailJob>(job(port)), status),
              param.verdict);
    EXPECT_EQ(status->result(), param.verdict);

    // TakeStatus hands over what was gathered; the checks need the final marker last, its text as
    // the last line, exactly one final marker, and the succeeded or broken message just before it.
    const auto update = status->TakeStatus();
    ASSERT_GE(update.lines.size(), 2U);
    const auto finalMarker =
        param.verdict == kVerdictSent ? StatusMarker::kSuccess : StatusMarker::kFailure;
    EXPECT_EQ(update.markers.back(), finalMarker);
    EXPECT_EQ(update.lines.back(), crash_mail::markerText(finalMarker));
    EXPECT_EQ(std::count_if(update.markers.begin(), update.markers.end(), isFinalMarker), 1);
    EXPECT_EQ(update.lines[update.lines.size() - 2],
              param.verdict == kVerdictSent ? crash_mail::kMailSucceeded : crash_mail::kMailBroken);
}

// Test names come from `name`, so each may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Verdicts, SendSupervisorTest,
    ::testing::Values(
        SupervisorCase{"sent", conformingScript(), kVerdictSent},
        SupervisorCase{"refused",
                       conformingScript({{Stage::MailFrom, "read\nsend 550 refused\\r\\n"}}),
                       kVerdictFailed},
        // Regression: a reply that reads as the success marker once made a failed
        // send look like a successful one.
        SupervisorCase{"reply_reads_as_success_marker",
                       conformingScript({{Stage::MailFrom, "read\nsend [status_success]\\r\\n"}}),
                       kVerdictFailed},
        SupervisorCase{"nothing_listens", "", kVerdictFailed}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(StartSendSupervisor, ReturnsAtOnceAndTheMarkerFollows) {
    crash_mail::MailJob mail;
    mail.server = "127.0.0.1";
    mail.port = unusedPort();
    mail.from = "crash@sender.test";
    mail.to = "support@lobby.test";
    mail.connectTimeout = std::chrono::seconds(5);
    const auto status = std::make_shared<crash_mail::SendStatus>();
    // Returns at once; the send goes on and reports through `status`.
    StartSendSupervisor(std::make_shared<const crash_mail::MailJob>(mail), status);

    std::vector<StatusMarker> markers;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls every 10 ms for up to 10 s, collecting markers until a final one arrives; the job has
    // no attachments and no login.
    while (std::none_of(markers.begin(), markers.end(), isFinalMarker) &&
           std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const auto update = status->TakeStatus();
        markers.insert(markers.end(), update.markers.begin(), update.markers.end());
    }
    ASSERT_FALSE(markers.empty());
    // With nothing listening the last marker is a failure.
    EXPECT_EQ(markers.back(), StatusMarker::kFailure);
}

} // namespace
} // namespace crash_sender
