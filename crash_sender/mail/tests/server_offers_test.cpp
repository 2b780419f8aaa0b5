// What the dialogue makes of the server's EHLO reply: the login's mechanism and the
// message's size against the server's limit.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "crash_sender/mail/smtp_send_mail.h"
#include "crash_sender/mail/status_text.h"
#include "send_mail_fixture.h"

namespace crash_mail::testing {
namespace {

struct MechanismCase {
    const char* name;
    const char* offered; // the last line of the EHLO reply
    bool plain;          // PLAIN is used, not LOGIN
};

// LOGIN first, as servers have always been asked; PLAIN where LOGIN is not offered.
TEST_F(SmtpSendMailTest, LoginTakesPlainWhereLoginIsNotOffered) {
    const MechanismCase cases[] = {
        {"LOGIN and PLAIN", "250 AUTH LOGIN PLAIN", false},
        {"PLAIN listed first", "250 AUTH PLAIN LOGIN", false},
        {"PLAIN alone", "250 AUTH PLAIN", true},
        {"old form, lower case", "250 auth=plain", true},
        {"PLAIN among others", "250 AUTH CRAM-MD5 PLAIN XOAUTH2", true},
        {"only mechanisms we do not speak", "250 AUTH CRAM-MD5", false},
        {"no AUTH offered", "250 HELP", false},
    };
    const std::string plainExchange = "read\nsend 235 2.7.0 Authentication successful\\r\\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string ehlo =
            std::string("read\nsend 250-test.example\\r\\n") + c.offered + "\\r\\n";
        const std::map<Stage, std::string> plain = {{Stage::Ehlo, ehlo},
                                                    {Stage::Auth, plainExchange},
                                                    {Stage::User, ""},
                                                    {Stage::Password, ""}};
        const SendRun run = send(
            c.plain ? conformingScript(plain) : conformingScript({{Stage::Ehlo, ehlo}}), job());
        EXPECT_EQ(run.result, SendResult::kSent);
        EXPECT_EQ(run.lines, successLines(portOf(run)));
        const std::string login =
            c.plain ? "AUTH PLAIN AHVzZXIAcGFzcw==\r\n" : "AUTH LOGIN\r\ndXNlcg==\r\ncGFzcw==\r\n";
        EXPECT_TRUE(run.transcript.starts_with("EHLO CrashSender\r\n" + login + "MAIL FROM:"))
            << run.transcript.substr(0, 120);
    }
}

TEST_F(SmtpSendMailTest, RefusedPlainLoginShowsTheReply) {
    const SendRun run = send(
        conformingScript({{Stage::Ehlo, "read\nsend 250-test.example\\r\\n250 AUTH PLAIN\\r\\n"},
                          {Stage::Auth, "read\nsend 535 5.7.8 bad credentials\\r\\n"},
                          {Stage::User, ""},
                          {Stage::Password, ""}}),
        job());
    EXPECT_EQ(run.lines,
              linesOfFailure(portOf(run), 5, {"535 5.7.8 bad credentials", kEnd2, kBroken}));
    EXPECT_EQ(run.result, SendResult::kFailed);
}

// The message the server received after DATA, up to and including the line end that
// begins the end of data: what SIZE declares.
std::string messageOf(const std::string& transcript) {
    const auto start = transcript.find("DATA\r\n") + 6;
    return transcript.substr(start, transcript.find("\r\n.\r\n", start) + 2 - start);
}

// The size declared with MAIL FROM, or nothing when it declares none.
std::optional<std::uint64_t> declaredSize(const std::string& transcript) {
    const auto from = transcript.find("MAIL FROM:");
    const auto end = transcript.find("\r\n", from);
    const auto size = transcript.find(" SIZE=", from);
    if (from == std::string::npos || size == std::string::npos || size > end) {
        return std::nullopt;
    }
    return std::stoull(transcript.substr(size + 6, end - size - 6));
}

struct SizeCase {
    const char* name;
    const char* offered; // the EHLO reply's SIZE line, or none
    bool declared;
};

TEST_F(SmtpSendMailTest, MailFromDeclaresTheExactSizeWhenTheServerAnnouncesSize) {
    // A second attachment of 57 bytes: one whole Base64 line.
    const auto second = m_folder.path() / "notes.txt";
    writeFile(second, std::string(57, 'n'));
    const SizeCase cases[] = {
        {"SIZE with a limit", "250-SIZE 10240000", true},
        {"SIZE without a limit", "250-SIZE", true},
        {"SIZE 0: no fixed limit", "250-size 0", true},
        {"no SIZE", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MailJob mailJob = job();
        mailJob.body = "进入房间后崩溃\n.\n第二行";
        mailJob.attachments.insert(second.string());
        std::string ehlo = "read\nsend 250-test.example\\r\\n";
        if (c.offered != nullptr) {
            ehlo += std::string(c.offered) + "\\r\\n";
        }
        ehlo += "250 AUTH LOGIN\\r\\n";
        const SendRun run = send(conformingScript({{Stage::Ehlo, ehlo}}), mailJob);
        ASSERT_EQ(run.result, SendResult::kSent);
        const auto size = declaredSize(run.transcript);
        EXPECT_EQ(size.has_value(), c.declared);
        if (size) {
            EXPECT_EQ(*size, messageOf(run.transcript).size());
        }
    }
}

// The limit is compared with the exact size: one octet less refuses the message
// before anything of it or of the login goes out, and says both sizes.
TEST_F(SmtpSendMailTest, MessageOverTheAnnouncedLimitIsRefusedBeforeTheLogin) {
    const auto withLimit = [](std::uint64_t limit) {
        return conformingScript(
            {{Stage::Ehlo, "read\nsend 250-test.example\\r\\n250-SIZE " + std::to_string(limit) +
                               "\\r\\n250 AUTH LOGIN\\r\\n"}});
    };
    const SendRun measured = send(withLimit(10'000'000), job());
    ASSERT_EQ(measured.result, SendResult::kSent);
    const std::uint64_t size = messageOf(measured.transcript).size();

    const SendRun exact = send(withLimit(size), job());
    EXPECT_EQ(exact.result, SendResult::kSent);
    EXPECT_EQ(declaredSize(exact.transcript), size);

    const SendRun over = send(withLimit(size - 1), job());
    EXPECT_EQ(over.result, SendResult::kFailed);
    EXPECT_EQ(over.lines, linesOfFailure(portOf(over), 4,
                                         {messageTooLargeLine(size, size - 1), kEnd2, kBroken}));
    EXPECT_EQ(messageTooLargeLine(size, size - 1),
              "邮件大小 " + std::to_string(size) + " 字节，超过服务器允许的 " +
                  std::to_string(size - 1) + " 字节，邮件未发送。");
    EXPECT_EQ(over.transcript, "EHLO CrashSender\r\n");
}

} // namespace
} // namespace crash_mail::testing
