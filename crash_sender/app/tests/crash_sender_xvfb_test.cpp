// LumCrashSender run for real under Xvfb against aiosmtpd, at device pixel ratios
// 1 and 2: a description typed with xdotool and sent with Enter arrives in the
// mail with the report attached, which is then deleted; a refused login brings
// the progress dialog to the front and keeps the report. Both dialogs are
// photographed.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QImage>
#include <QRect>

#include <gtest/gtest.h>

#include "message_reader.h"
#include "platform/testing/pixel_count.h"
#include "platform/testing/scoped_environment.h"
#include "platform/testing/test_files.h"
#include "platform/testing/wait_until.h"
#include "platform/testing/x_session.h"
#include "python_server.h"
#include "tool_process.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using crash_mail::testing::PythonServer;
using platform::testing::readFile;
using platform::testing::WindowGeometry;
using update_tool_test::ToolProcess;

// A loaded machine may take its time to start an X server and a Qt program.
constexpr auto kWindowWait = 45s;
constexpr int kEndSeconds = 20;

// The dialogs' sizes in pixels: 325 x 167 and 266 x 111 dialog units.
constexpr QSize kReportDialogSize(488, 271);
constexpr QSize kProgressDialogSize(399, 180);
// Inside the report dialog: the description box and the send button.
constexpr QRect kDescriptionBox(15, 124, 458, 89);
constexpr QPoint kSendButtonCentre(17 + 51, 239 + 11);
// Inside the progress dialog: the bar, and the cancel button's centre.
constexpr QRect kProgressBar(11, 33, 378, 15);
constexpr QPoint kCancelButtonCentre(11 + 37, 153 + 11);

const std::string kDescription = "The lobby froze when the second round began";

struct Window {
    std::string id;
    QRect frame; // on the screen, in pixels
};

int darkPixels(const QImage& shot, const QRect& area) {
    return platform::testing::countPixels(shot, area, [](QRgb pixel) { return qGray(pixel) < 90; });
}

// The share of `area` that is a strong blue, as the style fills a progress bar.
double blueShare(const QImage& shot, const QRect& area) {
    const int blue = platform::testing::countPixels(
        shot, area, [](QRgb pixel) { return qBlue(pixel) > qRed(pixel) + 60; });
    return double(blue) / (area.width() * area.height());
}

// The parameter is the device pixel ratio the program runs at (QT_SCALE_FACTOR).
class CrashSenderOnXvfbTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        ASSERT_NE(m_server.port(), 0) << readFile(folder("mail") / "server.log");
        platform::testing::writeFile(m_report, crash_mail::testing::binaryBytes(40000, 31));
        // What the mail must carry, kept apart: the report goes once it is sent.
        fs::copy_file(m_report, m_reportCopy);
    }

    fs::path folder(const std::string& name) const {
        const fs::path path = m_scratch.path() / name;
        fs::create_directories(path);
        return path;
    }

    int scale() const { return GetParam(); }

    // The seven fields, with the delete flag set; the server is aiosmtpd, the
    // password `password`.
    std::string commandLine(const std::string& password) const {
        return "crash@example.com#dev@example.com#" + m_report.string() +
               "#1#127.0.0.1:" + std::to_string(m_server.port()) + "#user#" + password;
    }

    // The visible window of `pid` that has `size` (at ratio 1), once it is there.
    std::optional<Window> windowOf(pid_t pid, QSize size) const {
        size *= scale();
        Window found;
        const bool shown = platform::testing::waitUntil(
            [&] {
                for (const std::string& id : platform::testing::visibleWindowsOf(pid, tools())) {
                    const auto geometry = platform::testing::windowGeometry(id, tools());
                    if (geometry && QSize(geometry->width, geometry->height) == size) {
                        found = {
                            id, QRect(geometry->x, geometry->y, geometry->width, geometry->height)};
                        return true;
                    }
                }
                std::this_thread::sleep_for(100ms);
                return false;
            },
            kWindowWait);
        return shown ? std::optional(found) : std::nullopt;
    }

    // Photographs the screen until `seen` holds for the picture, which it returns;
    // the window `shown` of the last picture stays in SCREENSHOT_DIR as
    // NAME_xRATIO.png, for people to look at.
    QImage photographUntil(const std::string& name, const Window& shown,
                           const std::function<bool(const QImage&)>& seen) {
        const fs::path png = tools() / "screen.png";
        QImage shot;
        platform::testing::waitUntil(
            [&] {
                if (platform::testing::grabScreen(png, tools()) &&
                    shot.load(QString::fromStdString(png.string())) && seen(shot)) {
                    return true;
                }
                std::this_thread::sleep_for(200ms);
                return false;
            },
            kWindowWait);
        fs::create_directories(SCREENSHOT_DIR);
        shot.copy(shown.frame)
            .save(QString::fromStdString(
                (fs::path(SCREENSHOT_DIR) / (name + "_x" + std::to_string(scale()) + ".png"))
                    .string()));
        return shot;
    }

    // Presses the left button at `point` (at ratio 1) inside `window`.
    bool clickAt(const Window& window, QPoint point) const {
        const QPoint target = window.frame.topLeft() + point * scale();
        return platform::testing::runXdotool({"mousemove", "--sync", std::to_string(target.x()),
                                              std::to_string(target.y()), "click", "1"},
                                             tools())
            .has_value();
    }

    fs::path tools() const { return folder("tools"); }

    // Starts LumCrashSender on the X server, with the aiosmtpd password
    // `password`; its report dialog's window once it shows, or nothing when the
    // X server or the program did not come up.
    std::optional<Window> startSender(const std::string& password) {
        if (m_x.display().empty()) {
            return std::nullopt;
        }
        m_environment.emplace(m_x, folder("runtime"));
        m_sender.emplace(LUM_CRASH_SENDER, std::vector<std::string>{commandLine(password)},
                         folder("sender"));
        return m_sender->started() ? windowOf(m_sender->pid(), kReportDialogSize) : std::nullopt;
    }

    platform::testing::ScratchDirectory m_scratch;
    // This aiosmtpd speaks no TLS: the sender may log in in clear only because the
    // user's environment says so, by the name the README gives.
    const platform::testing::ScopedEnvironment m_plaintextLogin{"LOBBY_CRASH_ALLOW_PLAINTEXT_LOGIN",
                                                                "1"};
    fs::path m_report = folder("report") / "lobby-crash-0731.dmp";
    fs::path m_reportCopy = folder("copy") / "lobby-crash-0731.dmp";
    PythonServer m_server{
        "aiosmtpd_server.py", {folder("mail").string()}, folder("mail") / "server.log"};
    const platform::testing::XvfbServer m_x{folder("x")};
    std::optional<platform::testing::XProgramEnvironment> m_environment;
    const platform::testing::ScopedEnvironment m_scale{"QT_SCALE_FACTOR",
                                                       std::to_string(GetParam())};
    // Stopped first, also when the test fails, while the X server still runs.
    std::optional<ToolProcess> m_sender;
};

TEST_P(CrashSenderOnXvfbTest, TypedDescriptionIsMailedWithTheReportWhichIsThenDeleted) {
    const auto dialog = startSender("pass");
    ASSERT_TRUE(dialog) << readFile(folder("x") / "tool-stderr.txt")
                        << readFile(folder("sender") / "tool-stderr.txt");
    EXPECT_EQ(platform::testing::windowName(dialog->id, tools()), "错误报告");
    // A click puts the keyboard into the description box; then the user types.
    ASSERT_TRUE(clickAt(*dialog, kDescriptionBox.center()));
    ASSERT_TRUE(platform::testing::runXdotool({"type", "--delay", "30", kDescription}, tools()));

    const int s = scale();
    const QRect box = QRect(kDescriptionBox.topLeft() * s, kDescriptionBox.size() * s)
                          .translated(dialog->frame.topLeft())
                          .adjusted(4 * s, 4 * s, -20 * s, -4 * s);
    const QImage shot =
        photographUntil("crash_report_dialog_xvfb", *dialog,
                        [&](const QImage& picture) { return darkPixels(picture, box) > 200 * s; });
    ASSERT_FALSE(shot.isNull());
    EXPECT_GT(darkPixels(shot, box), 200 * s) << "the typed text does not show";
    // The white band over the dialog's top, the header picture's red disc in it,
    // and the black root around the dialog.
    const QPoint origin = dialog->frame.topLeft();
    EXPECT_EQ(QColor(shot.pixel(origin + QPoint(470, 30) * s)), QColor(Qt::white));
    const QColor disc(shot.pixel(origin + QPoint(10 + 42, 3 + 29) * s));
    EXPECT_GT(disc.red(), 150);
    EXPECT_LT(disc.green(), 80);
    EXPECT_GT(darkPixels(shot, QRect(origin + QPoint(100, 15) * s, QSize(160, 28) * s)), 150 * s)
        << "no title in the band";

    ASSERT_TRUE(platform::testing::runXdotool({"key", "Return"}, tools()));
    const fs::path message = folder("mail") / "message-1.eml";
    ASSERT_TRUE(platform::testing::waitUntil([&] { return fs::exists(message); }, kWindowWait))
        << readFile(folder("sender") / "tool-stderr.txt");
    const auto run = m_sender->wait(kEndSeconds);
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;

    const auto fields = crash_mail::testing::readMessage(message, m_reportCopy);
    // The text part ends in a line end of its own; Enter sent and broke no line.
    EXPECT_EQ(fields.at("text_hex"), crash_mail::testing::hex(kDescription + "\r\n"));
    EXPECT_EQ(fields.at("attachment_matches"), "yes");
    EXPECT_EQ(fields.at("filename"), m_report.filename().string());
    EXPECT_EQ(fields.at("to"), "dev@example.com");
    EXPECT_FALSE(fs::exists(m_report)) << "sent, with the delete flag set";
}

TEST_P(CrashSenderOnXvfbTest, RefusedLoginBringsTheProgressDialogBackAndKeepsTheReport) {
    const auto dialog = startSender("wrong");
    ASSERT_TRUE(dialog) << readFile(folder("x") / "tool-stderr.txt")
                        << readFile(folder("sender") / "tool-stderr.txt");
    ASSERT_TRUE(clickAt(*dialog, kSendButtonCentre));

    // After the failure the progress dialog is in front with its bar full.
    const auto progress = windowOf(m_sender->pid(), kProgressDialogSize);
    ASSERT_TRUE(progress) << readFile(folder("sender") / "tool-stderr.txt");
    EXPECT_EQ(platform::testing::windowName(progress->id, tools()), "发送错误报告");
    const int s = scale();
    const QRect bar = QRect(kProgressBar.topLeft() * s, kProgressBar.size() * s)
                          .translated(progress->frame.topLeft())
                          .adjusted(3 * s, 3 * s, -3 * s, -3 * s);
    // The list holds the worker's lines: dark text on its white.
    const QRect list(progress->frame.topLeft() + QPoint(14, 53) * s, QSize(300, 60) * s);
    const QImage shot =
        photographUntil("crash_progress_xvfb", *progress, [&](const QImage& picture) {
            return blueShare(picture, bar) > 0.8 && darkPixels(picture, list) > 100 * s;
        });
    ASSERT_FALSE(shot.isNull());
    EXPECT_GT(blueShare(shot, bar), 0.8) << "the bar is not full";
    EXPECT_GT(darkPixels(shot, list), 100 * s) << "the list shows no lines";
    EXPECT_TRUE(platform::testing::visibleWindowsOf(m_sender->pid(), tools()).size() == 1)
        << "the report dialog stays hidden";
    EXPECT_FALSE(fs::exists(folder("mail") / "message-1.eml"));

    ASSERT_TRUE(clickAt(*progress, kCancelButtonCentre));
    const auto run = m_sender->wait(kEndSeconds);
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
    // Regression: with the delete flag set, ending after the failure deleted the
    // report that never reached the server.
    EXPECT_TRUE(fs::exists(m_report));
}

INSTANTIATE_TEST_SUITE_P(Ratios, CrashSenderOnXvfbTest, ::testing::Values(1, 2),
                         [](const auto& test) { return "x" + std::to_string(test.param); });

} // namespace
