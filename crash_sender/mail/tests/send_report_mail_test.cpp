/*
 * Checks the frame sendJob puts around a run. A failed run must start with the opening line and
 * end with the general error line. A run through a scripted server that asks for a login must end
 * with the three success lines and progress at 100.
 */
#include "crash_sender/mail/send_report_mail.h"

#include <gtest/gtest.h>

#include "smtp_dialogue.h"

namespace crash_mail::testing {
namespace {

TEST(SendReportMail, FramesTheDialogue) {
    ScratchDirectory folder;
    MailJob job;
    job.server = "127.0.0.1";
    // unusedPort's number is used as the port. The run must then fail and still carry both framing
    // lines.
    job.port = unusedPort();
    const SendRun run = sendJob(job);
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines.front(), "开始发送邮件");
    EXPECT_EQ(run.lines.back(), "出现了严重的错误。");
    EXPECT_EQ(run.result, SendResult::kFailed);
}

TEST(SendReportMail, SuccessEndsWithTheSuccessLine) {
    ScratchDirectory folder;
    writeFile(folder.path() / "r.dmp", "x");
    MailJob job;
    job.server = "127.0.0.1";
    job.from = "a@b";
    job.to = "c@d";
    job.attachments = {(folder.path() / "r.dmp").string()};
    const SendRun run = sendThroughScript(
        folder.path(),
        conformingScript({{Stage::Auth, ""}, {Stage::User, ""}, {Stage::Password, ""}}), job);
    ASSERT_GE(run.lines.size(), 3U);
    EXPECT_EQ(run.lines[run.lines.size() - 3], "邮件发送完成。");
    EXPECT_EQ(run.lines[run.lines.size() - 2], "发送数据错误: 0。");
    EXPECT_EQ(run.lines.back(), "发送成功。");
    EXPECT_EQ(run.result, SendResult::kSent);
    EXPECT_EQ(run.progress, 100);
}

} // namespace
} // namespace crash_mail::testing
