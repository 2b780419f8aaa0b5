// LumCrashSender run for real under Xvfb against aiosmtpd: a description typed
// with xdotool and sent with Enter arrives in the mail with the report attached,
// and a refused login brings the progress dialog to the front. Both dialogs are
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
constexpr auto kWindowWait = 30s;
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
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            dark += qGray(shot.pixel(x, y)) < 90 ? 1 : 0;
        }
    }
    return dark;
}

// The share of `area` that is a strong blue, as the style fills a progress bar.
double blueShare(const QImage& shot, const QRect& area) {
    int blue = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = shot.pixel(x, y);
            blue += qBlue(pixel) > qRed(pixel) + 60 ? 1 : 0;
        }
    }
    return double(blue) / (area.width() * area.height());
}

class CrashSenderOnXvfbTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(m_server.port(), 0) << readFile(folder("mail") / "server.log");
        platform::testing::writeFile(m_report, crash_mail::testing::binaryBytes(40000, 31));
    }

    fs::path folder(const std::string& name) const {
        const fs::path path = m_scratch.path() / name;
        fs::create_directories(path);
        return path;
    }

    // The seven fields; the server is aiosmtpd, the password `password`.
    std::string commandLine(const std::string& password) const {
        return "crash@example.com#dev@example.com#" + m_report.string() +
               "#0#127.0.0.1:" + std::to_string(m_server.port()) + "#user#" + password;
    }

    // The visible window of `pid` that has `size`, once it is there.
    std::optional<Window> windowOf(pid_t pid, QSize size) const {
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

    // Photographs the screen into SCREENSHOT_DIR/`name` until `seen` holds for the
    // picture; the last picture stays there for people to look at.
    QImage photographUntil(const std::string& name,
                           const std::function<bool(const QImage&)>& seen) {
        fs::create_directories(SCREENSHOT_DIR);
        const fs::path png = fs::path(SCREENSHOT_DIR) / name;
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
        return shot;
    }

    // Presses the left button at `point` inside `window`.
    bool clickAt(const Window& window, QPoint point) const {
        const QPoint target = window.frame.topLeft() + point;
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
    PythonServer m_server{
        "aiosmtpd_server.py", {folder("mail").string()}, folder("mail") / "server.log"};
    const platform::testing::XvfbServer m_x{folder("x")};
    std::optional<platform::testing::XProgramEnvironment> m_environment;
    // Stopped first, also when the test fails, while the X server still runs.
    std::optional<ToolProcess> m_sender;
};

TEST_F(CrashSenderOnXvfbTest, TypedDescriptionIsMailedWithTheReportAndTheProgramEnds) {
    const auto dialog = startSender("pass");
    ASSERT_TRUE(dialog) << readFile(folder("x") / "tool-stderr.txt")
                        << readFile(folder("sender") / "tool-stderr.txt");
    EXPECT_EQ(platform::testing::windowName(dialog->id, tools()), "错误报告");
    // A click puts the keyboard into the description box; then the user types.
    ASSERT_TRUE(clickAt(*dialog, kDescriptionBox.center()));
    ASSERT_TRUE(platform::testing::runXdotool({"type", "--delay", "30", kDescription}, tools()));

    const QRect box = kDescriptionBox.translated(dialog->frame.topLeft()).adjusted(4, 4, -20, -4);
    const QImage shot = photographUntil("crash_report_dialog_xvfb.png",
                                        [&](const QImage& s) { return darkPixels(s, box) > 200; });
    ASSERT_FALSE(shot.isNull());
    EXPECT_GT(darkPixels(shot, box), 200) << "the typed text does not show";
    // The white band over the dialog's top, the header picture's red disc in it,
    // and the black root around the dialog.
    const QPoint origin = dialog->frame.topLeft();
    EXPECT_EQ(QColor(shot.pixel(origin + QPoint(470, 30))), QColor(Qt::white));
    const QColor disc(shot.pixel(origin + QPoint(10 + 42, 3 + 29)));
    EXPECT_GT(disc.red(), 150);
    EXPECT_LT(disc.green(), 80);
    EXPECT_GT(darkPixels(shot, QRect(origin + QPoint(100, 15), QSize(160, 28))), 150)
        << "no title in the band";

    ASSERT_TRUE(platform::testing::runXdotool({"key", "Return"}, tools()));
    const fs::path message = folder("mail") / "message-1.eml";
    ASSERT_TRUE(platform::testing::waitUntil([&] { return fs::exists(message); }, kWindowWait))
        << readFile(folder("sender") / "tool-stderr.txt");
    const auto run = m_sender->wait(kEndSeconds);
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;

    const auto fields = crash_mail::testing::readMessage(message, m_report);
    // The text part ends in a line end of its own; Enter sent and broke no line.
    EXPECT_EQ(fields.at("text_hex"), crash_mail::testing::hex(kDescription + "\r\n"));
    EXPECT_EQ(fields.at("attachment_matches"), "yes");
    EXPECT_EQ(fields.at("filename"), m_report.filename().string());
    EXPECT_EQ(fields.at("to"), "dev@example.com");
    EXPECT_TRUE(fs::exists(m_report)); // the delete flag was 0
}

TEST_F(CrashSenderOnXvfbTest, RefusedLoginBringsTheProgressDialogBackUntilTheUserEndsIt) {
    const auto dialog = startSender("wrong");
    ASSERT_TRUE(dialog) << readFile(folder("x") / "tool-stderr.txt")
                        << readFile(folder("sender") / "tool-stderr.txt");
    ASSERT_TRUE(clickAt(*dialog, kSendButtonCentre));

    // After the failure the progress dialog is in front with its bar full.
    const auto progress = windowOf(m_sender->pid(), kProgressDialogSize);
    ASSERT_TRUE(progress) << readFile(folder("sender") / "tool-stderr.txt");
    EXPECT_EQ(platform::testing::windowName(progress->id, tools()), "发送错误报告");
    const QRect bar = kProgressBar.translated(progress->frame.topLeft()).adjusted(3, 3, -3, -3);
    // The list holds the worker's lines: dark text on its white.
    const QRect list(progress->frame.topLeft() + QPoint(14, 53), QSize(300, 60));
    const QImage shot = photographUntil("crash_progress_xvfb.png", [&](const QImage& s) {
        return blueShare(s, bar) > 0.8 && darkPixels(s, list) > 100;
    });
    ASSERT_FALSE(shot.isNull());
    EXPECT_GT(blueShare(shot, bar), 0.8) << "the bar is not full";
    EXPECT_GT(darkPixels(shot, list), 100) << "the list shows no lines";
    EXPECT_TRUE(platform::testing::visibleWindowsOf(m_sender->pid(), tools()).size() == 1)
        << "the report dialog stays hidden";
    EXPECT_FALSE(fs::exists(folder("mail") / "message-1.eml"));

    ASSERT_TRUE(clickAt(*progress, kCancelButtonCentre));
    const auto run = m_sender->wait(kEndSeconds);
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
}

} // namespace
