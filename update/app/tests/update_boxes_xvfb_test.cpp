// UpDate's window and message boxes on a real X server (Xvfb, no window manager)
// at device pixel ratios 1 and 2: before its first task the window has no hole
// where the list is, every title the window manager reads is exactly the
// caption, boxes open at once cascade, and a refusal at start-up reaches the user
// in a box. Each is photographed into the build folder's screenshots.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QImage>
#include <QRect>
#include <QString>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "config_store/config_store.h"
#include "platform/testing/pixel_count.h"
#include "platform/testing/scoped_environment.h"
#include "platform/testing/test_files.h"
#include "platform/testing/wait_until.h"
#include "platform/testing/x_session.h"
#include "tool_process.h"
#include "update/engine/testing/http_test_servers.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::testing::readFile;
using platform::testing::writeFile;
using update_tool_test::ToolProcess;

// A loaded machine may take its time to start an X server and a Qt program.
constexpr auto kWindowWait = 45s;
constexpr int kEndSeconds = 20;
// Where boxes opened at once go, one from the other (in pixels at ratio 1).
constexpr int kCascadeStep = 28;

// Pixels of `frame` in `screen` inside the window's outline (its corners are cut
// by 3 pixels at the top and 4 at the bottom, at ratio 1) that are black or
// nearly: what shows where nothing was painted.
int blackInsideOutline(const QImage& screen, const QRect& frame, int scale) {
    const int cut = 4 * scale;
    // The outline without its corners: a cross of two rectangles.
    const QRect wide = frame.adjusted(0, cut, 0, -cut);
    const QRect tall = frame.adjusted(cut, 0, -cut, 0);
    const QRect overlap = wide.intersected(tall);
    return platform::testing::countPixels(screen, wide, platform::testing::isBlack) +
           platform::testing::countPixels(screen, tall, platform::testing::isBlack) -
           platform::testing::countPixels(screen, overlap, platform::testing::isBlack);
}

// Pixels of `area` that are not white.
int notWhite(const QImage& screen, const QRect& area) {
    return platform::testing::countPixels(screen, area, [](QRgb pixel) {
        return qRed(pixel) < 250 || qGreen(pixel) < 250 || qBlue(pixel) < 250;
    });
}

// Folders: "update" (a copy of the program and its library, and lumgame.lcf:
// Update's directory), "start" (where it is started from), "web", "lobby", "x"
// and "tools" (the X server's and the X tools' output). The parameter is the
// device pixel ratio the program runs at (QT_SCALE_FACTOR).
class UpdateBoxesOnXvfbTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_x.display().empty()) << readFile(folder("x") / "tool-stderr.txt");
        m_environment.emplace(m_x, folder("runtime"));
        for (const char* file : {"UpDate", "libUnzip.so"}) {
            fs::copy_file(fs::path(PROGRAM_FOLDER) / file, folder("update") / file);
        }
        m_lobbyPort = update::test_servers::unusedLoopbackPort();
        const CfgHandle config = cfgOpenFile((folder("update") / "lumgame.lcf").c_str(), "");
        ASSERT_GE(config, 16u);
        cfgSetValue(config, "GameSet", "UpdateSetPort", m_lobbyPort);
        ASSERT_TRUE(cfgClose(config));
    }

    int scale() const { return GetParam(); }
    fs::path folder(const char* name) const {
        const fs::path path = m_scratch.path() / name;
        fs::create_directories(path);
        return path;
    }
    fs::path tools() const { return folder("tools"); }

    void startUpdate() {
        m_update.emplace(folder("update") / "UpDate", std::vector<std::string>{}, folder("start"));
        ASSERT_TRUE(m_update->started());
    }

    // UpDate's visible windows titled exactly `name`, once there are `count`.
    std::vector<std::string> windowsNamed(const std::string& name, std::size_t count = 1) const {
        std::vector<std::string> found;
        platform::testing::waitUntil(
            [&] {
                found = platform::testing::visibleWindowsNamed(m_update->pid(), name, tools());
                if (found.size() >= count) {
                    return true;
                }
                std::this_thread::sleep_for(100ms);
                return false;
            },
            kWindowWait);
        return found;
    }

    bool gone(const std::string& name) const {
        return platform::testing::waitUntil(
            [&] {
                return platform::testing::visibleWindowsNamed(m_update->pid(), name, tools())
                    .empty();
            },
            kWindowWait);
    }

    // Presses Return in `box` and waits until it has gone; false when it stays.
    bool answer(const std::string& box) const {
        platform::testing::pressKeyIn(box, "Return", tools());
        return platform::testing::waitUntil(
            [&] {
                const auto visible = platform::testing::visibleWindowsOf(m_update->pid(), tools());
                return std::find(visible.begin(), visible.end(), box) == visible.end();
            },
            kWindowWait);
    }

    // UpDate's visible windows, a line each: title and frame; for failure messages.
    std::string windowsNow() const {
        std::string lines;
        for (const std::string& window :
             platform::testing::visibleWindowsOf(m_update->pid(), tools())) {
            const QRect frame = frameOf(window);
            lines += platform::testing::windowName(window, tools()) + " at " +
                     std::to_string(frame.x()) + "," + std::to_string(frame.y()) + " " +
                     std::to_string(frame.width()) + "x" + std::to_string(frame.height()) + "\n";
        }
        return lines;
    }

    QRect frameOf(const std::string& window) const {
        const auto geometry = platform::testing::windowGeometry(window, tools());
        return geometry ? QRect(geometry->x, geometry->y, geometry->width, geometry->height)
                        : QRect();
    }

    // The whole screen now; `area` of it is kept in the screenshots folder as
    // NAME_xRATIO.png, for people to look at.
    QImage photograph(const std::string& name, const QRect& area) const {
        const fs::path screenPng = tools() / "screen.png";
        QImage screen;
        if (!platform::testing::grabScreen(screenPng, tools()) ||
            !screen.load(QString::fromStdString(screenPng.string()))) {
            return {};
        }
        fs::create_directories(SCREENSHOT_DIR);
        screen.copy(area).save(QString::fromStdString(
            (fs::path(SCREENSHOT_DIR) / (name + "_x" + std::to_string(scale()) + ".png"))
                .string()));
        return screen;
    }

    platform::testing::ScratchDirectory m_scratch;
    const platform::testing::XvfbServer m_x{folder("x")};
    std::optional<platform::testing::XProgramEnvironment> m_environment;
    const platform::testing::ScopedEnvironment m_scale{"QT_SCALE_FACTOR",
                                                       std::to_string(GetParam())};
    int m_lobbyPort = 0;
    // Stopped first, also when the test fails, while the X server still runs.
    std::optional<ToolProcess> m_update;
};

// Regression: the list area was black on a plain X server (the window is
// see-through and nothing painted it), and the title bar read "游戏更新 —
// 自动更新程序". No lobby client listens here: the window waits for its first task.
TEST_P(UpdateBoxesOnXvfbTest, BeforeItsFirstTaskTheWindowIsWhiteWhereTheListIs) {
    startUpdate();
    const auto windows = windowsNamed("游戏更新");
    ASSERT_EQ(windows.size(), 1u) << readFile(folder("start") / "tool-stderr.txt");
    const std::string window = windows.front();
    const QRect frame = frameOf(window);
    ASSERT_EQ(frame.size(), QSize(437, 158) * scale());

    // The list's rows area: below the title (35) and the header (23), beside the
    // 3-pixel edges, 57 pixels high.
    const QRect rows = QRect(QPoint(3 + 4, 35 + 23 + 4) * scale(), QSize(300, 57 - 8) * scale())
                           .translated(frame.topLeft());
    // The window is mapped before its first paint reaches the screen, a while later
    // on a loaded machine or in a sanitizer build: photograph until it is painted. A
    // hole stays black, so the wait runs out and the checks below fail.
    QImage screen;
    platform::testing::waitUntil([&] {
        screen = photograph("update_window_before_first_task", frame);
        return !screen.isNull() && blackInsideOutline(screen, frame, scale()) == 0 &&
               notWhite(screen, rows) == 0;
    });
    ASSERT_FALSE(screen.isNull()) << readFile(tools() / "tool-stderr.txt");
    EXPECT_EQ(blackInsideOutline(screen, frame, scale()), 0);
    EXPECT_EQ(notWhite(screen, rows), 0);

    // Enter asks before cancelling everything; Escape answers Cancel.
    ASSERT_TRUE(platform::testing::pressKeyIn(window, "Return", tools()));
    const auto asking = windowsNamed("取消更新");
    ASSERT_EQ(asking.size(), 1u);
    const QRect box = frameOf(asking.front());
    EXPECT_TRUE(frame.contains(box.center())) << "the box is centred on the window";
    photograph("update_cancel_all_box", box.united(frame));
    ASSERT_TRUE(platform::testing::pressKeyIn(asking.front(), "Escape", tools()));
    ASSERT_TRUE(gone("取消更新"));

    ASSERT_TRUE(platform::testing::pressKeyIn(window, "Escape", tools()));
    const auto run = m_update->wait(kEndSeconds);
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
}

// Boxes the window's tasks show are titled with their captions alone, and two
// open at once (the second refusal of a game that is running, while the running
// task waits on its own box) cascade instead of covering each other.
TEST_P(UpdateBoxesOnXvfbTest, NoticesAndErrorsAreTitledByTheirCaptionsAndCascade) {
    std::string error;
    const auto server = update::test_servers::startFaultServer(folder("web"), error);
    ASSERT_TRUE(server) << error;
    // Game 1's index is missing ("提示"); game 2's list downloads a file from no
    // address ("错误").
    writeFile(folder("web") / "index-2.ini",
              "[config]\r\nother=" + server->url("/list-2.ini") + "\r\n");
    writeFile(folder("web") / "list-2.ini",
              "[list0]\r\naction=2\r\nsrcfile=\r\ndestfile=game2.bin\r\ncmd=\r\n"
              "[list1]\r\naction=0\r\n");
    const std::string first = "1:一号:1.0:" + server->url("/index-1.ini");
    ToolProcess lobby(LOBBY_SIM,
                      {"--port", std::to_string(m_lobbyPort), "--timeout", "80", "--task", first,
                       "--task", first, "--task", "2:二号:1.0:" + server->url("/index-2.ini")},
                      folder("lobby"));
    ASSERT_TRUE(lobby.started());
    startUpdate();

    const auto notices = windowsNamed("提示", 2);
    ASSERT_EQ(notices.size(), 2u) << readFile(folder("start") / "tool-stderr.txt");
    const QRect one = frameOf(notices[0]);
    const QRect other = frameOf(notices[1]);
    const QPoint apart = other.topLeft() - one.topLeft();
    EXPECT_EQ(std::abs(apart.x()), kCascadeStep * scale());
    EXPECT_EQ(std::abs(apart.y()), kCascadeStep * scale());
    EXPECT_EQ(apart.x(), apart.y()) << "down and to the right";
    const auto windows = windowsNamed("游戏更新");
    ASSERT_EQ(windows.size(), 1u);
    const QRect frame = frameOf(windows.front());
    photograph("update_two_notices_cascaded", frame.united(one).united(other));

    // Regression: the boxes were window-modal, and Qt lets only the newest modal
    // box of a window take input. The older one is answered first.
    const bool oneIsOlder = apart.x() > 0;
    ASSERT_TRUE(answer(notices[oneIsOlder ? 0 : 1])) << "the older box takes no input\n"
                                                     << windowsNow();
    ASSERT_TRUE(answer(notices[oneIsOlder ? 1 : 0])) << windowsNow();
    // Game 1 has ended; game 2's list refuses its entry.
    const auto errors = windowsNamed("错误");
    ASSERT_EQ(errors.size(), 1u) << windowsNow();
    photograph("update_error_box", frameOf(errors.front()).united(frame));
    ASSERT_TRUE(answer(errors.front())) << windowsNow();

    // Both tasks have ended: the window closes by itself a second later.
    const auto run = m_update->wait(kEndSeconds);
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
}

// Regression: started from the suite's shared copy, UpDate said why only on its
// error stream, which nobody started from a desktop reads.
TEST_P(UpdateBoxesOnXvfbTest, StartedFromTheSharedCopyItSaysWhyInABox) {
    writeFile(folder("update") / "SHARED-COPY", "");
    startUpdate();
    const auto boxes = windowsNamed("提示");
    ASSERT_EQ(boxes.size(), 1u) << readFile(folder("start") / "tool-stderr.txt");
    const QRect box = frameOf(boxes.front());
    const QImage screen = photograph("update_shared_copy_refusal", box);
    ASSERT_FALSE(screen.isNull());
    EXPECT_GT(notWhite(screen, box), 0) << "an empty box";
    EXPECT_TRUE(
        platform::testing::visibleWindowsNamed(m_update->pid(), "游戏更新", tools()).empty());

    ASSERT_TRUE(platform::testing::pressKeyIn(boxes.front(), "Return", tools()));
    const auto run = m_update->wait(kEndSeconds);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.stderrText, ::testing::HasSubstr("update-link GAME_FOLDER"));
}

INSTANTIATE_TEST_SUITE_P(Ratios, UpdateBoxesOnXvfbTest, ::testing::Values(1, 2),
                         [](const auto& test) { return "x" + std::to_string(test.param); });

} // namespace
