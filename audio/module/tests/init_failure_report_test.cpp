/*
 * Checks both paths of reportInitFailure. On the application's thread it shows a message box, read
 * and dismissed by a zero-delay timer that fires inside the box's own loop. Off that thread it
 * writes one line to stderr, captured by pointing descriptor 2 at a scratch file.
 */
#include "audio/module/init_failure_report.h"

#include "platform/testing/test_files.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace {

// In the test's QApplication, on its thread: a message box, answered here by a click
// on its only button.
TEST(InitFailureReportTest, ShowsAMessageBoxWithOnlyAnOkButtonInAnApplication) {
    QString title;
    QString text;
    QList<QAbstractButton*> buttons;
    // Queued with no delay so it runs inside the modal loop of the box opened below, which
    // reportInitFailure waits on; without the click the call would never return.
    QTimer::singleShot(0, [&] {
        QMessageBox* box = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            // Keeps the first message box among the top-level windows; any other window is
            // skipped.
            box = box != nullptr ? box : qobject_cast<QMessageBox*>(window);
        }
        ASSERT_NE(box, nullptr) << "no message box; the test hangs until its time-out";
        title = box->windowTitle();
        text = box->text();
        buttons = box->buttons();
        box->button(QMessageBox::Ok)->click();
    });
    audio::reportInitFailure("SoundSystem_Init", "SoundSystem_Init失败");
    EXPECT_EQ(title.toStdString(), "SoundSystem_Init");
    EXPECT_EQ(text.toStdString(), "SoundSystem_Init失败");
    EXPECT_EQ(buttons.size(), 1);
}

// Off the application's thread no window may be shown: one line on stderr instead.
TEST(InitFailureReportTest, WritesALineToStderrOffTheApplicationsThread) {
    platform::testing::ScratchDirectory scratch;
    const std::string path = (scratch.path() / "stderr.txt").string();
    std::fflush(stderr);
    // The real stderr is saved here and restored after the call, and stderr is flushed before each
    // swap so buffered output lands in the file it was written for.
    const int saved = ::dup(STDERR_FILENO);
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    ::dup2(file, STDERR_FILENO);
    // Joined at once, so the report runs on a thread other than the application's while stderr
    // still points at the file.
    std::thread([] {
        audio::reportInitFailure("SoundSystem_Init", "SoundSystem_Init失败");
    }).join();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    ::close(file);
    EXPECT_EQ(platform::testing::readFile(path), "SoundSystem_Init: SoundSystem_Init失败\n");
}

} // namespace
