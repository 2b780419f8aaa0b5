// Free-standing cells with a key colour left out, and the cell a control shows.
#include <limits>
#include <optional>

#include <QPainter>
#include <QPoint>
#include <QSize>

#include <gtest/gtest.h>

#include "lum2wui/drawing/tests/drawing_fixture.h"

namespace {

using lum2wui::testing::cellColour;
using lum2wui::testing::kMagenta;
using lum2wui_test::DrawingDocument;
using lum2wui_test::imageControl;
using lum2wui_test::kCanvas;
using lum2wui_test::kMissingImage;

class KeyedDrawing : public DrawingDocument {
protected:
    void SetUp() override {
        DrawingDocument::SetUp();
        // Cells (9, 6), (10, 6) magenta, (11, 6).
        add(imageControl(1, QRect(90, 60, 30, 10)));
        // Control 2 names an image whose file does not exist and control 3 an image number with no
        // entry; both must refuse to draw.
        _struct_ctl broken = imageControl(2, QRect(0, 0, 30, 10));
        broken.image = kMissingImage;
        add(broken);
        _struct_ctl orphan = imageControl(3, QRect(0, 0, 30, 10));
        orphan.image = 77;
        add(orphan);
        // A 100 x 60 canvas of kCanvas, a colour no cell has, so any pixel a draw touches shows.
        m_canvas = QImage(100, 60, QImage::Format_RGB32);
        m_canvas.fill(kCanvas);
    }

    // Draws through the natural-size form, or the stretched one when `stretch` is given.
    int draw(unsigned int id, QPoint at, std::uint32_t key, std::optional<QSize> stretch = {}) {
        // The painter lives for one call only, so each draw is finished before the test reads
        // m_canvas.
        QPainter painter(&m_canvas);
        return stretch ? wuiDrawImageById(handle(), id, &painter, at.x(), at.y(), stretch->width(),
                                          stretch->height(), key)
                       : wuiDrawImageById(handle(), id, &painter, at.x(), at.y(), key);
    }

    QImage m_canvas;
};

struct KeyCase {
    const char* name;
    std::uint32_t key;
    QRgb left, middle, right; // what shows of cells (9, 6), (10, 6), (11, 6)
};

class KeyColours : public KeyedDrawing, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyColours, LeaveOutTheKeyAtNaturalSizeAndStretched) {
    const KeyCase& c = GetParam();
    // At natural size the 30 x 10 cell lands at (5, 7): x 5..14 shows cell (9, 6), 15..24 cell
    // (10, 6), 25..34 cell (11, 6); (35, 7) and (5, 17) lie just outside.
    ASSERT_EQ(draw(1, {5, 7}, c.key), 1);
    EXPECT_EQ(m_canvas.pixel(5, 7), c.left) << c.name;
    EXPECT_EQ(m_canvas.pixel(20, 16), c.middle) << c.name;
    EXPECT_EQ(m_canvas.pixel(34, 16), c.right) << c.name;
    EXPECT_EQ(m_canvas.pixel(35, 7), kCanvas) << c.name;
    EXPECT_EQ(m_canvas.pixel(5, 17), kCanvas) << c.name;

    // Stretched to 60 x 20 at (0, 30): each cell 20 pixels wide.
    ASSERT_EQ(draw(1, {0, 30}, c.key, QSize(60, 20)), 1);
    EXPECT_EQ(m_canvas.pixel(5, 40), c.left) << c.name;
    EXPECT_EQ(m_canvas.pixel(30, 40), c.middle) << c.name;
    EXPECT_EQ(m_canvas.pixel(55, 49), c.right) << c.name;
    // x 60 is the first column past the 60-pixel stretched width.
    EXPECT_EQ(m_canvas.pixel(60, 40), kCanvas) << c.name;
}

const QRgb kLeftCell = cellColour(9, 6), kRightCell = cellColour(11, 6);

// Only the key's colour counts, not its alpha: magenta with alpha 0 still leaves magenta out, and
// a left-cell colour with alpha 0x12 leaves the left cell out.
const KeyCase kKeyCases[] = {
    {"magenta", 0xFFFF00FF, kLeftCell, kCanvas, kRightCell},
    {"magenta with another alpha", 0x00FF00FF, kLeftCell, kCanvas, kRightCell},
    {"a cell colour", 0xFF000000 | (kRightCell & 0xFFFFFF), kLeftCell, kMagenta, kCanvas},
    {"a cell colour with alpha 0x12", 0x12000000 | (kLeftCell & 0xFFFFFF), kCanvas, kMagenta,
     kRightCell},
    {"a colour no cell has", 0xFF0000FF, kLeftCell, kMagenta, kRightCell},
};

INSTANTIATE_TEST_SUITE_P(Cases, KeyColours, ::testing::ValuesIn(kKeyCases));

TEST_F(KeyedDrawing, TakingTurnsWithTwoKeysLeavesOutEachOnesColourOnly) {
    ASSERT_EQ(draw(1, {0, 0}, kMagenta), 1);
    ASSERT_EQ(draw(1, {0, 20}, kRightCell), 1);
    // Each draw uses only its own key: the third draw, magenta again, shows the right cell that
    // the second draw's key left out.
    ASSERT_EQ(draw(1, {40, 0}, kMagenta), 1);
    EXPECT_EQ(m_canvas.pixel(15, 5), kCanvas);
    EXPECT_EQ(m_canvas.pixel(25, 5), kRightCell);
    EXPECT_EQ(m_canvas.pixel(15, 25), kMagenta);
    EXPECT_EQ(m_canvas.pixel(25, 25), kCanvas);
    EXPECT_EQ(m_canvas.pixel(55, 5), kCanvas);
    EXPECT_EQ(m_canvas.pixel(65, 5), kRightCell);
}

struct RefusalCase {
    const char* name;
    unsigned int id;
    QPoint at;
    std::optional<QSize> stretch;
};

class DrawRefusals : public KeyedDrawing, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(DrawRefusals, AnswerZeroAndDrawNothing) {
    const RefusalCase& c = GetParam();
    // Twice: a picture that failed to load answers 0 on every call, not 1 after the
    // first (regression: a failure was reported as success once the picture was kept).
    EXPECT_EQ(draw(c.id, c.at, kMagenta, c.stretch), 0) << c.name;
    EXPECT_EQ(draw(c.id, c.at, kMagenta, c.stretch), 0) << c.name;
    // Comparing with a fresh canvas of kCanvas shows that no pixel changed in either call.
    QImage untouched(m_canvas.size(), QImage::Format_RGB32);
    untouched.fill(kCanvas);
    EXPECT_EQ(m_canvas, untouched) << c.name;
}

// Negative places or sizes, an unknown id and both kinds of missing picture each answer 0, in the
// natural-size and stretched forms.
const RefusalCase kRefusalCases[] = {
    {"x -1", 1, {-1, 0}, {}},
    {"y -1", 1, {0, -1}, {}},
    {"stretched with x -1", 1, {-1, 0}, QSize(10, 10)},
    {"cx -1", 1, {0, 0}, QSize(-1, 10)},
    {"cy -1", 1, {0, 0}, QSize(10, -1)},
    {"no such control", 9, {0, 0}, {}},
    {"a picture file that is missing", 2, {0, 0}, {}},
    {"a missing picture, stretched", 2, {0, 0}, QSize(10, 10)},
    {"no image entry", 3, {0, 0}, {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, DrawRefusals, ::testing::ValuesIn(kRefusalCases));

TEST_F(KeyedDrawing, NoPainterOrNoDocumentAnswersZero) {
    EXPECT_EQ(wuiDrawImageById(handle(), 1, nullptr, 0, 0, kMagenta), 0);
    EXPECT_EQ(wuiDrawImageById(handle(), 1, nullptr, 0, 0, 5, 5, kMagenta), 0);
    QPainter painter(&m_canvas);
    // Handle 0 and a handle that no open document has both answer 0 before any drawing.
    EXPECT_EQ(wuiDrawImageById(0, 1, &painter, 0, 0, kMagenta), 0);
    EXPECT_EQ(wuiDrawImageById(handle() + 1000, 1, &painter, 0, 0, kMagenta), 0);
}

TEST_F(KeyedDrawing, HiddenControlsAndEmptySizesAreStillDrawnAndAnswerOne) {
    // Hiding the control does not stop wuiDrawImageById; a 0 x 0 stretch answers 1 yet touches no
    // pixel.
    wuiSetVisiable(handle(), 1, 0);
    EXPECT_EQ(draw(1, {0, 0}, kMagenta), 1);
    EXPECT_EQ(m_canvas.pixel(5, 5), kLeftCell);
    EXPECT_EQ(draw(1, {50, 0}, kMagenta, QSize(0, 0)), 1);
    EXPECT_EQ(m_canvas.pixel(50, 0), kCanvas);
}

TEST_F(KeyedDrawing, StretchesToTheEndsOfIntDrawOnlyWhatTheCanvasShows) {
    const int far = std::numeric_limits<int>::max();
    // A stretch to int's maximum makes the first cell cover the whole canvas, so (99, 59) shows
    // cell (9, 6); origins at int's maximum answer 1 and leave it unchanged.
    EXPECT_EQ(draw(1, {0, 0}, kMagenta, QSize(far, far)), 1);
    EXPECT_EQ(m_canvas.pixel(99, 59), kLeftCell);
    EXPECT_EQ(draw(1, {far, far}, kMagenta, QSize(far, far)), 1);
    EXPECT_EQ(draw(1, {far, far}, kMagenta), 1);
    EXPECT_EQ(m_canvas.pixel(99, 59), kLeftCell);
}

TEST_F(KeyedDrawing, TheCellSizeComesFromTheRecord) {
    QPoint origin(-5, -5);
    QSize size(-5, -5);
    // Origin and size come from the record's cell, whatever they held before.
    wuiGetControlImageSizeById(handle(), 1, origin, size);
    EXPECT_EQ(origin, QPoint(90, 60));
    EXPECT_EQ(size, QSize(30, 10));
    // 65536 + 2 answers with control 2's cell, as its low 16 bits give, although that control's
    // picture file is missing.
    wuiGetControlImageSizeById(handle(), 65536 + 2, origin, size); // picture missing: still
    EXPECT_EQ(origin, QPoint(0, 0));
    EXPECT_EQ(size, QSize(30, 10));
    // An unknown id answers origin (0, 0) and size 0 x 0; handle 0 resets the origin too.
    wuiGetControlImageSizeById(handle(), 9, origin, size);
    EXPECT_EQ(origin, QPoint(0, 0));
    EXPECT_EQ(size, QSize(0, 0));
    origin = QPoint(1, 1);
    wuiGetControlImageSizeById(0, 1, origin, size);
    EXPECT_EQ(origin, QPoint(0, 0));
}

} // namespace
