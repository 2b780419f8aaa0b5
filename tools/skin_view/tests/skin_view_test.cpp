// skin-view run as the program it is: the PNG it draws of generated skins, checked on
// its size and on pixels at the controls' positions, and its refusals.
#include <cmath>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <QImage>
#include <QPoint>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lum2wui/testing/test_skin.h"
#include "platform/testing/scoped_environment.h"
#include "platform/testing/test_files.h"
#include "sample_skin.h"
#include "tool_process.h"

namespace {

namespace fs = std::filesystem;
using lum2wui::testing::cellColour;
using lum2wui::testing::SkinFileWriter;
using ::testing::HasSubstr;
using update_tool_test::runTool;
using update_tool_test::ToolRun;

using skin_view_test::kCell;
constexpr QRgb kTransparent = 0;

fs::path privateFolder(const fs::path& path) {
    fs::create_directories(path);
    fs::permissions(path, fs::perms::owner_all);
    return path;
}

// Runs skin-view in a scratch folder. The skin file goes into its folder "skin", with
// a plain cell picture in "skin/pics" for the tests that write their own controls.
class SkinViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        lum2wui::testing::writePng(lum2wui::testing::cellPicture(4, 3, QSize(kCell, kCell)),
                                   m_skin.parent_path() / "pics" / "cells.png");
    }

    ToolRun run(std::vector<std::string> args) const {
        return runTool(SKIN_VIEW, args, m_scratch.path());
    }

    // Runs skin-view --png on `skin` with `more` arguments; the picture it wrote, or a
    // null image.
    QImage drawn(const std::vector<std::string>& more, ToolRun* result = nullptr) const {
        std::vector<std::string> args{m_skin.string(), "--png", m_png.string()};
        args.insert(args.end(), more.begin(), more.end());
        const ToolRun ran = run(args);
        EXPECT_EQ(ran.stdoutText, "");
        if (result != nullptr) {
            *result = ran;
        } else {
            EXPECT_EQ(ran.exitCode, 0) << ran.stderrText;
        }
        return QImage(QString::fromStdString(m_png.string()));
    }

    platform::testing::ScratchDirectory m_scratch;
    // Qt warns on standard error without a private runtime folder.
    const fs::path m_runtime = privateFolder(m_scratch.path() / "runtime");
    const platform::testing::ScopedEnvironment m_runtimeVariable{"XDG_RUNTIME_DIR",
                                                                 m_runtime.string()};
    const fs::path m_skin = m_scratch.path() / "skin" / "look.lcf";
    const fs::path m_png = m_scratch.path() / "look.png";
};

struct Spot {
    QPoint at;
    QRgb colour; // kTransparent where nothing is drawn
};

void expectSpots(const QImage& picture, const std::vector<Spot>& spots) {
    for (const Spot& spot : spots) {
        EXPECT_EQ(picture.pixel(spot.at), spot.colour)
            << "at " << spot.at.x() << ", " << spot.at.y();
    }
}

struct StateCase {
    const char* name;
    int state;
    std::vector<Spot> spots;
};

void PrintTo(const StateCase& c, std::ostream* out) {
    *out << c.name;
}

// The corners of the nine-part control in every mode but the tiled cell's.
const std::vector<Spot> kCorners{{{81, 41}, cellColour(0, 0)},
                                 {{179, 41}, cellColour(2, 0)},
                                 {{81, 99}, cellColour(0, 2)},
                                 {{179, 99}, cellColour(2, 2)}};

std::vector<Spot> operator+(std::vector<Spot> spots, const std::vector<Spot>& more) {
    spots.insert(spots.end(), more.begin(), more.end());
    return spots;
}

// Spots that every state shows alike: the two image controls, the nine-part control's
// top left corner and the background around the controls.
std::vector<Spot> withCommonSpots(std::vector<Spot> spots) {
    const std::vector<Spot> common{
        {{10, 5}, cellColour(0, 0)},
        {{41, 20}, cellColour(1, 0)},
        {{60, 5}, cellColour(2, 0)},
        {{75, 20}, cellColour(2, 0)},
        {{81, 41}, cellColour(0, 0)},
        {{0, 0}, kTransparent},
        {{50, 30}, kTransparent},
        {{9, 40}, kTransparent},
        {{42, 5}, kTransparent},
        {QPoint(10, 5) + skin_view_test::kMagentaSquare.center(), kTransparent},
        {QPoint(10, 5) + skin_view_test::kMagentaSquare.bottomRight() + QPoint(1, 1),
         cellColour(0, 0)},
    };
    return spots + common;
}

class SkinViewStateTest : public SkinViewTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(SkinViewStateTest, DrawsEveryVisibleControlWhereItsRecordPlacesIt) {
    skin_view_test::writeSampleSkin(m_skin);
    const std::string before = platform::testing::readFile(m_skin);
    const QImage picture = drawn({"--state", std::to_string(GetParam().state)});
    ASSERT_FALSE(picture.isNull());
    // The nine-part control ends furthest right and down; the hidden one counts not.
    EXPECT_EQ(picture.size(), QSize(180, 100));
    expectSpots(picture, withCommonSpots(GetParam().spots));
    EXPECT_EQ(platform::testing::readFile(m_skin), before) << "the skin file changed";
}

// The button shows state N's image (none from 3 on); the nine-part control draws its
// middle in mode 0 only, and mode 2 tiles the whole cell instead.
INSTANTIATE_TEST_SUITE_P(
    States, SkinViewStateTest,
    ::testing::Values(StateCase{"State0", 0,
                                std::vector<Spot>{{{10, 40}, cellColour(0, 1)},
                                                  {{25, 55}, cellColour(0, 1)},
                                                  {{26, 40}, kTransparent},
                                                  {{130, 70}, cellColour(1, 1)},
                                                  {{130, 41}, cellColour(1, 0)}} +
                                    kCorners},
                      StateCase{"State1", 1,
                                std::vector<Spot>{{{10, 40}, cellColour(1, 1)},
                                                  {{130, 70}, kTransparent},
                                                  {{130, 41}, cellColour(1, 0)}} +
                                    kCorners},
                      // The whole 48-pixel cell tiled from the window's top left corner.
                      StateCase{"State2TilesTheCell",
                                2,
                                {{{10, 40}, cellColour(2, 1)},
                                 {{130, 70}, cellColour(0, 1)},
                                 {{130, 41}, cellColour(0, 0)},
                                 {{179, 41}, cellColour(0, 0)},
                                 {{179, 99}, cellColour(0, 0)}}},
                      // Modes other than 0 and 2 draw borders and corners only.
                      StateCase{"State3IsNoButtonStateAndNoMiddle", 3,
                                std::vector<Spot>{{{10, 40}, kTransparent},
                                                  {{130, 70}, kTransparent},
                                                  {{130, 41}, cellColour(1, 0)}} +
                                    kCorners}),
    [](const auto& test) { return std::string(test.param.name); });

// --scale N draws at device pixel ratio N: the picture holds N x N device pixels for
// each pixel of the controls, and every control still fills its place, the nine-part
// grid and the bar to their far borders.
TEST_F(SkinViewTest, ScaleDrawsAtThatDevicePixelRatio) {
    skin_view_test::writeSampleSkin(m_skin);
    for (const char* scale : {"1", "1.25", "1.5", "2"}) {
        SCOPED_TRACE(scale);
        const double ratio = std::stod(scale);
        const QImage picture = drawn({"--scale", scale});
        ASSERT_EQ(picture.size(), QSize(int(std::ceil(180 * ratio)), int(std::ceil(100 * ratio))));
        const auto at = [&](int x, int y) {
            return picture.pixel(int((x + 0.5) * ratio), int((y + 0.5) * ratio));
        };
        EXPECT_EQ(at(12, 7), cellColour(0, 0));
        EXPECT_EQ(at(63, 8), cellColour(2, 0));
        EXPECT_EQ(at(18, 48), cellColour(0, 1));
        // The nine-part control's far corner and middle.
        EXPECT_EQ(at(175, 95), cellColour(2, 2));
        EXPECT_EQ(at(130, 70), cellColour(1, 1));
        EXPECT_EQ(at(0, 0), kTransparent);
    }
}

// Bars run from (CTLX, CTLY) to their window's far edge, which skin-view puts at the
// bar's end; a positioned button is moved into its control rectangle; a stretched
// image control fills CTLW x CTLH.
TEST_F(SkinViewTest, BarsButtonsAndStretchedControlsShowWhereTheirRecordsSay) {
    SkinFileWriter(m_skin)
        .identification()
        .image(1, "pics/cells.png")
        .control(1, {{"IMG", 1},
                     {"IMGW", 48},
                     {"IMGH", 16},
                     {"CTLX", 20},
                     {"CTLY", 10},
                     {"CTLW", 100},
                     {"ADJUSTSIZE", 1},
                     {"WINSPLITTYPE", 2},
                     {"WINSPLITX1", 16},
                     {"WINSPLITX2", 16}})
        .control(2, {{"IMG", 1},
                     {"IMGW", 16},
                     {"IMGH", 48},
                     {"CTLX", 130},
                     {"CTLH", 80},
                     {"ADJUSTSIZE", 1},
                     {"WINSPLITTYPE", 3},
                     {"WINSPLITY1", 16},
                     {"WINSPLITY2", 16}})
        .control(3, {{"CTLTYPE", 1},
                     {"IMG", 1},
                     {"IMGY", 16},
                     {"IMGW", 48},
                     {"IMGH", 16},
                     {"CTLX", 20},
                     {"CTLY", 50},
                     {"CTLW", 24},
                     {"CTLH", 20},
                     {"BNSTATECOUNT", 3},
                     {"ADJUSTPOSITION", 1}})
        .control(4, {{"IMG", 1},
                     {"IMGX", 16},
                     {"IMGY", 16},
                     {"IMGW", 16},
                     {"IMGH", 16},
                     {"CTLX", 60},
                     {"CTLY", 50},
                     {"CTLW", 32},
                     {"CTLH", 32},
                     {"ADJUSTSIZE", 1}});
    const QImage picture = drawn({});
    ASSERT_EQ(picture.size(), QSize(146, 82));
    const std::vector<Spot> spots{
        // The horizontal bar: left cap, a middle tile, right cap at the bar's end.
        {{19, 12}, kTransparent},
        {{21, 12}, cellColour(0, 0)},
        {{50, 25}, cellColour(1, 0)},
        {{110, 12}, cellColour(2, 0)},
        {{119, 25}, cellColour(2, 0)},
        {{121, 12}, kTransparent},
        // The vertical bar: top cap, a middle tile, bottom cap at the bar's end.
        {{135, 5}, cellColour(0, 0)},
        {{145, 40}, cellColour(0, 1)},
        {{135, 70}, cellColour(0, 2)},
        // The button: state 0's image in the top left corner of its rectangle.
        {{21, 51}, cellColour(0, 1)},
        {{35, 65}, cellColour(0, 1)},
        {{40, 52}, kTransparent},
        {{22, 67}, kTransparent},
        // The stretched cell.
        {{61, 51}, cellColour(1, 1)},
        {{76, 66}, cellColour(1, 1)},
        {{90, 80}, cellColour(1, 1)},
        {{93, 66}, kTransparent},
    };
    expectSpots(picture, spots);
}

// A control that asks for a region loses its magenta pixels (the sample skin's control
// 1 shows that); without one they show.
TEST_F(SkinViewTest, MagentaIsCutOnlyFromControlsThatAskForARegion) {
    QImage cells = lum2wui::testing::cellPicture(4, 3, QSize(kCell, kCell));
    lum2wui::testing::paintMagenta(cells, QRect(4, 4, 4, 4));
    lum2wui::testing::writePng(cells, m_skin.parent_path() / "pics" / "cells.png");
    {
        SkinFileWriter skin(m_skin);
        skin.identification()
            .image(1, "pics/cells.png")
            .control(1, {{"IMG", 1}, {"IMGW", 16}, {"IMGH", 16}, {"NEEDSETRGN", 1}})
            .control(2, {{"IMG", 1}, {"IMGW", 16}, {"IMGH", 16}, {"CTLX", 20}});
    }
    const QImage picture = drawn({});
    ASSERT_EQ(picture.size(), QSize(36, 16));
    EXPECT_EQ(picture.pixel(5, 5), kTransparent);
    EXPECT_EQ(picture.pixel(3, 5), cellColour(0, 0));
    EXPECT_EQ(picture.pixel(25, 5), lum2wui::testing::kMagenta);
}

// Pictures are read from --runtime DIR, with or without its '/'; from the skin file's
// folder without it.
TEST_F(SkinViewTest, ReadsPicturesFromTheRuntimeFolder) {
    {
        SkinFileWriter skin(m_skin);
        skin.identification()
            .image(1, "cells.png")
            .control(1, {{"IMG", 1}, {"IMGW", 8}, {"IMGH", 8}});
    }
    const std::string pictures = (m_skin.parent_path() / "pics").string();
    for (const std::string& folder : {pictures, pictures + "/"}) {
        SCOPED_TRACE(folder);
        const QImage picture = drawn({"--runtime", folder});
        ASSERT_EQ(picture.size(), QSize(8, 8));
        EXPECT_EQ(picture.pixel(4, 4), cellColour(0, 0));
    }
    ToolRun ran;
    const QImage picture = drawn({}, &ran);
    EXPECT_EQ(ran.exitCode, 3);
    EXPECT_EQ(ran.stderrText,
              "skin-view: control 1 shows nothing: picture 'cells.png' (image 1) cannot be read\n");
    ASSERT_EQ(picture.size(), QSize(8, 8)) << "the rest is drawn all the same";
    EXPECT_EQ(picture.pixel(4, 4), kTransparent);
}

// Controls whose picture cannot be used are named, one line each; the others draw.
TEST_F(SkinViewTest, NamesEveryControlWhosePictureCannotBeRead) {
    platform::testing::writeFile(m_skin.parent_path() / "broken.png", "not a picture");
    {
        SkinFileWriter skin(m_skin);
        skin.identification()
            .image(1, "pics/cells.png")
            .image(2, "broken.png")
            .control(1, {{"IMG", 2}, {"IMGW", 8}, {"IMGH", 8}})
            .control(2, {{"IMG", 9}, {"IMGW", 8}, {"IMGH", 8}})
            .control(3, {{"IMG", 1}, {"IMGW", 8}, {"IMGH", 8}, {"CTLX", 8}});
    }
    ToolRun ran;
    const QImage picture = drawn({}, &ran);
    EXPECT_EQ(ran.exitCode, 3);
    EXPECT_EQ(ran.stderrText,
              "skin-view: control 1 shows nothing: picture 'broken.png' (image 2) cannot be read\n"
              "skin-view: control 2 shows nothing: image 9 names no picture in the image table\n");
    ASSERT_EQ(picture.size(), QSize(16, 8));
    EXPECT_EQ(picture.pixel(2, 2), kTransparent);
    EXPECT_EQ(picture.pixel(10, 2), cellColour(0, 0));
}

// A skin of 30,000 controls, each a 16-pixel cell, in rows of 200: the window holds
// them all, and every control shows its cell at its place.
TEST_F(SkinViewTest, DrawsThirtyThousandControls) {
    constexpr int kControls = 30000;
    constexpr int kColumns = 200;
    {
        SkinFileWriter skin(m_skin);
        skin.identification().image(1, "pics/cells.png");
        for (int id = 0; id < kControls; ++id) {
            skin.control(id, {{"IMG", 1},
                              {"IMGX", id % 4 * kCell},
                              {"IMGY", id / 4 % 3 * kCell},
                              {"IMGW", kCell},
                              {"IMGH", kCell},
                              {"CTLX", id % kColumns * kCell},
                              {"CTLY", id / kColumns * kCell}});
        }
    }
    const QImage picture = drawn({});
    ASSERT_EQ(picture.size(), QSize(kColumns * kCell, kControls / kColumns * kCell));
    for (const int id : {0, 1, 2, 7, 199, 200, 4321, 15000, 29998, kControls - 1}) {
        SCOPED_TRACE(id);
        const QPoint at(id % kColumns * kCell + 3, id / kColumns * kCell + 5);
        EXPECT_EQ(picture.pixel(at), cellColour(id % 4, id / 4 % 3));
    }
}

struct RefusalCase {
    const char* name;
    std::vector<std::string> args; // "SKIN" and "PNG" stand for the fixture's paths
    int exitCode;
    std::string problem; // expected on standard error
};

void PrintTo(const RefusalCase& c, std::ostream* out) {
    *out << c.name;
}

class SkinViewRefusalTest : public SkinViewTest, public ::testing::WithParamInterface<RefusalCase> {
protected:
    void SetUp() override {
        skin_view_test::writeSampleSkin(m_skin);
        SkinFileWriter(m_scratch.path() / "other.lcf")
            .identification("kiv2dwuiengine")
            .image(1, "pics/cells.png")
            .control(1, {{"IMG", 1}, {"IMGW", 8}, {"IMGH", 8}});
        SkinFileWriter(m_scratch.path() / "hidden.lcf")
            .identification()
            .image(1, "skin/pics/cells.png")
            .control(1, {{"IMG", 1}, {"IMGW", 8}, {"IMGH", 8}, {"CTLVISIBLE", 0}})
            .control(2, {{"CTLTYPE", 2}, {"IMG", 1}, {"IMGW", 8}, {"IMGH", 8}});
        SkinFileWriter(m_scratch.path() / "wide.lcf")
            .identification()
            .image(1, "skin/pics/cells.png")
            .control(1, {{"IMG", 1}, {"IMGW", 8}, {"IMGH", 8}, {"CTLX", 16380}});
        ASSERT_EQ(::mkfifo((m_scratch.path() / "fifo.lcf").c_str(), 0600), 0);
        fs::create_symlink("/dev/zero", m_scratch.path() / "zero.lcf");
        // 8000 x 8000 pixels take 256 MB, twice Qt's default limit.
        SkinFileWriter(m_scratch.path() / "large.lcf")
            .identification()
            .image(1, "skin/pics/cells.png")
            .control(1, {{"IMG", 1}, {"IMGW", 8000}, {"IMGH", 8000}});
    }

    std::vector<std::string> arguments() const {
        std::vector<std::string> args = GetParam().args;
        for (std::string& arg : args) {
            arg = arg == "SKIN" ? m_skin.string() : arg == "PNG" ? m_png.string() : arg;
        }
        return args;
    }
};

TEST_P(SkinViewRefusalTest, SaysWhatIsWrongAndDrawsNothing) {
    const RefusalCase& c = GetParam();
    const ToolRun ran = run(arguments());
    EXPECT_EQ(ran.exitCode, c.exitCode) << ran.stderrText;
    EXPECT_THAT(ran.stderrText, HasSubstr(c.problem));
    EXPECT_EQ(ran.stdoutText, "");
    EXPECT_FALSE(fs::exists(m_png));
    if (c.exitCode == 1) {
        EXPECT_EQ(ran.stderrText.find('\n'), ran.stderrText.size() - 1) << "one line";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, SkinViewRefusalTest,
    ::testing::Values(
        RefusalCase{"Missing",
                    {"nowhere.lcf", "--png", "PNG"},
                    1,
                    "skin-view: cannot read 'nowhere.lcf': No such file or directory"},
        RefusalCase{"Folder",
                    {"skin", "--png", "PNG"},
                    1,
                    "skin-view: 'skin' is a folder, not a skin file"},
        // Neither may keep skin-view waiting: a FIFO for a writer, a device for its end.
        RefusalCase{"Fifo",
                    {"fifo.lcf", "--png", "PNG"},
                    1,
                    "skin-view: 'fifo.lcf' is a FIFO, socket or device, not a skin file"},
        RefusalCase{"EndlessDevice",
                    {"zero.lcf", "--png", "PNG"},
                    1,
                    "skin-view: 'zero.lcf' is a FIFO, socket or device, not a skin file"},
        RefusalCase{"FlagInOtherCase",
                    {"other.lcf", "--png", "PNG"},
                    1,
                    "skin-view: 'other.lcf' is not a skin file"},
        RefusalCase{"NothingVisibleToDraw",
                    {"hidden.lcf", "--png", "PNG"},
                    1,
                    "skin-view: 'hidden.lcf' has no visible control to show"},
        RefusalCase{"WiderThan16384",
                    {"wide.lcf", "--png", "PNG"},
                    1,
                    "skin-view: the controls span 16388 x 8 pixels, more than 16384 a side"},
        RefusalCase{"OverQtsAllocationLimit",
                    {"large.lcf", "--png", "PNG"},
                    1,
                    "8000 x 8000 pixels, more than Qt's image allocation limit of 128 MB"},
        RefusalCase{"PngFolderMissing",
                    {"SKIN", "--png", "no/such/folder/x.png"},
                    1,
                    "skin-view: cannot write 'no/such/folder/x.png'"},
        RefusalCase{"StateAbove255",
                    {"SKIN", "--state", "256", "--png", "PNG"},
                    2,
                    "skin-view: --state takes a whole number from 0 to 255, not '256'"},
        RefusalCase{
            "StateNegative", {"SKIN", "--state=-1", "--png", "PNG"}, 2, "from 0 to 255, not '-1'"},
        RefusalCase{"StateNotANumber",
                    {"SKIN", "--state", "up", "--png", "PNG"},
                    2,
                    "skin-view: --state takes a whole number, not 'up'"},
        RefusalCase{"ScaleBelowOne",
                    {"SKIN", "--scale", "0.5", "--png", "PNG"},
                    2,
                    "skin-view: --scale takes a number from 1 to 4, not '0.5'"},
        RefusalCase{"ScaleAboveFour",
                    {"SKIN", "--scale", "4.01", "--png", "PNG"},
                    2,
                    "skin-view: --scale takes a number from 1 to 4, not '4.01'"},
        RefusalCase{"ScaleNotANumber",
                    {"SKIN", "--scale", "2x", "--png", "PNG"},
                    2,
                    "skin-view: --scale takes a number from 1 to 4, not '2x'"},
        RefusalCase{"PngNameEmpty", {"SKIN", "--png", ""}, 2, "skin-view: --png needs a file name"},
        RefusalCase{"UnknownOption", {"SKIN", "--zoom"}, 2, "not expected: --zoom"},
        RefusalCase{"TwoSkins", {"SKIN", "SKIN", "--png", "PNG"}, 2, "usage: skin-view"},
        RefusalCase{"NoArguments", {}, 2, "usage: skin-view [OPTIONS] SKIN"}),
    [](const auto& test) { return std::string(test.param.name); });

// Without a display the window cannot show: it says so instead of Qt's abort.
TEST_F(SkinViewTest, WindowWithoutADisplayIsRefused) {
    skin_view_test::writeSampleSkin(m_skin);
    const platform::testing::ScopedEnvironment display("DISPLAY", "");
    const platform::testing::ScopedEnvironment wayland("WAYLAND_DISPLAY", "");
    const platform::testing::ScopedEnvironment platform("QT_QPA_PLATFORM", "");
    const ToolRun ran = run({m_skin.string()});
    EXPECT_EQ(ran.exitCode, 1);
    EXPECT_EQ(ran.stderrText,
              "skin-view: no display to show the window on (set DISPLAY, or draw with --png)\n");
}

} // namespace
