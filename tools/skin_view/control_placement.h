#pragma once

#include <optional>

#include <QPoint>
#include <QRect>

#include "lum2wui/include/lum2wui.h"

namespace skin_view {

// Where skin-view puts one control's window inside its top-level window, so that the
// control shows where a host that places its windows from the control records would
// show it: at (ctlX, ctlY), whatever adjustPosition says.
struct ControlPlacement {
    QRect geometry;    // the control's window in the top-level window, pixels
    QPoint paintShift; // added to the painter's origin before the library paints: the
                       // library draws a positioned plain or nine-part control at (ctlX, ctlY) of
                       // its painter, while its window already stands there
};

// The placement of `control`, or nothing when the library draws nothing for it (a type
// other than image control and button, a split kind above 3, a button of no states).
// Sizes are those the library gives the window on its first paint:
// - button: one state image (imgW / stateCount x imgH), or (ctlW x ctlH) with
//   adjustPosition, since every draw then moves it to its control rectangle;
// - plain image control: the cell, or (ctlW x ctlH) with adjustSize;
// - nine-part grid: (ctlW x ctlH), the grid filling its window (with adjustPosition the
//   library draws it at (ctlX, ctlY) of the painter, as a plain control);
// - bars: they run from (ctlX, ctlY) of their window to its far edge, so their window
//   starts at the top-level window's origin and ends where the bar ends.
std::optional<ControlPlacement> placementOf(const _struct_ctl& control);

} // namespace skin_view
