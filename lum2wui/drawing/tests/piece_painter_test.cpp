// Pieces and runs of tiles on pixels: every tile of a run lands where a tile-by-tile
// reference puts it, parts of sources outside the picture leave the canvas alone,
// stretched pieces take nothing from beyond their source, and huge runs stay cheap.
#include "lum2wui/drawing/piece_painter.h"

#include <chrono>
#include <optional>

#include <QPainter>

#include <gtest/gtest.h>

namespace {

using lum2wui::drawPiece;
using lum2wui::drawRun;
using lum2wui::PieceRun;
using lum2wui::SmoothDrawing;

// Grey fill for every canvas. The numbered picture always has blue 200, so none of its pixels
// equals this grey, and any pixel still grey shows that nothing was drawn there.
constexpr QRgb kCanvas = qRgb(128, 128, 128);

// Every pixel of the picture has its own colour, so a canvas pixel tells its source.
QImage numberedPicture(int width = 40, int height = 30) {
    // At the default 40 x 30, red x*6 reaches at most 234 and green y*8 at most 232, so each
    // channel fits in a byte and no two pixels share a colour. For example, pixel (5, 6) is
    // qRgb(30, 48, 200).
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            picture.setPixel(x, y, qRgb(x * 6, y * 8, 200));
        }
    }
    return picture;
}

QImage canvas(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(kCanvas);
    return image;
}

// The run drawn tile by tile and pixel by pixel, through `transform`, inside `clip`.
QImage referenceRun(QSize size, const QImage& picture, const PieceRun& run, QPoint shift,
                    std::optional<QRect> clip) {
    QImage image = canvas(size);
    // The clip is in canvas coordinates, after the shift, and is cut down to the canvas. Without a
    // clip, the whole canvas counts.
    const QRect area = clip.value_or(image.rect()) & image.rect();
    // Tile (i, j) sits i source widths right and j source heights down from firstTarget. In "small
    // tiles", source (3, 4, 7, 5) at (11, 9) puts tile (2, 1) at (25, 14), starting with picture
    // pixel (3, 4). The cost is columns * rows * source area, so the cases keep that product
    // small.
    for (int i = 0; i < run.columns; ++i) {
        for (int j = 0; j < run.rows; ++j) {
            for (int sx = 0; sx < run.source.width(); ++sx) {
                for (int sy = 0; sy < run.source.height(); ++sy) {
                    const QPoint from = run.source.topLeft() + QPoint(sx, sy);
                    const QPoint to =
                        run.firstTarget + shift +
                        QPoint(i * run.source.width() + sx, j * run.source.height() + sy);
                    // Source pixels outside the picture are skipped rather than read, so those
                    // parts of a tile keep the grey canvas.
                    if (picture.rect().contains(from) && area.contains(to)) {
                        image.setPixel(to, picture.pixel(from));
                    }
                }
            }
        }
    }
    return image;
}

struct RunCase {
    const char* name;
    // shift is the painter's translation. clip, when set, is in canvas coordinates.
    PieceRun run;
    QPoint shift;
    std::optional<QRect> clip;
};

class RunPixels : public ::testing::TestWithParam<RunCase> {};

TEST_P(RunPixels, MatchTileByTileDrawing) {
    const RunCase& c = GetParam();
    const QImage picture = numberedPicture();
    const QSize size(200, 150);
    QImage drawn = canvas(size);
    {
        QPainter painter(&drawn);
        // setClipRect works in the translated coordinates, so the clip is moved back by the shift
        // to land at c.clip on the canvas. For example, shift (13, -7) turns clip (20, 10) into
        // (7, 17), which the translation maps back to (20, 10).
        painter.translate(c.shift);
        if (c.clip) {
            painter.setClipRect(c.clip->translated(-c.shift));
        }
        SmoothDrawing settings(painter);
        // The enclosing block ends the painter before the canvas is compared.
        drawRun(painter, picture, c.run);
    }
    EXPECT_EQ(drawn, referenceRun(size, picture, c.run, c.shift, c.clip)) << c.name;
}

// "keep their phase": the run starts at (-50, -40) with 6 x 5 tiles, and 50 mod 6 = 2 while 40 mod
// 5 = 0. So canvas (0, 0) must show source column 2, row 0, which is picture pixel (4, 2). In
// "huge tiles", only the picture's 40 x 30 pixels exist, landing at (10, 10) through (49, 39).
const RunCase kRunCases[] = {
    {"one-pixel tiles over the whole canvas", {{5, 6, 1, 1}, {0, 0}, 300, 200}, {}, {}},
    {"small tiles from the middle of the picture", {{3, 4, 7, 5}, {11, 9}, 20, 20}, {}, {}},
    {"a few tiles drawn one by one", {{3, 4, 30, 20}, {-12, 17}, 2, 3}, {}, {}},
    {"tiles reaching past the picture's right and bottom edges",
     {{35, 26, 9, 7}, {2, 3}, 25, 22},
     {},
     {}},
    {"tiles starting left of and above the picture", {{-4, -3, 8, 6}, {0, 0}, 30, 30}, {}, {}},
    {"a source wholly outside the picture draws nothing", {{50, 0, 5, 5}, {0, 0}, 40, 30}, {}, {}},
    {"huge tiles, mostly outside the picture", {{-100, -50, 1200, 1000}, {-90, -40}, 3, 2}, {}, {}},
    {"tiles starting off the canvas keep their phase", {{2, 2, 6, 5}, {-50, -40}, 60, 50}, {}, {}},
    {"a moved painter and a clip", {{1, 1, 4, 3}, {0, 0}, 60, 60}, {13, -7}, QRect(20, 10, 90, 70)},
    {"a vertical run of one column", {{0, 5, 12, 3}, {30, 4}, 1, 60}, {}, {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, RunPixels, ::testing::ValuesIn(kRunCases));

// Red and green columns between blue ones: the blue must not bleed into a stretch
// of the red and green source.
QImage stripedPicture() {
    // Columns are blue, red, green, blue. Only the middle two are used as a source in the first
    // piece test, so blue is next to that source on both sides.
    QImage picture(4, 2, QImage::Format_RGB32);
    const QRgb columns[] = {qRgb(0, 0, 255), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
    for (int x = 0; x < 4; ++x) {
        for (int y = 0; y < 2; ++y) {
            picture.setPixel(x, y, columns[x]);
        }
    }
    return picture;
}

TEST(PiecePixels, AStretchedPieceTakesNothingFromBeyondItsSource) {
    QImage drawn = canvas(QSize(60, 30));
    {
        QPainter painter(&drawn);
        SmoothDrawing settings(painter);
        // The 2-pixel source becomes 40 pixels wide, twenty times over. Red should fill x 10..29
        // and green x 30..49.
        drawPiece(painter, stripedPicture(), QRect(1, 0, 2, 2), QRectF(10, 5, 40, 20));
    }
    for (int y = 5; y < 25; ++y) {
        // The piece's edge columns are the ones where filtering could mix in the blue neighbours,
        // columns 0 and 3.
        EXPECT_EQ(qBlue(drawn.pixel(10, y)), 0) << y;
        EXPECT_EQ(qBlue(drawn.pixel(49, y)), 0) << y;
        EXPECT_EQ(drawn.pixel(12, y), qRgb(255, 0, 0)) << y;
        EXPECT_EQ(drawn.pixel(47, y), qRgb(0, 255, 0)) << y;
    }
    // One pixel past each side of the 40 x 20 target must stay grey.
    EXPECT_EQ(drawn.pixel(9, 10), kCanvas);
    EXPECT_EQ(drawn.pixel(50, 10), kCanvas);
    EXPECT_EQ(drawn.pixel(30, 4), kCanvas);
    EXPECT_EQ(drawn.pixel(30, 25), kCanvas);
}

TEST(PiecePixels, APieceHalfOutsideThePictureStretchesOnlyItsInsideHalf) {
    QImage drawn = canvas(QSize(60, 30));
    {
        QPainter painter(&drawn);
        SmoothDrawing settings(painter);
        // Columns 2 and 3 are in the picture, 4 and 5 are not.
        drawPiece(painter, stripedPicture(), QRect(2, 0, 4, 2), QRectF(0, 0, 40, 20));
    }
    EXPECT_EQ(drawn.pixel(2, 10), qRgb(0, 255, 0));
    EXPECT_EQ(drawn.pixel(17, 10), qRgb(0, 0, 255));
    EXPECT_EQ(drawn.pixel(21, 10), kCanvas);
    EXPECT_EQ(drawn.pixel(39, 10), kCanvas);
}

TEST(PiecePixels, NaturalSizePiecesCopyPixelsExactly) {
    const QImage picture = numberedPicture();
    QImage drawn = canvas(QSize(50, 40));
    {
        QPainter painter(&drawn);
        SmoothDrawing settings(painter);
        drawPiece(painter, picture, QRect(5, 6, 10, 8), QRectF(20, 30, 10, 8));
    }
    EXPECT_EQ(drawn.pixel(20, 30), picture.pixel(5, 6));
    // (29, 37) is (20 + 9, 30 + 7), so it must equal picture (5 + 9, 6 + 7).
    EXPECT_EQ(drawn.pixel(29, 37), picture.pixel(14, 13));
    EXPECT_EQ(drawn.pixel(19, 30), kCanvas);
}

TEST(PiecePixels, EmptySourcesAndTargetsDrawNothing) {
    const QImage picture = numberedPicture();
    QImage drawn = canvas(QSize(20, 20));
    {
        QPainter painter(&drawn);
        // This runs without SmoothDrawing. A zero-width source, a zero-width target and a run of
        // zero columns must each leave the canvas equal to a fresh one.
        drawPiece(painter, picture, QRect(0, 0, 0, 5), QRectF(0, 0, 10, 10));
        drawPiece(painter, picture, QRect(0, 0, 5, 5), QRectF(0, 0, 0, 10));
        drawRun(painter, picture, PieceRun{{0, 0, 5, 5}, {0, 0}, 0, 3});
    }
    EXPECT_EQ(drawn, canvas(QSize(20, 20)));
}

// Generous bound: either run takes milliseconds; tile-by-tile drawing of the first
// (8 million tiles) or a 65535-pixel-square tile would take far longer or fail.
TEST(RunCost, HugeRunsOnA4kCanvasAreBoundByItsArea) {
    const QImage picture = numberedPicture();
    QImage drawn = canvas(QSize(3840, 2160));
    const auto start = std::chrono::steady_clock::now();
    {
        QPainter painter(&drawn);
        SmoothDrawing settings(painter);
        // This run has 3841 x 2161 one-pixel tiles, which more than covers the canvas with picture
        // pixel (7, 7).
        drawRun(painter, picture, PieceRun{{7, 7, 1, 1}, {0, 0}, 3841, 2161});
        // This run is drawn over the first. Its 65535-pixel source holds only the picture's 40 x
        // 30 pixels, which land at (0, 0) through (39, 29). Tile (1, 0) starts at x = 65535, off
        // the canvas.
        drawRun(painter, picture, PieceRun{{0, 0, 65535, 65535}, {0, 0}, 2, 2});
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(drawn.pixel(3839, 2159), picture.pixel(7, 7));
    EXPECT_EQ(drawn.pixel(39, 29), picture.pixel(39, 29));
    // (40, 29) lies just past the second run's picture pixels, so it keeps the first run's colour.
    EXPECT_EQ(drawn.pixel(40, 29), picture.pixel(7, 7));
}

} // namespace
