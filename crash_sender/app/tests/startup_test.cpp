#include "crash_sender/app/crash_sender_app.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "crash_sender/mail/status_text.h"
#include "crash_sender/ui/progress_dialog.h"
#include "crash_sender/ui/report_dialog.h"
#include "platform/testing/scoped_environment.h"
#include "platform/testing/test_files.h"
#include "platform/testing/wait_until.h"
#include "python_server.h"
#include "smtp_dialogue.h"
#include "tool_process.h"

namespace crash_sender_app {
namespace {

// The application object for an accepted command line, with a quit that counts.
struct StartUp {
    explicit StartUp(const std::string& tail, bool allowPlaintextLogin = false) {
        std::ostringstream errors;
        auto inputs = acceptStartCommandLine(tail, errors);
        EXPECT_TRUE(inputs) << errors.str();
        EXPECT_TRUE(errors.str().empty());
        app = std::make_unique<CLumCrashSenderApp>(
            inputs.value_or(crash_sender::ReportInputs{}), [this] { ++quits; },
            allowPlaintextLogin);
        app->InitInstance();
    }

    int quits = 0;
    std::unique_ptr<CLumCrashSenderApp> app;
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

TEST(CrashSenderStartUpTest, BadCommandLineIsRefusedWithALineOnTheErrorStream) {
    const BadTail tails[] = {
        {"empty", "", 0},
        {"six fields", "a#b#c#d#e#f", 6},
        {"empty sixth field", "a#b#c#d#e##g", 6},
        {"eight fields", "a#b#c#d#e#f#g#h", 8},
        {"leading separator", "#a#b#c#d#e#f#g", 1},
    };
    for (const BadTail& bad : tails) {
        SCOPED_TRACE(bad.name);
        std::ostringstream errors;
        EXPECT_FALSE(acceptStartCommandLine(bad.tail, errors));
        EXPECT_EQ(errors.str(), badCommandLineMessage(bad.fields) + "\n");
        EXPECT_NE(errors.str().find("seven fields"), std::string::npos);
    }
}

// The program itself: a bad command line ends it at once, with the line on its
// error stream and exit status 2. Regression: it made its QApplication first, so
// without a display Qt aborted it instead; the X display here does not exist.
TEST(CrashSenderStartUpTest, ProgramWithABadCommandLineEndsAtOnceWithoutADisplay) {
    const platform::testing::ScopedEnvironment platform("QT_QPA_PLATFORM", "xcb");
    const platform::testing::ScopedEnvironment display("DISPLAY", ":4242");
    struct Case {
        std::vector<std::string> arguments;
        std::size_t fields; // arguments are joined by a blank: "d e" is one field
    };
    const Case cases[] = {{{}, 0}, {{"a#b#c"}, 3}, {{"a#b#c#d", "e#f#g#h#i"}, 8}};
    for (const Case& bad : cases) {
        platform::testing::ScratchDirectory scratch;
        const auto run = update_tool_test::runTool(LUM_CRASH_SENDER, bad.arguments, scratch.path());
        EXPECT_EQ(run.exitCode, 2) << run.stderrText;
        EXPECT_EQ(run.stderrText, badCommandLineMessage(bad.fields) + "\n");
    }
}

// --help or -h alone is answered on standard output, before Qt looks for a display
// (the manual page is made from it at build time, without one); beside other
// words either is part of a command line, which is then wrong.
TEST(CrashSenderStartUpTest, HelpAloneIsAnsweredOnStandardOutput) {
    const platform::testing::ScopedEnvironment platform("QT_QPA_PLATFORM", "xcb");
    const platform::testing::ScopedEnvironment display("DISPLAY", ":4242");
    struct Case {
        std::vector<std::string> arguments;
        bool help;
        std::size_t fields; // of the refused command line
    };
    const Case cases[] = {
        {{"--help"}, true, 0},
        {{"-h"}, true, 0},
        {{"--help", "-h"}, false, 1},
        {{"a#b#--help"}, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        platform::testing::ScratchDirectory scratch;
        const auto run = update_tool_test::runTool(LUM_CRASH_SENDER, c.arguments, scratch.path());
        if (c.help) {
            EXPECT_EQ(run.exitCode, 0) << run.stderrText;
            EXPECT_EQ(run.stdoutText, usageText());
            EXPECT_EQ(run.stderrText, "");
        } else {
            EXPECT_EQ(run.exitCode, 2);
            EXPECT_EQ(run.stdoutText, "");
            EXPECT_EQ(run.stderrText, badCommandLineMessage(c.fields) + "\n");
        }
    }
}

TEST(CrashSenderStartUpTest, SevenFieldsShowTheReportDialog) {
    for (const char* tail : {"a#b#c#d#e#f#g", "a#b#c#d#e#f#g#"}) {
        SCOPED_TRACE(tail);
        StartUp startUp(tail);
        ASSERT_NE(startUp.app->reportDialog(), nullptr);
        EXPECT_TRUE(startUp.app->reportDialog()->isVisible());
        EXPECT_EQ(visibleWindows(), 1);
        // The icon of the windows and the tray, in the four sizes of the Windows build,
        // each also drawn at twice its size for dense screens.
        const QIcon icon = startUp.app->reportDialog()->windowIcon();
        QList<QSize> sizes = icon.availableSizes();
        std::sort(sizes.begin(), sizes.end(),
                  [](const QSize& a, const QSize& b) { return a.width() < b.width(); });
        EXPECT_EQ(
            sizes,
            (QList<QSize>{
                {16, 16}, {24, 24}, {32, 32}, {32, 32}, {48, 48}, {48, 48}, {64, 64}, {96, 96}}));
        const QImage big = icon.pixmap(QSize(48, 48)).toImage();
        EXPECT_EQ(big.pixelColor(0, 0).alpha(), 0);   // transparent around the drawing
        EXPECT_GT(big.pixelColor(32, 27).red(), 150); // the red warning disc
        EXPECT_LT(big.pixelColor(32, 27).green(), 80);
        EXPECT_EQ(startUp.quits, 0);
    }
}

TEST(CrashSenderStartUpTest, CloseButtonEndsTheProgramWithoutSending) {
    platform::testing::ScratchDirectory scratch;
    const std::filesystem::path report = scratch.path() / "crash.txt";
    platform::testing::writeFile(report, "crash dump");
    // Delete flag 0: the report stays. Nothing listens on port 9 of loopback, so a
    // send would show as a progress window, which must not appear.
    StartUp startUp("a@b#c@d#" + report.string() + "#0#127.0.0.1:9#u#p");
    QTest::mouseClick(
        startUp.app->reportDialog()->findChild<QPushButton*>(QStringLiteral("closeButton")),
        Qt::LeftButton);
    EXPECT_EQ(startUp.quits, 1);
    EXPECT_EQ(visibleWindows(), 0);
    EXPECT_EQ(startUp.app->progressDialog(), nullptr);
    EXPECT_TRUE(std::filesystem::exists(report));
}

TEST(CrashSenderStartUpTest, SendSwapsTheDialogsAndAFailedSendEndsByTheUserKeepingTheReport) {
    platform::testing::ScratchDirectory scratch;
    const std::filesystem::path folder = scratch.path() / "report";
    const std::filesystem::path report = folder / "crash.txt";
    std::filesystem::create_directory(folder);
    platform::testing::writeFile(report, "crash dump");
    // Nothing listens on port 9 of loopback: the mail fails at once.
    StartUp startUp("a@b#c@d#" + report.string() + "#1#127.0.0.1:9#u#p");
    auto* description =
        startUp.app->reportDialog()->findChild<QPlainTextEdit*>(QStringLiteral("descriptionBox"));
    QTest::keyClicks(description, QStringLiteral("it broke"));
    QTest::keyClick(description, Qt::Key_Return);

    EXPECT_FALSE(startUp.app->reportDialog()->isVisible());
    crash_sender_ui::LumCrashMailSender* progress = startUp.app->progressDialog();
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
    // Regression: the delete flag was obeyed on the way out although nothing had
    // been sent (the report dialog's close deleted it too).
    EXPECT_TRUE(std::filesystem::exists(report));
}

TEST(CrashSenderStartUpTest, OnlyOneAllowsTheLoginInClear) {
    const std::pair<const char*, bool> values[] = {
        {nullptr, false}, {"", false},   {"0", false},  {"1", true},
        {"yes", false},   {" 1", false}, {"1 ", false}, {"11", false},
    };
    for (const auto& [value, allowed] : values) {
        SCOPED_TRACE(value == nullptr ? "(not set)" : value);
        EXPECT_EQ(plaintextLoginAllowed(value), allowed);
    }
}

// The permission reaches the mail: without it a server that offers no STARTTLS gets
// no login and the failure says why; with it the login goes out.
TEST(CrashSenderStartUpTest, PlaintextLoginOnlyWithThePermission) {
    for (const bool allowed : {false, true}) {
        SCOPED_TRACE(allowed ? "allowed" : "not allowed");
        platform::testing::ScratchDirectory scratch;
        const std::filesystem::path report = scratch.path() / "crash.txt";
        platform::testing::writeFile(report, "crash dump");
        const auto script = scratch.path() / "script.txt";
        const auto transcript = scratch.path() / "transcript.bin";
        platform::testing::writeFile(script, crash_mail::testing::conformingScript());
        platform::testing::writeFile(transcript, "");
        crash_mail::testing::PythonServer server("scripted_smtp_server.py",
                                                 {script.string(), transcript.string()});
        ASSERT_NE(server.port(), 0);
        StartUp startUp("a@b#c@d#" + report.string() +
                            "#0#127.0.0.1:" + std::to_string(server.port()) + "#user#pass",
                        allowed);
        QTest::keyClick(startUp.app->reportDialog()->findChild<QPlainTextEdit*>(
                            QStringLiteral("descriptionBox")),
                        Qt::Key_Return);
        auto* list =
            startUp.app->progressDialog()->findChild<QListWidget*>(QStringLiteral("statusList"));
        ASSERT_NE(list, nullptr);
        const QString verdict = QString::fromStdString(
            std::string(allowed ? crash_mail::kSuccessMarker : crash_mail::kFailureMarker));
        EXPECT_TRUE(platform::testing::waitUntil([&] {
            QCoreApplication::processEvents();
            return !list->findItems(verdict, Qt::MatchExactly).isEmpty();
        }));
        const bool refused = !list->findItems(QString::fromStdString(
                                                  std::string(crash_mail::kPlaintextLoginRefused)),
                                              Qt::MatchExactly)
                                  .isEmpty();
        EXPECT_EQ(refused, !allowed);
        EXPECT_TRUE(server.waitExit(std::chrono::seconds(5)));
        const std::string wire = platform::testing::readFile(transcript);
        EXPECT_EQ(wire.find("AUTH LOGIN\r\n") != std::string::npos, allowed) << wire;
    }
}

} // namespace
} // namespace crash_sender_app
