// The progress dialog: its states from sending to the program's end, against the
// scripted SMTP server or a send the test steers itself.
#include <algorithm>
#include <filesystem>

#include <QDir>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include "crash_sender/mail/base64.h"
#include "crash_sender/mail/status_text.h"
#include "progress_rig.h"
#include "smtp_dialogue.h"

namespace crash_sender_ui::testing {
namespace {

namespace fs = std::filesystem;
using crash_mail::SendResult;
using crash_mail::StatusMarker;
using crash_mail::testing::conformingScript;
using crash_mail::testing::scriptEndingAt;
using crash_mail::testing::Stage;
using namespace std::chrono_literals;

QString qt(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

const QString kFailedLabel = QStringLiteral("邮件发送失败!");
const QString kSendingLabel = QStringLiteral("请稍候,错误报告正在发送中...");

// The line that tells where the report that was not sent stays.
QString keptLine(const ProgressRig& rig) {
    return QStringLiteral("错误报告保存在: %1").arg(QString::fromStdString(rig.report().string()));
}

// A server that takes the envelope's sender and then neither answers nor closes.
std::string hangingScript() {
    return scriptEndingAt(Stage::MailFrom, "read\nhang");
}

TEST(ProgressDialog, HasTheSizeOfItsDialogUnitsAndGreetsFromTheTray) {
    ProgressRig rig;
    rig.startHeld();
    // Base units of 6 x 13 pixels, rounded as MulDiv rounds: 7, 94, 50, 14 units.
    EXPECT_EQ(rig.dialog().size(), QSize(399, 180));
    EXPECT_EQ(rig.cancelButton().geometry(), QRect(11, 153, 75, 23));
    EXPECT_EQ(rig.dialog().windowTitle(), QStringLiteral("发送错误报告"));
    EXPECT_EQ(rig.label().text(), kSendingLabel);
    EXPECT_EQ(rig.cancelButton().text(), QStringLiteral("取消发送"));
    EXPECT_TRUE(rig.tray->shown);
    EXPECT_EQ(rig.tray->tip, QStringLiteral("LumCrashSender"));
    EXPECT_EQ(rig.tray->balloonTitle, QStringLiteral("LumCrashSender"));
    EXPECT_EQ(rig.tray->balloonText, QStringLiteral("正在发送错误报告，请稍后...   "));
    EXPECT_EQ(rig.tray->balloonSeconds, 5);
    EXPECT_EQ(rig.timer("pollTimer").interval(), 200);
    EXPECT_TRUE(rig.timer("hideTimer").isActive());
}

// The constructor the program uses: the desktop's tray (none headless), the real
// send, and a failure that stays in front.
TEST(ProgressDialog, DefaultPortsWithoutATrayShowTheFailure) {
    crash_mail::testing::ScratchDirectory scratch;
    crash_sender::ReportInputs inputs;
    ASSERT_TRUE(crash_sender::acceptCommandLine(
        inputs, "a@b.test#c@d.test#" + (scratch.path() / "report.dmp").string() + "#0#127.0.0.1:" +
                    std::to_string(crash_mail::testing::unusedPort()) + "#user#password"));
    LumCrashMailSender dialog(inputs, crash_sender::FillMailJob(inputs, "description"));
    dialog.show();
    const auto* label = dialog.findChild<QLabel*>(QStringLiteral("statusLabel"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return label->text() == kFailedLabel; }, 15'000));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.findChild<QTimer*>(QStringLiteral("hideTimer"))->isActive());
}

TEST(ProgressDialog, FailedMailShowsTheLinesAndWaitsForTheUser) {
    ProgressRig rig;
    rig.startWithScript(
        conformingScript({{Stage::MailFrom, "read\nsend 550 5.7.1 Sender refused\\r\\n"}}), "1");
    ASSERT_TRUE(rig.waitLine(qt(crash_mail::kFailureMarker)));

    const QStringList lines = rig.lines();
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines.front(), qt(crash_mail::kMailStarting));
    EXPECT_TRUE(lines.contains(QStringLiteral("550 5.7.1 Sender refused")));
    EXPECT_TRUE(lines.contains(QStringLiteral("发送数据错误: 2。")));
    EXPECT_EQ(lines[lines.size() - 3], qt(crash_mail::kMailBroken));
    EXPECT_EQ(lines[lines.size() - 2], qt(crash_mail::kFailureMarker));
    // The report that was not sent stays, and the last line says where.
    EXPECT_EQ(lines.back(), keptLine(rig));
    EXPECT_EQ(rig.label().text(), kFailedLabel);
    EXPECT_EQ(rig.bar().value(), 100);
    EXPECT_TRUE(rig.cancelButton().isEnabled());
    EXPECT_TRUE(rig.dialog().isVisible());
    EXPECT_FALSE(rig.timer("pollTimer").isActive());
    EXPECT_FALSE(rig.ended());
    EXPECT_TRUE(fs::exists(rig.report())) << "a failed mail keeps the report until the user ends";

    // The picture of the Failed state: a full bar, drawn in a colour other than the
    // dialog's background from one end to the other.
    const QImage picture = rig.dialog().grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString folder = QStringLiteral(CRASH_UI_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(picture.save(folder + QStringLiteral("/crash_progress.png")));
    const QRect bar = rig.bar().geometry();
    const QRgb background = picture.pixel(2, 2);
    const QRgb nearStart = picture.pixel(bar.left() + bar.width() / 10, bar.center().y());
    const QRgb nearEnd = picture.pixel(bar.left() + bar.width() * 9 / 10, bar.center().y());
    EXPECT_NE(nearStart, background);
    EXPECT_EQ(nearStart, nearEnd);

    QTest::mouseClick(&rig.cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(rig.ended());
    EXPECT_FALSE(rig.dialog().isVisible());
    EXPECT_TRUE(rig.tray->hidden);
    // Regression: with the delete flag set, ending after a failure deleted the
    // report that never reached the server.
    EXPECT_TRUE(fs::exists(rig.report()));
}

struct SuccessCase {
    const char* name;
    const char* deleteFlag;
    bool reportRemoved;
};

class SuccessfulMail : public ::testing::TestWithParam<SuccessCase> {};

TEST_P(SuccessfulMail, EndsTheProgramAndCleansUpByTheDeleteFlag) {
    const auto& param = GetParam();
    ProgressRig rig;
    rig.startWithScript(conformingScript(), param.deleteFlag, "first line\nsecond line");
    ASSERT_TRUE(rig.waitEnded());
    EXPECT_FALSE(rig.dialog().isVisible());
    EXPECT_TRUE(rig.tray->hidden);
    EXPECT_EQ(fs::exists(rig.report()), !param.reportRemoved);
    EXPECT_EQ(fs::exists(rig.report().parent_path()), !param.reportRemoved);
    // The description's line breaks reach the mail as CR LF lines (in the Base64
    // text part).
    const std::string text = "first line\r\nsecond line\r\n";
    EXPECT_NE(rig.transcript().find(crash_mail::Base64Encode(text.data(), text.size())),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(ProgressDialog, SuccessfulMail,
                         ::testing::Values(SuccessCase{"delete_flag_1", "1", true},
                                           SuccessCase{"delete_flag_0", "0", false}),
                         [](const auto& test) { return std::string(test.param.name); });

// Regression: after a successful send the report was deleted three times over
// (by the success, by the end of the program and by the report dialog's close),
// so a report written at the same path in between, the next crash's, went too.
TEST(ProgressDialog, ASentReportIsDeletedOnce) {
    ProgressRig rig;
    rig.tray->onHide = [&rig] { rig.writeReport(10); };
    rig.startWithScript(conformingScript(), "1");
    ASSERT_TRUE(rig.waitEnded());
    ASSERT_TRUE(rig.tray->hidden);
    ASSERT_TRUE(fs::exists(rig.report())) << "the report written after the deletion went too";
    EXPECT_EQ(fs::file_size(rig.report()), 10u);
}

TEST(ProgressDialog, SuccessEndsTheProgramAtTheFirstPollAfterTheMarker) {
    ProgressRig rig;
    HeldSend& send = rig.startHeld();
    QTest::qWait(300);
    const auto posted = std::chrono::steady_clock::now();
    send.finish(SendResult::kSent);
    ASSERT_TRUE(rig.waitEnded(2s));
    // One poll period (200 ms), and a generous margin for a busy machine.
    EXPECT_LT(rig.endedAt() - posted, 200ms + 300ms);
}

TEST(ProgressDialog, CancelDuringSendingDisablesTheButtonUntilTheFailure) {
    ProgressRig rig;
    rig.startWithScript(hangingScript(), "1");
    ASSERT_TRUE(rig.waitLine(qt(crash_mail::kSendingEnvelope)));
    QTest::mouseClick(&rig.cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(rig.cancelButton().isEnabled());
    ASSERT_TRUE(rig.waitLine(qt(crash_mail::kFailureMarker)));
    const QStringList lines = rig.lines();
    EXPECT_LT(lines.indexOf(qt(crash_mail::kCancelMarker)),
              lines.indexOf(qt(crash_mail::kFailureMarker)));
    EXPECT_TRUE(rig.cancelButton().isEnabled());
    EXPECT_EQ(rig.label().text(), kFailedLabel);
    EXPECT_FALSE(rig.ended());

    QTest::mouseClick(&rig.cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(rig.ended());
    EXPECT_TRUE(fs::exists(rig.report())) << "a cancelled send keeps the report";
}

TEST(ProgressDialog, ClosingWhileSendingOnlyHidesAndTheTrayBringsItBack) {
    ProgressRig rig;
    rig.startWithScript(hangingScript());
    ASSERT_TRUE(rig.waitLine(qt(crash_mail::kSendingEnvelope)));
    rig.dialog().close();
    EXPECT_FALSE(rig.dialog().isVisible());
    EXPECT_FALSE(rig.timer("hideTimer").isActive());
    rig.tray->leftClick();
    EXPECT_TRUE(rig.dialog().isVisible());
    QTest::qWait(300);
    EXPECT_FALSE(rig.ended());
    EXPECT_TRUE(rig.timer("pollTimer").isActive()) << "the send goes on";
}

TEST(ProgressDialog, WithoutATrayClosingMinimisesAndNothingHides) {
    ProgressRig rig(false);
    rig.startWithScript(hangingScript());
    ASSERT_TRUE(rig.waitLine(qt(crash_mail::kSendingEnvelope)));
    QTest::qWait(2500);
    EXPECT_TRUE(rig.dialog().isVisible()) << "no tray to bring a hidden dialog back from";
    rig.dialog().close();
    EXPECT_TRUE(rig.dialog().isVisible());
    EXPECT_TRUE(rig.dialog().isMinimized());
    EXPECT_FALSE(rig.ended());
}

// Regression: the failure left the two-second hide timer running, so a failure
// within two seconds was hidden right after it came to the front.
TEST(ProgressDialog, QuickFailureStaysVisible) {
    ProgressRig rig;
    HeldSend& send = rig.startHeld();
    send.post(crash_mail::kMailBroken, 100, false);
    send.finish(SendResult::kFailed);
    ASSERT_TRUE(rig.waitLine(qt(crash_mail::kFailureMarker)));
    QTest::qWait(3000);
    EXPECT_TRUE(rig.dialog().isVisible());
    EXPECT_FALSE(rig.dialog().isMinimized());
    EXPECT_EQ(rig.label().text(), kFailedLabel);
}

TEST(ProgressDialog, CreepPeriodFollowsTheAttachmentsSize) {
    ProgressRig rig;
    rig.writeReport(512 * 1024);
    HeldSend& send = rig.startHeld();
    EXPECT_FALSE(rig.timer("creepTimer").isActive());
    send.postMarker(StatusMarker::kSendingAttachments, 40, false);
    ASSERT_TRUE(rig.waitLine(qt(crash_mail::kAttachmentsMarker)));
    EXPECT_TRUE(rig.timer("creepTimer").isActive());
    EXPECT_EQ(rig.timer("creepTimer").interval(), 30'000);
}

TEST(ProgressDialog, CreepStopsAt95AndEachPollResetsTheBar) {
    ProgressRig rig;
    // Under 1 KiB: the shortest period, so the creep runs many times per poll.
    HeldSend& send = rig.startHeld();
    int highest = 0;
    QObject::connect(&rig.bar(), &QProgressBar::valueChanged,
                     [&highest](int value) { highest = std::max(highest, value); });
    send.postMarker(StatusMarker::kSendingAttachments, 90, false);
    ASSERT_TRUE(rig.waitLine(qt(crash_mail::kAttachmentsMarker)));
    EXPECT_EQ(rig.timer("creepTimer").interval(), 10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.timer("creepTimer").isActive(); }, 2000));
    EXPECT_EQ(highest, 95);
    send.post("sent", 50, false);
    ASSERT_TRUE(rig.waitLine(QStringLiteral("sent")));
    EXPECT_EQ(rig.bar().value(), 50);
}

// Regression: markers were recognised in the text of any line, so a server whose
// reply read as the success marker made the program delete the report and end.
TEST(ProgressDialog, ServerReplyThatReadsAsTheSuccessMarkerIsAFailure) {
    ProgressRig rig;
    rig.startWithScript(conformingScript({{Stage::MailFrom, "read\nsend [status_success]\\r\\n"}}),
                        "1");
    ASSERT_TRUE(rig.waitLine(qt(crash_mail::kFailureMarker)));
    EXPECT_FALSE(rig.ended());
    EXPECT_TRUE(fs::exists(rig.report()));
    EXPECT_EQ(rig.label().text(), kFailedLabel);
}

TEST(ProgressDialog, LinesThatReadAsMarkersAreOnlyLines) {
    ProgressRig rig;
    HeldSend& send = rig.startHeld("1");
    for (const char* forged :
         {"[status_success]", "[STATUS_SUCCESS]", "[Status_Failed]", "[status_sendattr]"}) {
        send.post(forged, 0, true);
    }
    ASSERT_TRUE(rig.waitLine(QStringLiteral("[status_sendattr]")));
    QTest::qWait(500);
    EXPECT_FALSE(rig.ended());
    EXPECT_TRUE(fs::exists(rig.report()));
    EXPECT_EQ(rig.label().text(), kSendingLabel);
    EXPECT_FALSE(rig.timer("creepTimer").isActive());
    EXPECT_TRUE(rig.timer("pollTimer").isActive());
}

TEST(ProgressDialog, EscapeIsTheCancelCommand) {
    ProgressRig rig;
    HeldSend& send = rig.startHeld();
    QTest::keyClick(&rig.dialog(), Qt::Key_Escape);
    EXPECT_TRUE(send.cancelRequested());
    EXPECT_FALSE(rig.cancelButton().isEnabled());
    EXPECT_TRUE(rig.dialog().isVisible()) << "a plain reject would have hidden it";
    ASSERT_TRUE(rig.waitLine(qt(crash_mail::kCancelMarker)));

    send.finish(SendResult::kFailed);
    ASSERT_TRUE(rig.waitLine(qt(crash_mail::kFailureMarker)));
    QTest::keyClick(&rig.dialog(), Qt::Key_Escape);
    EXPECT_TRUE(rig.ended());
}

TEST(ProgressDialog, ClosingAfterTheFailureEndsTheProgramAndKeepsTheReport) {
    ProgressRig rig;
    HeldSend& send = rig.startHeld("1");
    send.finish(SendResult::kFailed);
    ASSERT_TRUE(rig.waitLine(qt(crash_mail::kFailureMarker)));
    EXPECT_EQ(rig.lines().back(), keptLine(rig));
    rig.dialog().close();
    EXPECT_TRUE(rig.ended());
    EXPECT_TRUE(fs::exists(rig.report()));
}

} // namespace
} // namespace crash_sender_ui::testing
