#pragma once

#include <QImage>
#include <QRect>

#include "update/ui/skin_bitmaps.h"

class QPainter;

namespace update_ui {

// The whole percent (0 to 100) the download list shows for a progress fraction.
// Fractions come from downloads and from the unpacking library: NaN counts as 0
// and values outside 0..1 are clamped, so the bar never runs past its frame.
// 99 already shows as 100.
int percentFromFraction(float fraction);

// How many segments fill the bar for `percent` (0 to 100): the filled width
// (percent / 100 of the frame width, truncated) in whole segments, less two for
// the frame's ends; 0 when that is not positive or a width is not positive.
int segmentCount(int percent, int frameWidth, int segmentWidth);

// Draws a progress cell: the frame unscaled at the cell's left, centred
// vertically on the segment's height, segmentCount() segments from one pixel
// inside it, and "<percent> %" at the cell's right. Sizes and places come from the
// pictures; on dense screens their twins are drawn there. Draws nothing when the
// frame or the segment is missing (null).
void paintProgressCell(QPainter& painter, const QRect& cell, const SkinBitmaps& frame,
                       const SkinBitmaps& segment, int percent);

} // namespace update_ui
