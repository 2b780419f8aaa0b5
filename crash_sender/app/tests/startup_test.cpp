#include "crash_sender/app/crash_sender_app.h"

#include <filesystem>
#include <sstream>
#include <string>

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "crash_sender/ui/progress_dialog.h"
#include "crash_sender/ui/report_dialog.h"
#include "platform/testing/test_files.h"
#include "platform/testing/wait_until.h"

namespace crash_sender_app {
namespace {

// The application object with a quit that counts and an error stream to read.
struct StartUp {
    int quits = 0;
    std::ostringstream errors;
    CLumCrashSenderApp app{[this] { ++quits; }, errors};
};

int visibleWindows() {
    int visible = 0;
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
        visible += widget->isVisible() ? 1 : 0;
    }
    return visible;
}

struct BadTail {
    const char* name;
    const char* tail;
    std::size_t fields;
};

TEST(CrashSenderStartUpTest, BadCommandLineEndsAtOnceWithoutAWindow) {
    const BadTail tails[] = {
        {"empty", "", 0},
        {"six fields", "a#b#c#d#e#f", 6},
        {"empty sixth field", "a#b#c#d#e##g", 6},
        {"eight fields", "a#b#c#d#e#f#g#h", 8},
        {"leading separator", "#a#b#c#d#e#f#g", 1},
    };
    for (const BadTail& bad : tails) {
        SCOPED_TRACE(bad.name);
        StartUp startUp;
        EXPECT_FALSE(startUp.app.InitInstance(bad.tail));
        EXPECT_EQ(startUp.app.reportDialog(), nullptr);
        EXPECT_EQ(visibleWindows(), 0);
        EXPECT_EQ(startUp.errors.str(), badCommandLineMessage(bad.fields) + "\n");
        EXPECT_NE(startUp.errors.str().find("seven fields"), std::string::npos);
        EXPECT_EQ(startUp.quits, 0); // there is no event loop to quit
    }
}

TEST(CrashSenderStartUpTest, SevenFieldsShowTheReportDialog) {
    for (const char* tail : {"a#b#c#d#e#f#g", "a#b#c#d#e#f#g#"}) {
        SCOPED_TRACE(tail);
        StartUp startUp;
        EXPECT_TRUE(startUp.app.InitInstance(tail));
        ASSERT_NE(startUp.app.reportDialog(), nullptr);
        EXPECT_TRUE(startUp.app.reportDialog()->isVisible());
        EXPECT_EQ(visibleWindows(), 1);
        EXPECT_TRUE(startUp.errors.str().empty());
        EXPECT_EQ(startUp.quits, 0);
    }
}

TEST(CrashSenderStartUpTest, CloseButtonEndsTheProgramWithoutSending) {
    platform::testing::ScratchDirectory scratch;
    const std::filesystem::path report = scratch.path() / "crash.txt";
    platform::testing::writeFile(report, "crash dump");
    StartUp startUp;
    // Delete flag 0: the report stays. Nothing listens on port 9 of loopback, so a
    // send would show as a progress window, which must not appear.
    ASSERT_TRUE(startUp.app.InitInstance("a@b#c@d#" + report.string() + "#0#127.0.0.1:9#u#p"));
    QTest::mouseClick(
        startUp.app.reportDialog()->findChild<QPushButton*>(QStringLiteral("closeButton")),
        Qt::LeftButton);
    EXPECT_EQ(startUp.quits, 1);
    EXPECT_EQ(visibleWindows(), 0);
    EXPECT_EQ(startUp.app.progressDialog(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(report));
}

TEST(CrashSenderStartUpTest, SendSwapsTheDialogsAndAFailedSendEndsByTheUser) {
    platform::testing::ScratchDirectory scratch;
    const std::filesystem::path folder = scratch.path() / "report";
    const std::filesystem::path report = folder / "crash.txt";
    std::filesystem::create_directory(folder);
    platform::testing::writeFile(report, "crash dump");
    StartUp startUp;
    // Nothing listens on port 9 of loopback: the mail fails at once.
    ASSERT_TRUE(startUp.app.InitInstance("a@b#c@d#" + report.string() + "#1#127.0.0.1:9#u#p"));
    auto* description =
        startUp.app.reportDialog()->findChild<QPlainTextEdit*>(QStringLiteral("descriptionBox"));
    QTest::keyClicks(description, QStringLiteral("it broke"));
    QTest::keyClick(description, Qt::Key_Return);

    EXPECT_FALSE(startUp.app.reportDialog()->isVisible());
    crash_sender::LumCrashMailSender* progress = startUp.app.progressDialog();
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(progress->isVisible());
    auto* status = progress->findChild<QLabel*>(QStringLiteral("statusLabel"));
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(platform::testing::waitUntil([&] {
        QCoreApplication::processEvents();
        return status->text() == QStringLiteral("邮件发送失败!");
    }));
    EXPECT_EQ(startUp.quits, 0); // a failure waits for the user
    EXPECT_TRUE(std::filesystem::exists(report));

    QTest::mouseClick(progress->findChild<QPushButton*>(QStringLiteral("cancelButton")),
                      Qt::LeftButton);
    EXPECT_EQ(startUp.quits, 1);
    EXPECT_EQ(visibleWindows(), 0);
    EXPECT_FALSE(std::filesystem::exists(report));
    EXPECT_FALSE(std::filesystem::exists(folder));
}

} // namespace
} // namespace crash_sender_app
