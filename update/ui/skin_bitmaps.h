#pragma once

#include <QImage>

class QPainter;

namespace update_ui {

// The skin's picture stored under a bitmap resource id of Update (128 the
// application icon, 129 to 146 the dialog's, the list's and the buttons'
// pictures). Pictures are RGB without alpha (QImage::Format_RGB32); magenta,
// RGB(255, 0, 255), marks the pixels a colour-keyed copy leaves out.
// Returns a null QImage for an id that names no picture: callers then leave out
// what the picture would draw, as for a picture that failed to load.
QImage loadSkinBitmap(int id);

// The same picture drawn at twice the size, for screens of device pixel ratio 1.5 and
// above; its device pixel ratio is 2, so that it draws at the size of
// loadSkinBitmap(id). Null where loadSkinBitmap(id) is, or when it is not exactly
// twice that picture's size.
QImage loadSharpSkinBitmap(int id);

// `sharp` when `painter` draws on a device of ratio 1.5 or above and `sharp` is not
// null, else `picture`.
const QImage& skinBitmapFor(const QPainter& painter, const QImage& picture, const QImage& sharp);

// A picture with the same drawing at twice the size; `sharp` is null when there is
// none (a host's own picture).
struct SkinBitmaps {
    QImage picture;
    QImage sharp;

    // The one `painter` draws; placed and sized by `picture` either way.
    const QImage& drawnBy(const QPainter& painter) const {
        return skinBitmapFor(painter, picture, sharp);
    }
};

// loadSkinBitmap(id) and loadSharpSkinBitmap(id).
SkinBitmaps loadSkinBitmaps(int id);

} // namespace update_ui
