#pragma once

#include <QImage>
#include <QRect>
#include <QRectF>

#include "lum2wui/drawing/split_layout.h"

class QPainter;

namespace lum2wui {

// Parts of a source rectangle that lie outside the picture draw nothing: what is
// under them stays as it was. Every function draws with the painter's current
// settings; SmoothDrawing sets those of the library for one call.

// Draws `source` of `picture` into `target` (painter pixels), stretched when the
// sizes differ. Nothing for an empty source or target.
void drawPiece(QPainter& painter, const QImage& picture, const QRect& source, const QRectF& target);

// Draws the tiles of `run` that can show through the painter's clip and device. The
// cost grows with the painted area, not with the number of tiles, and no image larger
// than the picture's part inside the source (or a small tile) is made. `scale` is how
// many pixels of `picture` make one pixel of the run's source (2 for a picture's twin
// of twice its size): the run is laid out in source pixels either way.
void drawRun(QPainter& painter, const QImage& picture, const PieceRun& run, int scale = 1);

// Smooth (bicubic-like) scaling for the host's painter while it lives; the painter's
// own settings come back afterwards.
class SmoothDrawing {
public:
    explicit SmoothDrawing(QPainter& painter);
    ~SmoothDrawing();
    SmoothDrawing(const SmoothDrawing&) = delete;
    SmoothDrawing& operator=(const SmoothDrawing&) = delete;

private:
    QPainter& m_painter;
};

} // namespace lum2wui
