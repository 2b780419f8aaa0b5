// The pieces of split controls as geometry: which part of the cell goes where, how
// many tiles, in which order, and what untrusted records leave out.
#include "lum2wui/drawing/split_layout.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

using lum2wui::PieceRun;
using lum2wui::splitRuns;

struct Cell {
    int x, y, w, h;
};
struct Margins {
    int x1, x2, y1, y2;
};

_struct_ctl splitControl(std::uint8_t splitType, Cell cell, Margins margins,
                         QPoint position = QPoint(0, 0), bool adjustPosition = false) {
    _struct_ctl control{};
    control.adjustSize = 1;
    control.splitType = splitType;
    control.imgX = std::uint16_t(cell.x);
    control.imgY = std::uint16_t(cell.y);
    control.imgW = std::uint16_t(cell.w);
    control.imgH = std::uint16_t(cell.h);
    control.splitX1 = std::uint16_t(margins.x1);
    control.splitX2 = std::uint16_t(margins.x2);
    control.splitY1 = std::uint16_t(margins.y1);
    control.splitY2 = std::uint16_t(margins.y2);
    control.ctlX = std::uint16_t(position.x());
    control.ctlY = std::uint16_t(position.y());
    control.adjustPosition = adjustPosition ? 1 : 0;
    return control;
}

PieceRun run(QRect source, QPoint first, int columns = 1, int rows = 1) {
    return {source, first, columns, rows};
}

std::vector<PieceRun> offsetBy(std::vector<PieceRun> runs, QPoint offset) {
    for (PieceRun& piece : runs) {
        piece.firstTarget += offset;
    }
    return runs;
}

// Cell (10, 20) 30 x 30 with margins of 10: a 10 x 10 middle. Window 45 x 35.
const _struct_ctl kNinePart = splitControl(1, {10, 20, 30, 30}, {10, 10, 10, 10});
const QSize kNinePartWindow(45, 35);

const PieceRun kMiddle = run({20, 30, 10, 10}, {10, 10}, 3, 2); // (45-20)/10+1, (35-20)/10+1
const std::vector<PieceRun> kBorders = {
    run({20, 20, 10, 10}, {10, 0}, 5),     // top edge: 45/10+1 tiles
    run({20, 40, 10, 10}, {10, 25}, 5),    // bottom edge at CH - Y2
    run({10, 30, 10, 10}, {0, 10}, 1, 4),  // left edge: 35/10+1 tiles
    run({30, 30, 10, 10}, {35, 10}, 1, 4), // right edge at CW - X2
    run({10, 20, 10, 10}, {0, 0}), // corners: top left, top right, bottom left, bottom right
    run({30, 20, 10, 10}, {35, 0}),        run({10, 40, 10, 10}, {0, 25}),
    run({30, 40, 10, 10}, {35, 25}),
};

std::vector<PieceRun> withMiddle(const std::vector<PieceRun>& borders) {
    std::vector<PieceRun> runs{kMiddle};
    runs.insert(runs.end(), borders.begin(), borders.end());
    return runs;
}

struct SplitCase {
    const char* name;
    _struct_ctl control;
    QSize window;
    unsigned char mode;
    std::vector<PieceRun> expected;
};

class SplitLayout : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitLayout, GivesThePiecesInDrawingOrder) {
    const SplitCase& c = GetParam();
    EXPECT_EQ(splitRuns(c.control, c.window, c.mode), c.expected) << c.name;
}

const SplitCase kSplitCases[] = {
    {"nine-part mode 0: middle, edges, corners", kNinePart, kNinePartWindow, 0,
     withMiddle(kBorders)},
    {"nine-part mode 1 leaves the middle out", kNinePart, kNinePartWindow, 1, kBorders},
    // Regression: modes above 2 drew the middle; only mode 0 has one.
    {"nine-part: any mode but 0 and 2 draws like 1", kNinePart, kNinePartWindow, 7, kBorders},
    {"nine-part mode 2 tiles the whole cell from the corner",
     kNinePart,
     kNinePartWindow,
     2,
     {run({10, 20, 30, 30}, {0, 0}, 2, 2)}},
    {"nine-part with adjustPosition: the whole grid at (ctlX, ctlY)",
     splitControl(1, {10, 20, 30, 30}, {10, 10, 10, 10}, {5, 7}, true), kNinePartWindow, 0,
     offsetBy(withMiddle(kBorders), {5, 7})},
    {"nine-part mode 2 with adjustPosition moves alike",
     splitControl(1, {10, 20, 30, 30}, {10, 10, 10, 10}, {5, 7}, true),
     kNinePartWindow,
     2,
     {run({10, 20, 30, 30}, {5, 7}, 2, 2)}},
    {"nine-part without adjustPosition ignores the control position",
     splitControl(1, {10, 20, 30, 30}, {10, 10, 10, 10}, {5, 7}, false), kNinePartWindow, 0,
     withMiddle(kBorders)},
    {"middle of width and height 0 tiles in steps of 512",
     splitControl(1, {0, 0, 20, 20}, {10, 10, 10, 10}),
     QSize(1100, 600),
     0,
     {run({10, 10, 512, 512}, {10, 10}, 3, 2), run({10, 0, 512, 10}, {10, 0}, 3),
      run({10, 10, 512, 10}, {10, 590}, 3), run({0, 10, 10, 512}, {0, 10}, 1, 2),
      run({10, 10, 10, 512}, {1090, 10}, 1, 2), run({0, 0, 10, 10}, {0, 0}),
      run({10, 0, 10, 10}, {1090, 0}), run({0, 10, 10, 10}, {0, 590}),
      run({10, 10, 10, 10}, {1090, 590})}},
    {"a window narrower than the margins: tile counts truncate toward zero",
     splitControl(1, {0, 0, 30, 30}, {10, 10, 10, 10}),
     QSize(13, 9),
     0,
     // middle: (13-20)/10+1 = 1 column, (9-20)/10+1 = 0 rows: no middle
     {run({10, 0, 10, 10}, {10, 0}, 2), run({10, 20, 10, 10}, {10, -1}, 2),
      run({0, 10, 10, 10}, {0, 10}, 1, 1), run({20, 10, 10, 10}, {3, 10}, 1, 1),
      run({0, 0, 10, 10}, {0, 0}), run({20, 0, 10, 10}, {3, 0}), run({0, 20, 10, 10}, {0, -1}),
      run({20, 20, 10, 10}, {3, -1})}},
    {"horizontal bar: 100-pixel window, 30-pixel middle, 4 middle tiles",
     splitControl(2, {4, 6, 50, 12}, {10, 10, 3, 3}, {2, 8}),
     QSize(100, 40),
     0,
     {run({14, 6, 30, 12}, {12, 8}, 4), run({4, 6, 10, 12}, {2, 8}),
      run({44, 6, 10, 12}, {90, 8})}},
    {"horizontal bar ignores the mode and starts at (ctlX, ctlY) without adjustPosition",
     splitControl(2, {4, 6, 50, 12}, {10, 10, 3, 3}, {2, 8}),
     QSize(100, 40),
     2,
     {run({14, 6, 30, 12}, {12, 8}, 4), run({4, 6, 10, 12}, {2, 8}),
      run({44, 6, 10, 12}, {90, 8})}},
    {"vertical bar: 100-pixel window, 30-pixel middle",
     splitControl(3, {4, 6, 12, 50}, {3, 3, 10, 10}, {2, 8}),
     QSize(40, 100),
     1,
     {run({4, 16, 12, 30}, {2, 18}, 1, 4), run({4, 6, 12, 10}, {2, 8}),
      run({4, 46, 12, 10}, {2, 90})}},
    {"bar margins of 0 leave the caps out",
     splitControl(2, {0, 0, 8, 4}, {0, 0, 0, 0}),
     QSize(20, 4),
     0,
     {run({0, 0, 8, 4}, {0, 0}, 3)}},
    {"tiled mode with an empty cell draws nothing (no division by zero)",
     splitControl(1, {5, 5, 0, 0}, {10, 10, 10, 10}),
     QSize(40, 40),
     2,
     {}},
    {"negative middles leave out every piece that has them",
     splitControl(1, {0, 0, 15, 15}, {10, 10, 10, 10}),
     QSize(40, 40),
     0,
     {run({0, 0, 10, 10}, {0, 0}), run({5, 0, 10, 10}, {30, 0}), run({0, 5, 10, 10}, {0, 30}),
      run({5, 5, 10, 10}, {30, 30})}},
    {"margins of 0: no edges or corners, only the middle",
     splitControl(1, {0, 0, 10, 10}, {0, 0, 0, 0}),
     QSize(25, 15),
     0,
     {run({0, 0, 10, 10}, {0, 0}, 3, 2)}},
    {"an empty window still draws one tile of each piece",
     splitControl(2, {0, 0, 50, 12}, {10, 10, 0, 0}),
     QSize(0, 0),
     0,
     {run({10, 0, 30, 12}, {10, 0}, 1), run({0, 0, 10, 12}, {0, 0}),
      run({40, 0, 10, 12}, {-10, 0})}},
    {"split type above 3 draws nothing",
     splitControl(4, {0, 0, 30, 30}, {10, 10, 10, 10}),
     QSize(100, 100),
     0,
     {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, SplitLayout, ::testing::ValuesIn(kSplitCases));

TEST(SplitLayoutScale, AOnePixelMiddleInA4kWindowIsOneRunPerPiece) {
    const auto runs =
        splitRuns(splitControl(1, {0, 0, 21, 21}, {10, 10, 10, 10}), QSize(3840, 2160), 0);
    ASSERT_EQ(runs.size(), 9u);
    EXPECT_EQ(runs[0], run({10, 10, 1, 1}, {10, 10}, 3821, 2141));
    EXPECT_EQ(runs[1].columns, 3841);
}

TEST(SplitLayoutScale, TheLargestCellsAndMarginsStayInRange) {
    const auto runs = splitRuns(splitControl(1, {65535, 65535, 65535, 65535}, {1, 1, 65535, 65535}),
                                QSize(16777215, 16777215), 0);
    // Middle width 65533, middle height 65535 - 131070 < 0: no middle, no side edges.
    ASSERT_EQ(runs.size(), 6u);
    EXPECT_EQ(runs[0], run({65536, 65535, 65533, 65535}, {1, 0}, 16777215 / 65533 + 1));
}

} // namespace
