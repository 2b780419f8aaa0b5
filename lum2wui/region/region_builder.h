#pragma once

#include <optional>

#include <QImage>
#include <QRegion>

#include "lum2wui/include/lum2wui.h"
#include "lum2wui/region/region_shape.h"

namespace lum2wui {

// The pixels (region coordinates, any sign) of `shape` over `picture`: the same set
// as cutting its blocks from its rectangle square by square with exclusive-or, but
// built from runs of pixels row by row. The cost grows with the rows that read
// picture pixels times their runs, never with the blocks' area: rows that read no
// picture pixel (above, below or beside the picture) are alike and go in as one
// band. A null picture has no pixels: every block lies beyond it.
QRegion buildRegion(const RegionShape& shape, const QImage& picture);

// The window region of `control` cut from `picture` (see regionShapeOf), which holds
// the picture's pixels from `origin` on: a decoded part of a larger picture that
// holds every pixel the shape reads inside the picture. Nothing for a control type
// whose window has its region removed.
std::optional<QRegion> controlRegion(const _struct_ctl& control, const QImage& picture,
                                     QPoint origin = QPoint());

} // namespace lum2wui
