// skin-view's window run for real under Xvfb: found with xdotool, photographed, checked
// on pixels of an image control cut to its region, a nine-part control and a button,
// and closed with Escape. The photograph stays in SCREENSHOT_DIR for people to look at.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QImage>
#include <QRect>

#include <gtest/gtest.h>

#include "lum2wui/testing/test_skin.h"
#include "platform/testing/test_files.h"
#include "platform/testing/wait_until.h"
#include "platform/testing/x_session.h"
#include "sample_skin.h"
#include "tool_process.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using lum2wui::testing::cellColour;
using platform::testing::readFile;

constexpr auto kWindowWait = 30s;
constexpr int kEndSeconds = 20;
constexpr QSize kWindowSize(180, 100); // what the sample skin's controls span

class SkinViewOnXvfbTest : public ::testing::Test {
protected:
    fs::path folder(const std::string& name) const {
        const fs::path path = m_scratch.path() / name;
        fs::create_directories(path);
        return path;
    }

    // The window of `pid` once it shows at `size` (screen pixels), on the screen.
    std::optional<QRect> windowOf(pid_t pid, std::string& id, QSize size = kWindowSize) const {
        std::optional<QRect> frame;
        platform::testing::waitUntil(
            [&] {
                for (const std::string& window :
                     platform::testing::visibleWindowsOf(pid, folder("tools"))) {
                    const auto geometry =
                        platform::testing::windowGeometry(window, folder("tools"));
                    if (geometry && QSize(geometry->width, geometry->height) == size) {
                        id = window;
                        frame = QRect(geometry->x, geometry->y, geometry->width, geometry->height);
                        return true;
                    }
                }
                std::this_thread::sleep_for(100ms);
                return false;
            },
            kWindowWait);
        return frame;
    }

    // Presses Escape with the pointer over `frame`, then waits for skin-view's end.
    update_tool_test::ToolRun closeWithEscape(const QRect& frame,
                                              update_tool_test::ToolProcess& view) const {
        const QPoint centre = frame.center();
        EXPECT_TRUE(
            platform::testing::runXdotool({"mousemove", "--sync", std::to_string(centre.x()),
                                           std::to_string(centre.y()), "key", "Escape"},
                                          folder("tools")));
        return view.wait(kEndSeconds);
    }

    platform::testing::ScratchDirectory m_scratch;
    const platform::testing::XvfbServer m_x{folder("x")};
    const platform::testing::XProgramEnvironment m_environment{m_x, folder("runtime")};
};

TEST_F(SkinViewOnXvfbTest, ShowsTheControlsInItsWindowUntilEscapeClosesIt) {
    ASSERT_FALSE(m_x.display().empty()) << readFile(folder("x") / "tool-stderr.txt");
    const fs::path skin = folder("skin") / "look.lcf";
    skin_view_test::writeSampleSkin(skin);

    update_tool_test::ToolProcess view(SKIN_VIEW, {skin.string()}, folder("view"));
    ASSERT_TRUE(view.started());
    std::string window;
    const auto frame = windowOf(view.pid(), window);
    ASSERT_TRUE(frame) << "X server " << m_x.display() << ": "
                       << readFile(folder("x") / "tool-stderr.txt")
                       << "\nskin-view: " << readFile(folder("view") / "tool-stderr.txt");
    EXPECT_EQ(platform::testing::windowName(window, folder("tools")),
              skin.string() + " - skin-view");
    ASSERT_TRUE(QRect(0, 0, 1024, 768).contains(frame->adjusted(0, 0, 1, 0)));

    // Photographed once the nine-part control's last corner is painted.
    fs::create_directories(SCREENSHOT_DIR);
    const fs::path png = fs::path(SCREENSHOT_DIR) / "skin_view_xvfb.png";
    const QPoint origin = frame->topLeft();
    QImage shot;
    const bool painted = platform::testing::waitUntil(
        [&] {
            if (platform::testing::grabScreen(png, folder("tools")) &&
                shot.load(QString::fromStdString(png.string())) &&
                shot.pixel(origin + QPoint(178, 98)) == cellColour(2, 2)) {
                return true;
            }
            std::this_thread::sleep_for(200ms);
            return false;
        },
        kWindowWait);
    ASSERT_TRUE(painted) << readFile(folder("tools") / "tool-stderr.txt");

    const auto at = [&](int x, int y) { return shot.pixel(origin + QPoint(x, y)); };
    const QRgb background = at(50, 30);
    EXPECT_NE(background, qRgb(0, 0, 0)) << "the window's own background";
    // Control 1 and its region: the magenta square lets the background through.
    EXPECT_EQ(at(12, 7), cellColour(0, 0));
    EXPECT_EQ(at(40, 19), cellColour(1, 0));
    const QPoint square = QPoint(10, 5) + skin_view_test::kMagentaSquare.center();
    EXPECT_EQ(at(square.x(), square.y()), background);
    // Control 2, positioned by the library, and the button in state 0.
    EXPECT_EQ(at(63, 8), cellColour(2, 0));
    EXPECT_EQ(at(18, 48), cellColour(0, 1));
    EXPECT_EQ(at(27, 48), background);
    // The nine-part control: corners, an edge and its middle.
    EXPECT_EQ(at(82, 42), cellColour(0, 0));
    EXPECT_EQ(at(178, 42), cellColour(2, 0));
    EXPECT_EQ(at(82, 98), cellColour(0, 2));
    EXPECT_EQ(at(130, 42), cellColour(1, 0));
    EXPECT_EQ(at(130, 70), cellColour(1, 1));
    // The black root around the window.
    EXPECT_EQ(at(kWindowSize.width() + 1, 50), qRgb(0, 0, 0));

    const update_tool_test::ToolRun run = closeWithEscape(*frame, view);
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_EQ(run.stderrText, "");
}

// 3 x 3 cells of kCell pixels in colours a person tells apart at a glance, each with a
// dark frame, so that tiles and pieces show in the photographs.
QRgb vividColour(int column, int row) {
    static const QRgb kColours[3][3] = {
        {qRgb(220, 40, 40), qRgb(240, 150, 30), qRgb(230, 210, 40)},
        {qRgb(40, 170, 60), qRgb(30, 160, 170), qRgb(40, 90, 220)},
        {qRgb(140, 60, 200), qRgb(230, 80, 170), qRgb(140, 90, 40)},
    };
    return kColours[row][column];
}

QImage vividCells() {
    constexpr int kCell = skin_view_test::kCell;
    QImage picture(3 * kCell, 3 * kCell, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const bool frame = x % kCell == 0 || y % kCell == 0 || x % kCell == kCell - 1 ||
                               y % kCell == kCell - 1;
            picture.setPixel(x, y, frame ? qRgb(30, 30, 30) : vividColour(x / kCell, y / kCell));
        }
    }
    return picture;
}

// A nine-part grid and a horizontal bar at device pixel ratios 1 and 2: each fills its
// window to the far border, nothing clipped. The photographs stay in SCREENSHOT_DIR.
class SkinViewScaleOnXvfbTest : public SkinViewOnXvfbTest,
                                public ::testing::WithParamInterface<int> {};

TEST_P(SkinViewScaleOnXvfbTest, ShowsGridAndBarWholeAtTheScale) {
    ASSERT_FALSE(m_x.display().empty()) << readFile(folder("x") / "tool-stderr.txt");
    const int scale = GetParam();
    const fs::path skin = folder("skin") / "grid_and_bar.lcf";
    constexpr int kCell = skin_view_test::kCell;
    lum2wui::testing::writePng(vividCells(), skin.parent_path() / "cells.png");
    const int margin = kCell;
    lum2wui::testing::SkinFileWriter(skin)
        .identification()
        .image(1, "cells.png")
        .control(1, {{"IMG", 1},
                     {"IMGW", 3 * kCell},
                     {"IMGH", 3 * kCell},
                     {"CTLX", 10},
                     {"CTLY", 10},
                     {"CTLW", 160},
                     {"CTLH", 80},
                     {"ADJUSTSIZE", 1},
                     {"WINSPLITTYPE", 1},
                     {"WINSPLITX1", margin},
                     {"WINSPLITX2", margin},
                     {"WINSPLITY1", margin},
                     {"WINSPLITY2", margin}})
        .control(2, {{"IMG", 1},
                     {"IMGW", 3 * kCell},
                     {"IMGH", kCell},
                     {"CTLX", 10},
                     {"CTLY", 100},
                     {"CTLW", 160},
                     {"ADJUSTSIZE", 1},
                     {"WINSPLITTYPE", 2},
                     {"WINSPLITX1", margin},
                     {"WINSPLITX2", margin}});
    const QSize logical(170, 116); // the bar's window ends at (170, 116)

    update_tool_test::ToolProcess view(SKIN_VIEW, {skin.string(), "--scale", std::to_string(scale)},
                                       folder("view"));
    ASSERT_TRUE(view.started());
    std::string window;
    const auto frame = windowOf(view.pid(), window, logical * scale);
    ASSERT_TRUE(frame) << "skin-view: " << readFile(folder("view") / "tool-stderr.txt");

    const fs::path png = folder("shots") / "screen.png";
    const auto at = [&](const QImage& shot, int x, int y) {
        return shot.pixel(frame->topLeft() + QPoint(x * scale + scale / 2, y * scale + scale / 2));
    };
    QImage shot;
    const bool painted = platform::testing::waitUntil(
        [&] {
            if (platform::testing::grabScreen(png, folder("tools")) &&
                shot.load(QString::fromStdString(png.string())) &&
                at(shot, 162, 108) == vividColour(2, 0)) {
                return true;
            }
            std::this_thread::sleep_for(200ms);
            return false;
        },
        kWindowWait);
    ASSERT_TRUE(painted) << readFile(folder("tools") / "tool-stderr.txt");
    const struct {
        QPoint at; // window pixels, inside a piece, off its frame
        QRgb colour;
    } probes[] = {
        // The grid: corners at the far borders, edges and the middle.
        {{18, 18}, vividColour(0, 0)},
        {{162, 18}, vividColour(2, 0)},
        {{18, 82}, vividColour(0, 2)},
        {{162, 82}, vividColour(2, 2)},
        {{92, 18}, vividColour(1, 0)},
        {{92, 82}, vividColour(1, 2)},
        {{18, 52}, vividColour(0, 1)},
        {{162, 52}, vividColour(2, 1)},
        {{92, 52}, vividColour(1, 1)},
        {{167, 87}, vividColour(2, 2)},
        // The bar: left cap, middle tiles and right cap at the window's far edge.
        {{18, 108}, vividColour(0, 0)},
        {{60, 108}, vividColour(1, 0)},
        {{140, 108}, vividColour(1, 0)},
        {{167, 113}, vividColour(2, 0)},
    };
    // The window alone is kept for people to look at.
    fs::create_directories(SCREENSHOT_DIR);
    const fs::path kept = fs::path(SCREENSHOT_DIR) /
                          ("skin_view_grid_and_bar_scale" + std::to_string(scale) + ".png");
    EXPECT_TRUE(shot.copy(*frame).save(QString::fromStdString(kept.string())));
    for (const auto& probe : probes) {
        EXPECT_EQ(at(shot, probe.at.x(), probe.at.y()), probe.colour)
            << "at " << probe.at.x() << ", " << probe.at.y();
    }

    EXPECT_EQ(closeWithEscape(*frame, view).exitCode, 0);
}

INSTANTIATE_TEST_SUITE_P(Scales, SkinViewScaleOnXvfbTest, ::testing::Values(1, 2),
                         [](const auto& test) { return "Scale" + std::to_string(test.param); });

// A designer saves the picture, then the skin file, as editors do (a new file renamed
// over the old): the window shows each change without being started again.
TEST_F(SkinViewOnXvfbTest, ShowsTheSkinAgainWhenItOrItsPictureChangesOnDisk) {
    ASSERT_FALSE(m_x.display().empty()) << readFile(folder("x") / "tool-stderr.txt");
    const fs::path skin = folder("skin") / "live.lcf";
    const QRgb green = qRgb(10, 200, 10);
    const QRgb blue = qRgb(20, 40, 230);
    const auto solid = [](QRgb colour) {
        QImage picture(16, 16, QImage::Format_RGB32);
        picture.fill(colour);
        return picture;
    };
    const auto writeSkin = [&](const fs::path& path, int image) {
        lum2wui::testing::SkinFileWriter(path)
            .identification()
            .image(1, "cells.png")
            .image(2, "blue.png")
            .control(1, {{"IMG", image}, {"IMGW", 16}, {"IMGH", 16}});
    };
    lum2wui::testing::writePng(vividCells(), skin.parent_path() / "cells.png");
    lum2wui::testing::writePng(solid(blue), skin.parent_path() / "blue.png");
    writeSkin(skin, 1);

    update_tool_test::ToolProcess view(SKIN_VIEW, {skin.string()}, folder("view"));
    ASSERT_TRUE(view.started());
    std::string window;
    const auto frame = windowOf(view.pid(), window, QSize(16, 16));
    ASSERT_TRUE(frame) << "skin-view: " << readFile(folder("view") / "tool-stderr.txt");
    const fs::path png = folder("shots") / "screen.png";
    const auto shows = [&](QRgb colour) {
        return platform::testing::waitUntil(
            [&] {
                QImage shot;
                if (platform::testing::grabScreen(png, folder("tools")) &&
                    shot.load(QString::fromStdString(png.string())) &&
                    shot.pixel(frame->topLeft() + QPoint(8, 8)) == colour) {
                    return true;
                }
                std::this_thread::sleep_for(200ms);
                return false;
            },
            kWindowWait);
    };
    ASSERT_TRUE(shows(vividColour(0, 0)));

    lum2wui::testing::writePng(solid(green), folder("edits") / "cells.png");
    fs::rename(folder("edits") / "cells.png", skin.parent_path() / "cells.png");
    EXPECT_TRUE(shows(green)) << "the picture saved";

    writeSkin(folder("edits") / "live.lcf", 2);
    fs::rename(folder("edits") / "live.lcf", skin);
    EXPECT_TRUE(shows(blue)) << "the skin file saved";

    const update_tool_test::ToolRun run = closeWithEscape(*frame, view);
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
}

} // namespace
