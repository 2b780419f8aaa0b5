#pragma once

#include <optional>
#include <vector>

#include <QPoint>
#include <QRect>
#include <QSize>

#include "lum2wui/include/lum2wui.h"

namespace lum2wui {

// A block of squares whose picture pixels decide whether they are cut. Square
// (i, j) of the block, 0 <= i < size.width(), 0 <= j < size.height(), lies at
// at + (i, j) in the region and is cut when picture pixel source + (i, j) has a
// negative x or y, is the key colour, or (with cutsBeyondPicture) lies at or beyond
// the picture's right or bottom edge. Pixels, any sign.
struct CutBlock {
    QPoint at;
    QPoint source;
    QSize size;
    bool cutsBeyondPicture = false;
};

// A region as a starting rectangle and blocks of cut squares. Cutting toggles a
// square (exclusive-or): a square cut by two blocks is back in the region, and a
// square cut outside the rectangle is added to it.
struct RegionShape {
    QRect base;
    std::vector<CutBlock> blocks;
};

// The shape of the window region of `control`, by its kind:
// - a nine-part image control (adjustSize and splitType non-zero): ctlW x ctlH,
//   with the four corner blocks of the margins cut only for splitType 1;
// - any other image control: its cell, imgW x imgH, cut where the cell leaves
//   the picture;
// - a button: the image of state 0, imgW / stateCount wide, whatever state it
//   shows; with stateCount 0 there is no state image, and the shape is empty;
// - any other type: nothing, the window's region is to be removed.
std::optional<RegionShape> regionShapeOf(const _struct_ctl& control);

// The picture pixels the blocks of `shape` read, as one rectangle; empty when none.
QRect readArea(const RegionShape& shape);

} // namespace lum2wui
