// Mail over TLS: STARTTLS and TLS from the first byte to a real server (aiosmtpd),
// certificates that must be refused, and servers that break the handshake.
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <regex>
#include <string>

#include <openssl/x509_vfy.h>

#include <gtest/gtest.h>

#include "crash_sender/mail/smtp_send_mail.h"
#include "crash_sender/mail/status_text.h"
#include "message_reader.h"
#include "smtp_dialogue.h"
#include "test_certificates.h"

namespace crash_mail::testing {
namespace {

bool contains(const std::vector<std::string>& lines, std::string_view line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class TlsSendTest : public ::testing::Test {
protected:
    // The certificates are made once; the test CA is the only one trusted.
    static void SetUpTestSuite() {
        s_authority = std::make_unique<TrustedTestAuthority>();
        s_trusted = s_authority->issue("trusted", "IP:127.0.0.1");
        s_otherName = s_authority->issue("other-name", "DNS:other.example,IP:127.0.0.2");
        s_untrusted = selfSigned(s_authority->folder(), "untrusted");
    }

    static void TearDownTestSuite() { s_authority.reset(); }

    // aiosmtpd with `mode` ("starttls" or "implicit") and the server key pair `pair`.
    std::unique_ptr<PythonServer> startServer(const std::string& mode, const KeyPair& pair) {
        auto server = std::make_unique<PythonServer>(
            "aiosmtpd_server.py",
            std::vector<std::string>{m_folder.path().string(), "--tls", mode,
                                     pair.certificate.string(), pair.key.string()},
            m_folder.path() / "server.log");
        EXPECT_NE(server->port(), 0) << "aiosmtpd did not start";
        return server;
    }

    // A job for `server` ("host" or "host:PORT").
    MailJob job(const std::string& server) {
        MailJob job;
        job.subject = "大厅崩溃报告 over TLS";
        job.from = "crash@example.com";
        job.to = "dev@example.com";
        job.body = "崩溃了";
        job.server = server;
        job.user = "user";
        job.password = "pass";
        m_report = m_folder.path() / "大厅 崩溃.dmp";
        writeFile(m_report, binaryBytes(300'000, 5));
        job.attachments = {m_report.string()};
        job.replyTimeout = std::chrono::seconds(10);
        return job;
    }

    // The rest of a script after STARTTLS: the server agrees and goes on inside TLS
    // with the trusted certificate, then plays `rest`.
    static std::string insideTls(const std::string& rest) {
        return "send 220 go ahead\\r\\n\ntls " + s_trusted.certificate.string() + " " +
               s_trusted.key.string() + "\n" + rest;
    }

    static std::string address(const PythonServer& server) {
        return "127.0.0.1:" + std::to_string(server.port());
    }

    void expectDelivered(const SendRun& run) {
        EXPECT_EQ(run.result, SendResult::kSent);
        EXPECT_TRUE(contains(run.lines, kStartingTls));
        const auto message = readMessage(m_folder.path() / "message-1.eml", m_report);
        ASSERT_FALSE(message.empty());
        // What a mail reader needs, read back as older readers (compat32) read it.
        EXPECT_EQ(message.at("subject"), "大厅崩溃报告 over TLS");
        EXPECT_EQ(message.at("compat32_subject"), "大厅崩溃报告 over TLS");
        EXPECT_EQ(message.at("text_hex"), hex("崩溃了\r\n"));
        EXPECT_EQ(message.at("filename"), "大厅 崩溃.dmp");
        EXPECT_EQ(message.at("compat32_filename"), "大厅 崩溃.dmp");
        EXPECT_EQ(message.at("attachment_matches"), "yes");
        EXPECT_EQ(message.at("defects"), "0");
        EXPECT_LE(std::abs(std::stoll(message.at("date_epoch")) - std::time(nullptr)), 300);
        EXPECT_TRUE(std::regex_match(message.at("message_id"), std::regex("<[^<>@ ]+@[^<>@ ]+>")))
            << message.at("message_id");
    }

    static std::unique_ptr<TrustedTestAuthority> s_authority;
    static KeyPair s_trusted;
    static KeyPair s_otherName;
    static KeyPair s_untrusted;
    ScratchDirectory m_folder;
    std::filesystem::path m_report;
};

std::unique_ptr<TrustedTestAuthority> TlsSendTest::s_authority;
KeyPair TlsSendTest::s_trusted;
KeyPair TlsSendTest::s_otherName;
KeyPair TlsSendTest::s_untrusted;

TEST_F(TlsSendTest, StartTlsMailArrivesIntact) {
    const auto server = startServer("starttls", s_trusted);
    expectDelivered(sendJob(job(address(*server))));
}

TEST_F(TlsSendTest, ImplicitTlsMailArrivesIntact) {
    const auto server = startServer("implicit", s_trusted);
    MailJob mailJob = job(address(*server));
    mailJob.implicitTlsPort = server->port();
    expectDelivered(sendJob(mailJob));
}

// Nothing of the message, not even the credentials, may reach a server whose
// certificate fails the check.
TEST_F(TlsSendTest, RefusedCertificateFailsTheSendWithTheReason) {
    struct Case {
        const char* mode;
        const KeyPair* pair;
        int error;
    };
    const Case cases[] = {
        {"starttls", &s_otherName, X509_V_ERR_IP_ADDRESS_MISMATCH},
        {"starttls", &s_untrusted, X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT},
        {"implicit", &s_otherName, X509_V_ERR_IP_ADDRESS_MISMATCH},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.pair->certificate.filename().string());
        const auto server = startServer(c.mode, *c.pair);
        MailJob mailJob = job(address(*server));
        mailJob.implicitTlsPort = c.mode == std::string("implicit") ? server->port() : 0;
        const SendRun run = sendJob(mailJob);
        EXPECT_EQ(run.result, SendResult::kFailed);
        EXPECT_TRUE(contains(run.lines, tlsFailedLine(X509_verify_cert_error_string(c.error))))
            << ::testing::PrintToString(run.lines);
        EXPECT_FALSE(contains(run.lines, kAuthenticating));
        EXPECT_FALSE(std::filesystem::exists(m_folder.path() / "message-1.eml"));
    }
}

// The server's EHLO reply up to STARTTLS, scripted.
std::string offeringStartTls(const std::string& rest) {
    return conformingExchange(Stage::Greeting) +
           "\nread\nsend 250-test.example\\r\\n250-STARTTLS\\r\\n250 AUTH LOGIN\\r\\n\nread\n" +
           rest;
}

// However the server lists STARTTLS, the client takes it, and only EHLO and
// STARTTLS ever travel in plain text.
TEST_F(TlsSendTest, StartTlsIsTakenWhereverTheServerListsIt) {
    const char* const replies[] = {
        "250-test.example\\r\\n250-STARTTLS\\r\\n250 AUTH LOGIN\\r\\n",
        "250-test.example\\r\\n250-AUTH LOGIN\\r\\n250 starttls\\r\\n",
    };
    for (const char* reply : replies) {
        SCOPED_TRACE(reply);
        ScratchDirectory folder;
        const std::string script = conformingExchange(Stage::Greeting) + "\nread\nsend " + reply +
                                   "\nread\n" +
                                   insideTls(conformingScript({{Stage::Greeting, ""}}));
        const SendRun run = sendThroughScript(folder.path(), script, job("127.0.0.1"));
        EXPECT_EQ(run.result, SendResult::kSent) << ::testing::PrintToString(run.lines);
        // The scripted server writes what it decrypted after the handshake.
        EXPECT_TRUE(run.transcript.starts_with(
            "EHLO CrashSender\r\nSTARTTLS\r\nEHLO CrashSender\r\nAUTH LOGIN\r\n"));
    }
}

// A server that offers STARTTLS and then cannot start it gets nothing more in plain
// text: no second EHLO, no credentials, no envelope.
TEST_F(TlsSendTest, FailedStartTlsNeverFallsBackToPlainText) {
    struct Case {
        const char* name;
        const char* rest;
        std::string linePrefix; // of the line that says why
    };
    const Case cases[] = {
        {"refused", "send 454 4.7.0 TLS not available\\r\\n", "454 4.7.0 TLS not available"},
        {"garbage", "send 220 go ahead\\r\\n\nsend this is not TLS at all\\r\\n\\r\\n",
         tlsFailedLine("")},
        {"closed", "send 220 go ahead\\r\\n\nclose", tlsFailedLine("")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDirectory folder;
        const SendRun run =
            sendThroughScript(folder.path(), offeringStartTls(c.rest), job("127.0.0.1"));
        EXPECT_EQ(run.result, SendResult::kFailed);
        EXPECT_TRUE(run.transcript.starts_with("EHLO CrashSender\r\nSTARTTLS\r\n"));
        EXPECT_EQ(run.transcript.find("EHLO", 1), std::string::npos);
        EXPECT_EQ(run.transcript.find("AUTH"), std::string::npos);
        EXPECT_EQ(run.transcript.find("MAIL FROM"), std::string::npos);
        EXPECT_TRUE(std::any_of(run.lines.begin(), run.lines.end(), [&](const auto& line) {
            return line.starts_with(c.linePrefix);
        })) << ::testing::PrintToString(run.lines);
    }
}

// A server that stops answering during the handshake or inside TLS: cancel wakes
// the worker within a poll slice.
TEST_F(TlsSendTest, CancelWhileTheServerIsSilentEndsWithinASecond) {
    struct Case {
        const char* name;
        std::string rest;
        const char* received; // by the server when the test cancels
    };
    const Case cases[] = {
        {"handshake", "send 220 go ahead\\r\\n\nhang", "STARTTLS\r\n"},
        {"inside TLS", insideTls("read\nhang"), "STARTTLS\r\nEHLO CrashSender\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDirectory folder;
        MailJob mailJob = job("127.0.0.1");
        mailJob.replyTimeout = std::chrono::seconds(60);
        const CancelPoint cancel{c.received, std::string(kStartingTls),
                                 std::chrono::milliseconds(300)};
        const SendRun run =
            sendThroughScript(folder.path(), offeringStartTls(c.rest), mailJob, &cancel);
        EXPECT_EQ(run.result, SendResult::kFailed);
        EXPECT_LT(run.cancelToEnd, std::chrono::seconds(3));
        ASSERT_FALSE(run.lines.empty());
        EXPECT_EQ(run.lines.back(), kMailBroken);
    }
}

TEST_F(TlsSendTest, SilentServerInsideTlsTimesOut) {
    ScratchDirectory folder;
    MailJob mailJob = job("127.0.0.1");
    mailJob.replyTimeout = std::chrono::seconds(1);
    const auto started = std::chrono::steady_clock::now();
    const SendRun run =
        sendThroughScript(folder.path(), offeringStartTls(insideTls("read\nhang")), mailJob);
    EXPECT_EQ(run.result, SendResult::kFailed);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    EXPECT_TRUE(run.transcript.ends_with("STARTTLS\r\nEHLO CrashSender\r\n"));
}

} // namespace
} // namespace crash_mail::testing
