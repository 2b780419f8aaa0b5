// The mail as a real SMTP server (aiosmtpd, a login required) receives it and as a
// mail reader (Python's email package) reads it.
#include <ctime>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "crash_sender/mail/smtp_send_mail.h"
#include "message_reader.h"
#include "smtp_dialogue.h"

namespace crash_mail::testing {
namespace {

// Every test in the suite shares one aiosmtpd server and one storage folder. sendAndRead expects
// the server to number its stored files from 1 in arrival order, so s_messages must count each
// message sent to the shared server.
class RealServerTest : public ::testing::Test {
protected:
    // The server starts once for the whole suite, so the numbering of stored messages carries on
    // from one test to the next.
    static void SetUpTestSuite() {
        s_folder = std::make_unique<ScratchDirectory>();
        s_server = std::make_unique<PythonServer>(
            "aiosmtpd_server.py", std::vector<std::string>{s_folder->path().string()},
            s_folder->path() / "server.log");
    }

    static void TearDownTestSuite() {
        // The server is destroyed before the folder it stores into.
        s_server.reset();
        s_folder.reset();
    }

    // Port 0 means the server never came up. Asserting here stops each test before it sends
    // anything.
    void SetUp() override { ASSERT_NE(s_server->port(), 0) << "aiosmtpd did not start"; }

    MailJob job(const std::filesystem::path& attachment) const {
        MailJob job;
        // The subject is the attachment's file name, so tests can check it against the name the
        // reader decodes.
        job.subject = attachment.filename().string();
        job.from = "crash@example.com";
        job.to = "dev@example.com";
        job.server = "127.0.0.1";
        job.port = s_server->port();
        job.user = "user";
        job.password = "pass";
        // This server speaks no TLS; the login in clear is allowed explicitly.
        job.allowPlaintextLogin = true;
        job.attachments = {attachment.string()};
        job.replyTimeout = std::chrono::seconds(10);
        return job;
    }

    // Sends `mailJob` and reads the message the server stored for it.
    std::map<std::string, std::string> sendAndRead(const MailJob& mailJob) {
        const SendRun run = sendJob(mailJob);
        EXPECT_EQ(run.result, SendResult::kSent);
        if (run.result != SendResult::kSent) {
            return {};
        }
        // The counter advances only after a kSent result, so N keeps matching envelope-N.txt and
        // message-N.eml for the accepted messages.
        ++s_messages;
        m_envelope =
            readFile(s_folder->path() / ("envelope-" + std::to_string(s_messages) + ".txt"));
        // The job carries a single attachment, so begin() is the file the script compares the
        // received attachment against.
        return readMessage(s_folder->path() / ("message-" + std::to_string(s_messages) + ".eml"),
                           *mailJob.attachments.begin());
    }

    std::filesystem::path smallReport() const {
        // The file lives in the per-test m_folder, so every call writes a fresh copy.
        const auto path = m_folder.path() / "report.txt";
        writeFile(path, "crash at 0x0040ef12\n");
        return path;
    }

    static std::unique_ptr<ScratchDirectory> s_folder;
    static std::unique_ptr<PythonServer> s_server;
    static int s_messages;
    ScratchDirectory m_folder;
    std::string m_envelope;
};

std::unique_ptr<ScratchDirectory> RealServerTest::s_folder;
std::unique_ptr<PythonServer> RealServerTest::s_server;
int RealServerTest::s_messages = 0;

TEST_F(RealServerTest, ChineseTextAndBinaryReportArriveIntact) {
    const auto report = m_folder.path() / "lobby-crash-0731.dmp";
    // The report is 3 << 20 = 3,145,728 bytes of binary data.
    writeFile(report, binaryBytes(3 << 20, 11));
    MailJob mailJob = job(report);
    // The body mixes bare \n with \r\n. The expected text shows that every line end arrives as
    // \r\n, that \r\n is not doubled, and that a final \r\n is added.
    mailJob.body = "进入房间后程序崩溃。\n重现步骤：\r\n1. 打开大厅\n2. 点击开始";
    const auto message = sendAndRead(mailJob);
    EXPECT_EQ(message.at("subject"), "lobby-crash-0731.dmp");
    EXPECT_EQ(message.at("from"), "crash@example.com");
    EXPECT_EQ(message.at("to"), "dev@example.com");
    EXPECT_EQ(message.at("multipart"), "multipart/mixed");
    EXPECT_EQ(message.at("text_charset"), "utf-8");
    EXPECT_EQ(message.at("text_hex"),
              hex("进入房间后程序崩溃。\r\n重现步骤：\r\n1. 打开大厅\r\n2. 点击开始\r\n"));
    EXPECT_EQ(message.at("filename"), "lobby-crash-0731.dmp");
    EXPECT_EQ(message.at("attachment_matches"), "yes");
    EXPECT_EQ(message.at("defects"), "0");
    // The envelope file holds the MAIL FROM address and then the RCPT TO address, one per line.
    EXPECT_EQ(m_envelope, "crash@example.com\ndev@example.com\n");
}

TEST_F(RealServerTest, DotLinesArriveAsTyped) {
    // Each pair is a body and the bytes the reader gets back. A line that is just a dot arrives as
    // "*", while longer lines that start with a dot keep it. So "..\n.\n.x." arrives as
    // "..\r\n*\r\n.x.\r\n", and an empty body still gets one line end.
    const std::pair<const char*, const char*> cases[] = {
        {".", "*\r\n"},
        {".hidden", ".hidden\r\n"},
        {"..\n.\n.x.", "..\r\n*\r\n.x.\r\n"},
        {"", "\r\n"},
    };
    for (const auto& [description, received] : cases) {
        SCOPED_TRACE(description);
        MailJob mailJob = job(smallReport());
        mailJob.body = description;
        const auto message = sendAndRead(mailJob);
        EXPECT_EQ(message.at("text_hex"), hex(received));
        EXPECT_EQ(message.at("attachment_matches"), "yes");
    }
}

// aiosmtpd refuses lines over 1000 octets, as RFC 5321 allows.
TEST_F(RealServerTest, DescriptionWithAVeryLongLineArrivesIntact) {
    std::string longLine;
    // "崩溃" is 6 bytes in UTF-8, so 400 copies make one 2400-byte line. That is over the server's
    // 1000-octet limit, so the line cannot pass as one raw line and must still read back whole.
    for (int i = 0; i < 400; ++i) {
        longLine += "崩溃";
    }
    MailJob mailJob = job(smallReport());
    mailJob.body = longLine + "\nend";
    const auto message = sendAndRead(mailJob);
    EXPECT_EQ(message.at("text_hex"), hex(longLine + "\r\nend\r\n"));
}

TEST_F(RealServerTest, DateMessageIdAndEncodedNamesReachOlderReaders) {
    const auto report = m_folder.path() / "崩溃报告 0107.dmp";
    // A 70,000-byte binary attachment whose name holds Chinese and a space.
    writeFile(report, binaryBytes(70'000, 5));
    MailJob mailJob = job(report);
    mailJob.subject =
        "大厅进入房间后程序崩溃，请尽快查看附件中的崩溃报告 — " + report.filename().string();
    // sentAt is taken before the send. The Date header must lie within 300 seconds of it.
    const auto sentAt = std::time(nullptr);
    const auto message = sendAndRead(mailJob);
    ASSERT_FALSE(message.empty());
    EXPECT_EQ(message.at("subject"), mailJob.subject);
    EXPECT_EQ(message.at("compat32_subject"), mailJob.subject);
    EXPECT_EQ(message.at("filename"), "崩溃报告 0107.dmp");
    EXPECT_EQ(message.at("compat32_filename"), "崩溃报告 0107.dmp");
    EXPECT_EQ(message.at("attachment_matches"), "yes");
    EXPECT_EQ(message.at("defects"), "0");
    EXPECT_LE(std::abs(std::stoll(message.at("date_epoch")) - sentAt), 300);
    const std::string firstId = message.at("message_id");
    // The ID must be inside angle brackets and end in @example.com, with no space, '@' or bracket
    // in its left part.
    EXPECT_TRUE(std::regex_match(firstId, std::regex("<[^<>@ ]+@example\\.com>"))) << firstId;
    // Sending the same job again must give a new ID. That second send also advances s_messages.
    EXPECT_NE(sendAndRead(mailJob).at("message_id"), firstId);
}

// The fault: a description holding the boundary's lines ended the text part there,
// hid the rest and added an attachment of the writer's choosing.
TEST_F(RealServerTest, DescriptionCannotForgeParts) {
    // The body carries boundary lines and a whole base64 part after them. All of it must stay
    // inside the text part.
    const std::string boundary = "--KkK170891tpbkKk__FV_KKKkkkjjwq";
    const std::string forged = "see below\n" + boundary +
                               "\nContent-Type: application/octet-stream\n"
                               "Content-Transfer-Encoding: base64\n"
                               "Content-Disposition: attachment; filename=\"evil.exe\"\n\n"
                               "TVqQAAMAAAAEAAAA\n" +
                               boundary + "--\n";
    MailJob mailJob = job(smallReport());
    mailJob.body = forged;
    const auto message = sendAndRead(mailJob);
    ASSERT_FALSE(message.empty());
    // Only the real text part and the one real attachment exist, so the forged part was not split
    // out.
    EXPECT_EQ(message.at("part_types"), "text/plain,application/octet-stream");
    EXPECT_EQ(message.at("attachments"), "1");
    EXPECT_EQ(message.at("compat32_filename"), "report.txt");
    EXPECT_EQ(message.at("attachment_matches"), "yes");
    std::string typed = forged;
    // Each \n becomes \r\n. at += 2 steps past the inserted \r and its \n, so the same \n is not
    // found again. For "a\nb" the insert is at 1, giving "a\r\nb", and the next search starts at
    // 3.
    for (std::size_t at = 0; (at = typed.find('\n', at)) != std::string::npos; at += 2) {
        typed.insert(at, "\r");
    }
    // The body already ends in a line end, yet the reader still gets one more \r\n after it.
    EXPECT_EQ(message.at("text_hex"), hex(typed + "\r\n"));
}

// The fault: a quote in the file name ended the quoted value, and the rest of the
// name became a second filename parameter.
TEST_F(RealServerTest, QuotesInTheFileNameStayInTheName) {
    // The names cover a quote followed by a second filename parameter, embedded quotes, and the
    // characters %, ;, *= and '.
    const std::string names[] = {"report.txt\"; filename=\"evil.exe", "say \"hi\".log",
                                 "100%; x*=y'.log"};
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        const auto report = m_folder.path() / name;
        writeFile(report, "crash at 0x0040ef12\n");
        const auto message = sendAndRead(job(report));
        ASSERT_FALSE(message.empty());
        EXPECT_EQ(message.at("compat32_filename"), name);
        EXPECT_EQ(message.at("filename"), name);
        // A single filename parameter shows that the quote did not end the value early.
        EXPECT_EQ(message.at("filename_parameters"), "1");
        EXPECT_EQ(message.at("attachments"), "1");
        EXPECT_EQ(message.at("attachment_matches"), "yes");
    }
}

// A server of its own for one test, storing into `folder`, with `options` of
// aiosmtpd_server.py.
std::unique_ptr<PythonServer> ownServer(const std::filesystem::path& folder,
                                        std::vector<std::string> options) {
    // The folder goes first, ahead of the options, as it is the sole argument when the shared
    // server starts.
    options.insert(options.begin(), folder.string());
    auto server =
        std::make_unique<PythonServer>("aiosmtpd_server.py", options, folder / "server.log");
    // This is EXPECT rather than ASSERT because the helper returns a value. A test that gets a
    // dead server goes on and fails at its send.
    EXPECT_NE(server->port(), 0) << "aiosmtpd did not start";
    return server;
}

// The fault: the text part went out as undeclared 8-bit bytes, and a server that
// refuses those (a strict relay) refused every Chinese description.
TEST_F(RealServerTest, StrictServerTakesAChineseDescriptionThatReadsAsTyped) {
    ScratchDirectory folder;
    // This server is started with aiosmtpd_server.py's --strict-8bit option. The description must
    // get through it and still read as typed.
    const auto strict = ownServer(folder.path(), {"--strict-8bit"});
    const auto report = smallReport();
    MailJob mailJob = job(report);
    mailJob.port = strict->port();
    mailJob.body = "进入房间后程序崩溃。\n重现步骤：点击“开始”\n.\n€ 👾";
    const SendRun run = sendJob(mailJob);
    EXPECT_EQ(run.result, SendResult::kSent) << ::testing::PrintToString(run.lines);
    // The test's own server stores into its own folder, so its first message is message-1.eml
    // whatever s_messages holds.
    const auto message = readMessage(folder.path() / "message-1.eml", report);
    ASSERT_FALSE(message.empty());
    EXPECT_EQ(message.at("text_charset"), "utf-8");
    EXPECT_EQ(message.at("text_hex"),
              hex("进入房间后程序崩溃。\r\n重现步骤：点击“开始”\r\n*\r\n€ 👾\r\n"));
    EXPECT_EQ(message.at("attachment_matches"), "yes");
    EXPECT_EQ(message.at("defects"), "0");
}

// A message over the server's announced limit is not uploaded at all.
TEST_F(RealServerTest, MessageOverTheServersSizeLimitIsRefusedBeforeUploading) {
    ScratchDirectory folder;
    // Base64 alone turns the 3000-byte report into 3000 / 3 × 4 = 4000 characters. With headers
    // and line ends added, the message is over the 4000-byte limit.
    const auto limited = ownServer(folder.path(), {"--size-limit", "4000"});
    const auto report = m_folder.path() / "report.dmp";
    writeFile(report, binaryBytes(3000, 4));
    MailJob mailJob = job(report);
    mailJob.port = limited->port();
    const SendRun run = sendJob(mailJob);
    EXPECT_EQ(run.result, SendResult::kFailed);
    ASSERT_GE(run.lines.size(), 3U);
    // The refusal comes third from the end, followed by the run's two closing lines.
    const std::string& refusal = run.lines[run.lines.size() - 3];
    EXPECT_TRUE(refusal.starts_with("邮件大小 ")) << refusal;
    EXPECT_TRUE(refusal.ends_with(" 字节，超过服务器允许的 4000 字节，邮件未发送。")) << refusal;
    // No stored message shows that nothing was uploaded.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "message-1.eml"));
}

TEST_F(RealServerTest, WrongPasswordIsRefusedWithTheServersReply) {
    MailJob mailJob = job(smallReport());
    mailJob.password = "wrong";
    const SendRun run = sendJob(mailJob);
    ASSERT_GE(run.lines.size(), 3U);
    // The server's reply to the wrong password is shown word for word, in the same place a refusal
    // takes.
    EXPECT_EQ(run.lines[run.lines.size() - 3], "535 5.7.8 Authentication credentials invalid");
    EXPECT_EQ(run.result, SendResult::kFailed);
}

} // namespace
} // namespace crash_mail::testing
