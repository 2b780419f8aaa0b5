// The password never crosses the network in clear: the login goes only inside TLS,
// unless the job allows a plain-text login, whatever a server or someone between
// it and the sender says. A job without a user name has no login to protect.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "crash_sender/mail/smtp_send_mail.h"
#include "crash_sender/mail/status_text.h"
#include "message_reader.h"
#include "smtp_dialogue.h"
#include "test_certificates.h"

namespace crash_mail::testing {
namespace {

using Lines = std::vector<std::string>;

const std::string kEnd2 = "发送数据错误: 2。";

// The Base64 of the user name "user" and the password "pass", as LOGIN sends them,
// and of both as PLAIN sends them.
constexpr std::string_view kUserBase64 = "dXNlcg==";
constexpr std::string_view kPasswordBase64 = "cGFzcw==";
constexpr std::string_view kPlainBase64 = "AHVzZXIAcGFzcw==";

bool contains(const Lines& lines, std::string_view line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Whether `wire` holds anything of the login.
bool holdsLogin(const std::string& wire) {
    return wire.find("AUTH") != std::string::npos || wire.find(kUserBase64) != std::string::npos ||
           wire.find(kPasswordBase64) != std::string::npos ||
           wire.find(kPlainBase64) != std::string::npos;
}

class LoginProtectionTest : public ::testing::Test {
protected:
    // The test CA is the only one trusted.
    static void SetUpTestSuite() {
        s_authority = std::make_unique<TrustedTestAuthority>();
        s_server = s_authority->issue("server", "IP:127.0.0.1");
    }

    static void TearDownTestSuite() { s_authority.reset(); }

    void SetUp() override {
        m_report = m_folder.path() / "report.dmp";
        writeFile(m_report, binaryBytes(3000, 9));
    }

    // A job with a login, as every job from the command line has.
    MailJob job(const std::string& server) const {
        MailJob job;
        job.subject = "report.dmp";
        job.from = "crash@example.com";
        job.to = "dev@example.com";
        job.body = "崩溃了";
        job.server = server;
        job.user = "user";
        job.password = "pass";
        job.attachments = {m_report.string()};
        job.connectTimeout = std::chrono::seconds(5);
        job.replyTimeout = std::chrono::seconds(10);
        return job;
    }

    // aiosmtpd storing into `folder`, with `options` of aiosmtpd_server.py.
    static std::unique_ptr<PythonServer> aiosmtpd(const std::filesystem::path& folder,
                                                  std::vector<std::string> options = {}) {
        options.insert(options.begin(), folder.string());
        auto server =
            std::make_unique<PythonServer>("aiosmtpd_server.py", options, folder / "server.log");
        EXPECT_NE(server->port(), 0) << "aiosmtpd did not start";
        return server;
    }

    static std::vector<std::string> startTlsOptions() {
        return {"--tls", "starttls", s_server.certificate.string(), s_server.key.string()};
    }

    static std::string address(const PythonServer& server) {
        return "127.0.0.1:" + std::to_string(server.port());
    }

    static std::unique_ptr<TrustedTestAuthority> s_authority;
    static KeyPair s_server;
    ScratchDirectory m_folder;
    std::filesystem::path m_report;
};

std::unique_ptr<TrustedTestAuthority> LoginProtectionTest::s_authority;
KeyPair LoginProtectionTest::s_server;

struct PlainServerCase {
    const char* name;
    std::string ehlo;  // the server's part of the EHLO exchange
    std::string wire;  // everything the server receives
    std::size_t lines; // lines before the refusal: up to "发送 HELO"
};

// A server that does not offer STARTTLS, on whatever port: nothing of the login
// goes out, the send fails with the reason, before the envelope.
TEST_F(LoginProtectionTest, ServerWithoutStartTlsGetsNoLogin) {
    const PlainServerCase cases[] = {
        {"offers AUTH LOGIN", "read\nsend 250-test.example\\r\\n250 AUTH LOGIN PLAIN\\r\\n",
         "EHLO CrashSender\r\n", 4},
        {"offers AUTH PLAIN alone", "read\nsend 250-test.example\\r\\n250 AUTH PLAIN\\r\\n",
         "EHLO CrashSender\r\n", 4},
        {"offers nothing", "read\nsend 250 test.example\\r\\n", "EHLO CrashSender\r\n", 4},
        {"knows no EHLO", "read\nsend 502 5.5.1 no\\r\\n\nread\nsend 250 test.example\\r\\n",
         "EHLO CrashSender\r\nHELO CrashSender\r\n", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDirectory folder;
        const SendRun run = sendThroughScript(
            folder.path(), conformingScript({{Stage::Ehlo, c.ehlo}}), job("127.0.0.1"));
        EXPECT_EQ(run.result, SendResult::kFailed);
        EXPECT_EQ(run.transcript, c.wire);
        ASSERT_GE(run.lines.size(), c.lines);
        Lines tail(run.lines.begin() + static_cast<std::ptrdiff_t>(c.lines), run.lines.end());
        EXPECT_EQ(tail,
                  (Lines{std::string(kPlaintextLoginRefused), kEnd2, std::string(kMailBroken)}));
        EXPECT_EQ(run.lines[c.lines - 1], kGreeting);
    }
}

// The user asked for it: the login goes out in clear, as before.
TEST_F(LoginProtectionTest, PlaintextLoginWhenAllowed) {
    struct Case {
        const char* name;
        std::string ehlo;
    };
    const Case cases[] = {
        {"offers AUTH LOGIN", conformingExchange(Stage::Ehlo)},
        {"knows no EHLO", "read\nsend 502 5.5.1 no\\r\\n\nread\nsend 250 test.example\\r\\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDirectory folder;
        MailJob allowed = job("127.0.0.1");
        allowed.allowPlaintextLogin = true;
        const SendRun run =
            sendThroughScript(folder.path(), conformingScript({{Stage::Ehlo, c.ehlo}}), allowed);
        EXPECT_EQ(run.result, SendResult::kSent);
        EXPECT_NE(run.transcript.find("AUTH LOGIN\r\ndXNlcg==\r\ncGFzcw==\r\n"), std::string::npos);
        EXPECT_FALSE(contains(run.lines, kPlaintextLoginRefused));
    }
}

TEST_F(LoginProtectionTest, WithoutAUserNameTheMailGoesWithoutTls) {
    MailJob anonymous = job("127.0.0.1");
    anonymous.user.clear();
    anonymous.password.clear();
    const SendRun run = sendThroughScript(
        m_folder.path(),
        conformingScript({{Stage::Auth, ""}, {Stage::User, ""}, {Stage::Password, ""}}), anonymous);
    EXPECT_EQ(run.result, SendResult::kSent);
    EXPECT_TRUE(run.transcript.starts_with("EHLO CrashSender\r\nMAIL FROM:<crash@example.com>"));
}

// A real server that requires a login and offers no TLS.
TEST_F(LoginProtectionTest, RealServerWithoutTlsGetsTheLoginOnlyWhenAllowed) {
    const auto server = aiosmtpd(m_folder.path());
    const SendRun refused = sendJob(job(address(*server)));
    EXPECT_EQ(refused.result, SendResult::kFailed);
    EXPECT_TRUE(contains(refused.lines, kPlaintextLoginRefused));
    EXPECT_FALSE(std::filesystem::exists(m_folder.path() / "message-1.eml"));

    MailJob allowed = job(address(*server));
    allowed.allowPlaintextLogin = true;
    const SendRun sent = sendJob(allowed);
    EXPECT_EQ(sent.result, SendResult::kSent);
    const auto message = readMessage(m_folder.path() / "message-1.eml", m_report);
    ASSERT_FALSE(message.empty());
    EXPECT_EQ(message.at("attachment_matches"), "yes");
}

// Someone on the path deletes STARTTLS from the reply of a server that offers it:
// the sender must not log in over what is left.
TEST_F(LoginProtectionTest, StrippedStartTlsNeverGetsTheLogin) {
    const auto server = aiosmtpd(m_folder.path(), startTlsOptions());
    const auto wire = m_folder.path() / "wire.bin";
    writeFile(wire, "");
    PythonServer stripper("starttls_stripper.py", {std::to_string(server->port()), wire.string()},
                          m_folder.path() / "stripper.log");
    ASSERT_NE(stripper.port(), 0);
    const SendRun run = sendJob(job(address(stripper)));
    EXPECT_EQ(run.result, SendResult::kFailed);
    EXPECT_TRUE(contains(run.lines, kPlaintextLoginRefused)) << ::testing::PrintToString(run.lines);
    EXPECT_TRUE(stripper.waitExit(std::chrono::seconds(5)));
    const std::string sentInClear = readFile(wire);
    EXPECT_TRUE(sentInClear.starts_with("EHLO CrashSender\r\n")) << sentInClear;
    EXPECT_FALSE(holdsLogin(sentInClear)) << sentInClear;
    EXPECT_EQ(sentInClear.find("STARTTLS"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(m_folder.path() / "message-1.eml"));
}

// The same server, reached directly: the login goes inside TLS, with PLAIN where
// the server offers no LOGIN.
TEST_F(LoginProtectionTest, LoginInsideStartTlsWithTheOfferedMechanism) {
    const std::vector<std::string> mechanisms[] = {{}, {"--plain-only"}};
    for (const auto& only : mechanisms) {
        SCOPED_TRACE(only.empty() ? "LOGIN and PLAIN" : "PLAIN alone");
        ScratchDirectory folder;
        auto options = startTlsOptions();
        options.insert(options.end(), only.begin(), only.end());
        const auto server = aiosmtpd(folder.path(), options);
        const SendRun run = sendJob(job(address(*server)));
        EXPECT_EQ(run.result, SendResult::kSent) << ::testing::PrintToString(run.lines);
        EXPECT_TRUE(contains(run.lines, kStartingTls));
        const auto message = readMessage(folder.path() / "message-1.eml", m_report);
        ASSERT_FALSE(message.empty());
        EXPECT_EQ(message.at("text_hex"), hex("崩溃了\r\n"));
        EXPECT_EQ(message.at("attachment_matches"), "yes");
    }
}

} // namespace
} // namespace crash_mail::testing
