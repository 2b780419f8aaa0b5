#pragma once

#include <vector>

#include <QPoint>
#include <QRect>
#include <QSize>

#include "lum2wui/include/lum2wui.h"

namespace lum2wui {

// One piece of a split picture repeated over a grid of tiles, each at the piece's own
// size: tile (column i, row j) shows `source` with its top left at
// firstTarget + (i * source.width(), j * source.height()). Tiles of one run never
// overlap each other.
struct PieceRun {
    QRect source;       // picture pixels; may reach outside the picture
    QPoint firstTarget; // painter pixels of tile (0, 0)
    int columns = 0;    // > 0
    int rows = 0;       // > 0

    bool operator==(const PieceRun&) const = default;
};

// The runs that draw an image control split over a window whose client area is
// `client`, in drawing order: later runs cover earlier ones where they overlap, and
// tiles run past the far border until a later run covers them. `mode` is a nine-part
// control's drawing mode (0 everything, 2 the whole cell tiled, any other value the
// borders and corners only); bars ignore it.
//
// Middles of width or height 0 are taken as 512 pixels. Pieces with a non-positive
// width or height (a zero margin, a negative middle when the margins pass the cell)
// and tile counts that come out 0 or negative give no run, so untrusted records never
// divide by zero. Nine-part controls with adjustPosition set are drawn whole at
// (ctlX, ctlY), every piece offset alike, as plain controls are; bars always start at
// (ctlX, ctlY) and end at the window's far edge. Empty for other split types.
std::vector<PieceRun> splitRuns(const _struct_ctl& control, QSize client, unsigned char mode);

} // namespace lum2wui
