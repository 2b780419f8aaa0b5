// Pictures with a twin of twice their size (NAME@2x.EXT beside NAME.EXT): drawn from
// the twin on devices of ratio 1.5 and above, from the picture below it; keyed and cut
// into regions the same way at every ratio. Pictures of any ratio here, and the host's
// widgets at the ratio this process runs at (QT_SCALE_FACTOR, set by CTest per run).
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <QWidget>

#include <gtest/gtest.h>

#include "lum2wui/drawing/tests/drawing_fixture.h"

namespace {

using lum2wui::testing::cellColour;
using lum2wui::testing::kMagenta;
using lum2wui_test::DrawingDocument;
using lum2wui_test::HostWindow;
using lum2wui_test::imageControl;
using lum2wui_test::kCanvas;
using lum2wui_test::kCell;
using lum2wui_test::kMagentaCell;

// Only the twin has it: the top left quarter of every cell but the magenta one.
constexpr QRgb kMarker = qRgb(7, 200, 9);
constexpr QSize kShown(30, 10); // cells (9, 6), (10, 6) magenta, (11, 6)

// The fixture's picture at twice the size, marked.
QImage twinPicture() {
    QImage twin = lum2wui::testing::cellPicture(12, 8, QSize(kCell * 2, kCell * 2));
    lum2wui::testing::paintMagenta(twin,
                                   QRect(kMagentaCell.topLeft() * 2, kMagentaCell.size() * 2));
    QPainter painter(&twin);
    for (int x = 0; x < twin.width(); x += kCell * 2) {
        for (int y = 0; y < twin.height(); y += kCell * 2) {
            if (twin.pixel(x, y) != kMagenta) {
                painter.fillRect(x, y, kCell, kCell, kMarker);
            }
        }
    }
    return twin;
}

// The region the picture's magenta cell cuts, in logical pixels at every ratio.
const QRegion kRegion = QRegion(0, 0, kCell, kCell) + QRegion(2 * kCell, 0, kCell, kCell);

struct Probe {
    int x;             // logical pixel of the shown cells, on row 2 of them
    QRgb sharp, plain; // what shows from the twin, from the picture
};

// Marked and unmarked quarters of cells (9, 6) and (11, 6), and the magenta cell,
// whose colour `magenta` stands for: the canvas when keyed, magenta when not.
std::vector<Probe> probes(QRgb magenta) {
    return {{2, kMarker, cellColour(9, 6)},
            {7, cellColour(9, 6), cellColour(9, 6)},
            {15, magenta, magenta},
            {22, kMarker, cellColour(11, 6)},
            {27, cellColour(11, 6), cellColour(11, 6)}};
}

// The device pixel at `ratio` that shows the middle of logical pixel (x, 2).
QRgb shown(const QImage& picture, int x, qreal ratio) {
    return picture.pixel(int(std::floor((x + 0.5) * ratio)), int(std::floor(2.5 * ratio)));
}

void expectDrawnFrom(const QImage& picture, qreal ratio, bool sharp, QRgb magenta) {
    for (const Probe& probe : probes(magenta)) {
        EXPECT_EQ(shown(picture, probe.x, ratio), sharp ? probe.sharp : probe.plain)
            << "at " << probe.x << ", ratio " << ratio;
    }
}

qreal processRatio() {
    const char* factor = std::getenv("QT_SCALE_FACTOR");
    return factor != nullptr ? std::atof(factor) : 1.0;
}

class SharpPicture : public DrawingDocument {
protected:
    void SetUp() override {
        DrawingDocument::SetUp();
        _struct_ctl record = imageControl(
            1, QRect(kMagentaCell.x() - kCell, kMagentaCell.y(), kShown.width(), kShown.height()));
        record.needSetRgn = 1;
        m_control = &add(record);
    }

    std::filesystem::path twinPath() const { return folder() / "cells@2x.png"; }

    // A canvas of kShown at `ratio` with control 1 drawn keyed (magenta left out) or
    // painted as its window's picture.
    QImage drawAt(qreal ratio, bool keyed) {
        QImage canvas(kShown * ratio, QImage::Format_RGB32);
        canvas.setDevicePixelRatio(ratio);
        canvas.fill(kCanvas);
        QPainter painter(&canvas);
        if (keyed) {
            EXPECT_EQ(wuiDrawImageById(handle(), 1, &painter, 0, 0, kMagenta), 1);
        } else {
            QWidget window;
            m_control->rgnApplied = 0; // a new window: cut its region on this paint
            wuiPaintControl(&window, &painter, handle(), 1, 0, false, false);
            EXPECT_EQ(window.mask(), kRegion) << "ratio " << ratio;
        }
        return canvas;
    }

    _struct_ctl* m_control = nullptr;
};

TEST_F(SharpPicture, TheTwinIsDrawnFromRatioOneAndAHalfOn) {
    lum2wui::testing::writePng(twinPicture(), twinPath());
    for (const qreal ratio : {1.0, 1.25, 1.5, 2.0}) {
        for (const bool keyed : {true, false}) {
            SCOPED_TRACE(keyed ? "keyed" : "painted");
            expectDrawnFrom(drawAt(ratio, keyed), ratio, ratio >= 1.5, keyed ? kCanvas : kMagenta);
        }
    }
}

// Twins that cannot be used: the picture is drawn at every ratio.
struct Unusable {
    const char* name;
    void (*plant)(const std::filesystem::path& twin);
};

const Unusable kUnusable[] = {
    {"OnePixelTooWide",
     [](const std::filesystem::path& twin) {
         lum2wui::testing::writePng(twinPicture().copy(0, 0, 241, 160), twin);
     }},
    {"ThePicturesOwnSize",
     [](const std::filesystem::path& twin) {
         lum2wui::testing::writePng(twinPicture().scaled(120, 80), twin);
     }},
    {"Fifo", [](const std::filesystem::path& twin) { ASSERT_EQ(::mkfifo(twin.c_str(), 0600), 0); }},
    {"AFolder", [](const std::filesystem::path& twin) { std::filesystem::create_directory(twin); }},
};

class UnusableTwin : public SharpPicture, public ::testing::WithParamInterface<Unusable> {};

TEST_P(UnusableTwin, FallsBackToThePicture) {
    GetParam().plant(twinPath());
    for (const qreal ratio : {1.0, 1.5, 2.0}) {
        for (const bool keyed : {true, false}) {
            SCOPED_TRACE(keyed ? "keyed" : "painted");
            expectDrawnFrom(drawAt(ratio, keyed), ratio, false, keyed ? kCanvas : kMagenta);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Twins, UnusableTwin, ::testing::ValuesIn(kUnusable),
                         [](const auto& twin) { return std::string(twin.param.name); });

// Split controls over a window: a nine-part grid whose corners show at natural size,
// and a bar wide enough that its middle cells are laid as a tiled pattern.
struct SplitCase {
    const char* name;
    QRect cells;
    std::uint8_t splitType;
    QSize window;
    std::vector<Probe> probes; // on window row 2
};

const SplitCase kSplits[] = {
    {"Grid",
     {0, 0, 30, 30},
     1,
     {100, 60},
     {{2, kMarker, cellColour(0, 0)},
      {7, cellColour(0, 0), cellColour(0, 0)},
      {92, kMarker, cellColour(2, 0)},
      {97, cellColour(2, 0), cellColour(2, 0)}}},
    {"TiledBar",
     {0, 30, 30, 10},
     2,
     {400, 10},
     {{2, kMarker, cellColour(0, 3)},
      {202, kMarker, cellColour(1, 3)},
      {207, cellColour(1, 3), cellColour(1, 3)},
      {392, kMarker, cellColour(2, 3)}}},
};

class SharpSplit : public SharpPicture, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(SharpSplit, DrawsItsPiecesFromTheTwin) {
    const SplitCase& c = GetParam();
    lum2wui::testing::writePng(twinPicture(), twinPath());
    _struct_ctl record = imageControl(2, c.cells);
    record.adjustSize = 1;
    record.splitType = c.splitType;
    add(record);
    QWidget window;
    window.resize(c.window);
    for (const qreal ratio : {1.0, 1.25, 1.5, 2.0}) {
        QImage canvas(c.window * ratio, QImage::Format_RGB32);
        canvas.setDevicePixelRatio(ratio);
        canvas.fill(kCanvas);
        {
            QPainter painter(&canvas);
            wuiPaintControl(&window, &painter, handle(), 2, 0, false, false);
        }
        for (const Probe& probe : c.probes) {
            EXPECT_EQ(shown(canvas, probe.x, ratio), ratio >= 1.5 ? probe.sharp : probe.plain)
                << "at " << probe.x << ", ratio " << ratio;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Controls, SharpSplit, ::testing::ValuesIn(kSplits),
                         [](const auto& split) { return std::string(split.param.name); });

// The host's window at this process's ratio, photographed with grab(), which paints it
// through its own paint handling as the screen would.
TEST_F(SharpPicture, WidgetsAtTheScreensRatio) {
    const qreal ratio = processRatio();
    lum2wui::testing::writePng(twinPicture(), twinPath());
    HostWindow window(handle(), 1);
    window.resize(kShown);
    const QPixmap photo = window.grab();
    ASSERT_DOUBLE_EQ(photo.devicePixelRatio(), ratio) << "the scale factor took no effect";
    expectDrawnFrom(photo.toImage(), ratio, ratio >= 1.5, kMagenta);
    EXPECT_EQ(window.mask(), kRegion);
}

} // namespace
