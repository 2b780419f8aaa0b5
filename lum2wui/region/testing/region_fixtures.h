#pragma once

#include <initializer_list>

#include <QImage>
#include <QMargins>
#include <QRect>
#include <QRegion>

#include "lum2wui/include/lum2wui.h"

// Records and pictures for the region tests: records hold only the fields a case
// sets, pictures have a distinct colour per pixel, never magenta, except where a
// case paints magenta.
namespace lum2wui::testing {

// A picture of `size` whose pixels inside `magenta` are magenta.
QImage magentaSpots(QSize size, std::initializer_list<QRect> magenta);

// An image control (type 0) showing `cell` at its own size.
_struct_ctl plainControl(QRect cell);

// A button (type 1) whose cell holds `states` states side by side, showing `state`.
_struct_ctl buttonControl(QRect cell, int states, int state);

// An image control drawn ctlW x ctlH = `size` (adjustSize set) split as `splitType`
// with the margins left X1, top Y1, right X2, bottom Y2.
_struct_ctl splitControl(QRect cell, QSize size, QMargins margins, int splitType);

// True when both regions hold the same pixels (QRegion's == compares rectangles).
bool samePixels(const QRegion& a, const QRegion& b);

} // namespace lum2wui::testing
