// UpDate as the program it is, with its window on a real X server (Xvfb), at
// device pixel ratios 1 and 2: lobby-sim hands it three games, the HTTP test
// server sends them slowly so the window is seen downloading (photographed into
// the build folder), and the program installs them, reports each and ends by
// itself a second after the last report.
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
#include "zip_writer.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::testing::readFile;
using platform::testing::writeFile;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using update_tool_test::linesOf;
using update_tool_test::ToolProcess;
using Clock = std::chrono::steady_clock;

// A loaded machine may take its time to start an X server and a Qt program.
constexpr auto kWindowWait = 45s;
constexpr auto kTasksWait = 60s;

// The window after its third row was added: 437 x 158 grown by two rows of 24.
constexpr int kWindowWidth = 437;
constexpr int kWindowHeight = 182;

struct Game {
    int room;
    const char* name;
    int bytes; // sent at 4000 bytes every 100 ms
};

// The first game downloads long enough for the window to be found and
// photographed while it does, on a loaded machine too.
constexpr Game kGames[] = {{1, "一号", 320000}, {2, "二号", 80000}, {3, "三号", 80000}};

// The share of the pixels in `area` of `shot` that are the caption's blue.
double captionBlueShare(const QImage& shot, const QRect& area) {
    const int blue = platform::testing::countPixels(shot, area, [](QRgb pixel) {
        return qBlue(pixel) >= 150 && qBlue(pixel) > qRed(pixel) + 60 &&
               qBlue(pixel) > qGreen(pixel) + 30;
    });
    return static_cast<double>(blue) / (area.width() * area.height());
}

// The list's rows: below the caption (35 pixels) and the header (22), 23 high.
constexpr int kFirstRowTop = 57;
constexpr int kRowHeight = 23;

// How many pixels across the middle lines of row `row` (0 = the first) of the
// window at `frame`, shown at device pixel ratio `scale`, are the green of a
// download bar's filled part.
int barPixelsInRow(const QImage& shot, const QRect& frame, int row, int scale) {
    const int middle = frame.top() + (kFirstRowTop + row * kRowHeight + kRowHeight / 2) * scale;
    return platform::testing::countPixels(
        shot, QRect(frame.left(), middle - 2, frame.width(), 5), [](QRgb pixel) {
            return qGreen(pixel) > qRed(pixel) + 50 && qGreen(pixel) > qBlue(pixel) + 50;
        });
}

// Pixels of the list below its third row (the odd rows' colour down to the
// list's bottom) that are black or nearly: what shows where nothing is painted.
int blackBelowTheRows(const QImage& shot, const QRect& frame, int scale) {
    const int top = (kFirstRowTop + 3 * kRowHeight) * scale;
    const QRect below(3 * scale, top, 431 * scale, (35 + 104) * scale - top);
    return platform::testing::countPixels(shot, below.translated(frame.topLeft()),
                                          platform::testing::isBlack);
}

// Folders: "web" (served), "update" (a copy of the program, its library and
// its desktop entry, and lumgame.lcf: Update's directory), "start" (where it is
// started from), "lobby", "x" (the X server's and the X tools' output). The
// parameter is the device pixel ratio the program runs at (QT_SCALE_FACTOR).
class UpdateWindowOnXvfbTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        for (const char* name : {"web", "update", "start", "lobby", "x", "tools"}) {
            fs::create_directories(folder(name));
        }
        std::string error;
        m_server = update::test_servers::startFaultServer(folder("web"), error);
        ASSERT_TRUE(m_server) << error;
        for (const char* file : {"UpDate", "libUnzip.so", "UpDate.desktop"}) {
            fs::copy_file(fs::path(PROGRAM_FOLDER) / file, folder("update") / file);
        }
        m_port = update::test_servers::unusedLoopbackPort();
        const CfgHandle config = cfgOpenFile((folder("update") / "lumgame.lcf").c_str(), "");
        ASSERT_GE(config, 16u);
        cfgSetValue(config, "GameSet", "UpdateSetPort", m_port);
        ASSERT_TRUE(cfgClose(config));
        for (const Game& game : kGames) {
            publish(game);
        }
    }

    fs::path folder(const char* name) const { return m_scratch.path() / name; }

    std::string indexUrl(const Game& game) const {
        return m_server->url("/index-" + std::to_string(game.room) + ".ini");
    }

    // Each game: a slow download of game<room>.bin, then game<room>.zip unpacked
    // into the folder game<room>.
    void publish(const Game& game) {
        const std::string id = std::to_string(game.room);
        writeFile(folder("web") / ("index-" + id + ".ini"),
                  "[config]\r\nother=" + m_server->url("/list-" + id + ".ini") + "\r\n");
        // Only a source named like an archive shows its download on the row.
        const std::string slow = "/slow/" + std::to_string(game.bytes) + "/4000/100?f.zip";
        writeFile(folder("web") / ("list-" + id + ".ini"),
                  "[list0]\r\naction=2\r\nsrcfile=" + m_server->url(slow) + "\r\ndestfile=game" +
                      id + ".bin\r\ncmd=\r\n[list1]\r\naction=3\r\nsrcfile=" +
                      m_server->url("/game" + id + ".zip") + "\r\ndestfile=game" + id +
                      ".zip\r\ncmd=DEC\r\n[list2]\r\naction=0\r\n");
        writeFile(folder("web") / ("game" + id + ".zip"),
                  unzip_test::buildZip({{"game" + id + "/readme.txt", "game " + id, false}}));
    }

    std::vector<std::string> lobbyArguments() const {
        std::vector<std::string> args{"--port", std::to_string(m_port), "--timeout", "80"};
        for (const Game& game : kGames) {
            args.insert(args.end(), {"--task", std::to_string(game.room) + ":" + game.name +
                                                   ":1.0:" + indexUrl(game)});
        }
        return args;
    }

    std::vector<std::string> lobbyReports() const {
        return linesOf(readFile(folder("lobby") / "tool-stdout.txt"), "report ");
    }

    update::test_servers::ScratchDirectory m_scratch;
    std::unique_ptr<update::test_servers::HttpTestServer> m_server;
    int m_port = 0;
};

TEST_P(UpdateWindowOnXvfbTest, ThreeGamesInstallWhileTheWindowShowsThemAndItEndsAfterTheLast) {
    const int scale = GetParam();
    const platform::testing::XvfbServer x(folder("x"));
    ASSERT_FALSE(x.display().empty()) << readFile(folder("x") / "tool-stderr.txt");
    const platform::testing::XProgramEnvironment environment(x, folder("runtime"));
    const platform::testing::ScopedEnvironment ratio("QT_SCALE_FACTOR", std::to_string(scale));

    ToolProcess lobby(LOBBY_SIM, lobbyArguments(), folder("lobby"));
    // Update takes nothing from its command line: this folder is not used.
    ToolProcess update(folder("update") / "UpDate", {"--dir", folder("web").string()},
                       folder("start"));
    ASSERT_TRUE(lobby.started() && update.started());

    // The window, once its third row is in.
    const fs::path& tools = folder("tools");
    std::string window;
    std::optional<platform::testing::WindowGeometry> geometry;
    const bool grown = platform::testing::waitUntil(
        [&] {
            const auto windows = platform::testing::visibleWindowsOf(update.pid(), tools);
            window = windows.empty() ? "" : windows.front();
            geometry =
                window.empty() ? std::nullopt : platform::testing::windowGeometry(window, tools);
            if (geometry && geometry->height == kWindowHeight * scale) {
                return true;
            }
            std::this_thread::sleep_for(100ms);
            return false;
        },
        kWindowWait);
    ASSERT_TRUE(grown) << "window " << window << " height " << (geometry ? geometry->height : -1)
                       << "\n"
                       << readFile(folder("start") / "tool-stderr.txt");
    EXPECT_EQ(geometry->width, kWindowWidth * scale);
    // Regression: Qt appended the application's display name ("游戏更新 —
    // 自动更新程序"); the window manager shows the caption alone.
    EXPECT_EQ(platform::testing::windowName(window, tools), "游戏更新");

    // Photographed once the first row's bar shows the download going on.
    fs::create_directories(SCREENSHOT_DIR);
    const fs::path shotPath =
        fs::path(SCREENSHOT_DIR) / ("update_window_xvfb_x" + std::to_string(scale) + ".png");
    const QRect frame(geometry->x, geometry->y, geometry->width, geometry->height);
    ASSERT_TRUE(QRect(0, 0, 1024, 768).contains(frame));
    QImage shot;
    const bool seenDownloading = platform::testing::waitUntil(
        [&] {
            if (platform::testing::grabScreen(shotPath, tools) &&
                shot.load(QString::fromStdString(shotPath.string())) &&
                shot.size() == QSize(1024, 768) && barPixelsInRow(shot, frame, 0, scale) > 0) {
                return true;
            }
            std::this_thread::sleep_for(200ms);
            return false;
        },
        kTasksWait);
    ASSERT_TRUE(seenDownloading) << readFile(tools / "tool-stderr.txt");
    // Still the first game, and the others wait their turn.
    EXPECT_THAT(lobbyReports(), ::testing::IsEmpty());
    EXPECT_EQ(barPixelsInRow(shot, frame, 1, scale), 0);
    EXPECT_EQ(barPixelsInRow(shot, frame, 2, scale), 0);
    EXPECT_EQ(blackBelowTheRows(shot, frame, scale), 0);
    shot.copy(frame).save(QString::fromStdString(
        (fs::path(SCREENSHOT_DIR) / ("update_window_three_rows_x" + std::to_string(scale) + ".png"))
            .string()));
    // The caption's top rows, left of its text and buttons, are the skin's blue;
    // the black root shows below the window.
    EXPECT_GT(captionBlueShare(
                  shot, QRect(frame.topLeft() + QPoint(8, 2) * scale, QSize(150, 4) * scale)),
              0.9);
    EXPECT_LT(captionBlueShare(shot, QRect(frame.left(), frame.bottom() + 1, frame.width(), 1)),
              0.1);

    ASSERT_TRUE(
        platform::testing::waitUntil([&] { return lobbyReports().size() == 3; }, kTasksWait))
        << readFile(folder("lobby") / "tool-stdout.txt")
        << readFile(folder("start") / "tool-stderr.txt");
    const auto lastReport = Clock::now();
    const update_tool_test::ToolRun updateRun = update.wait(10);
    const auto waited = Clock::now() - lastReport;
    EXPECT_EQ(updateRun.exitCode, 0) << updateRun.stderrText;
    EXPECT_GE(waited, 900ms);
    EXPECT_LT(waited, 4s);

    const update_tool_test::ToolRun lobbyRun = lobby.wait(10);
    EXPECT_EQ(lobbyRun.exitCode, 0) << lobbyRun.stdoutText;
    EXPECT_THAT(linesOf(lobbyRun.stdoutText, "report "),
                ElementsAre("report room=1 flag=0 equal name=一号",
                            "report room=2 flag=0 equal name=二号",
                            "report room=3 flag=0 equal name=三号"));
    for (const Game& game : kGames) {
        const std::string id = std::to_string(game.room);
        SCOPED_TRACE("game " + id);
        const fs::path installed = folder("update");
        EXPECT_EQ(fs::file_size(installed / ("game" + id + ".bin")),
                  static_cast<std::uintmax_t>(game.bytes));
        EXPECT_EQ(readFile(installed / ("game" + id) / "readme.txt"), "game " + id);
        EXPECT_FALSE(fs::exists(installed / ("game" + id + ".zip")));
    }
    // The trace log stays in the folder Update was started from.
    const std::string trace = readFile(folder("start") / "output.txt");
    for (const Game& game : kGames) {
        EXPECT_THAT(trace, HasSubstr(indexUrl(game) + "\r\n"));
    }
    EXPECT_FALSE(fs::exists(folder("update") / "output.txt"));
}

INSTANTIATE_TEST_SUITE_P(Ratios, UpdateWindowOnXvfbTest, ::testing::Values(1, 2),
                         [](const auto& test) { return "x" + std::to_string(test.param); });

} // namespace
