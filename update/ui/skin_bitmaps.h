#pragma once

#include <QImage>

namespace update_ui {

// The skin's picture stored under a bitmap resource id of Update (128 the
// application icon, 129 to 146 the dialog's, the list's and the buttons'
// pictures). Pictures are RGB without alpha (QImage::Format_RGB32); magenta,
// RGB(255, 0, 255), marks the pixels a colour-keyed copy leaves out.
// Returns a null QImage for an id that names no picture: callers then leave out
// what the picture would draw, as for a picture that failed to load.
QImage loadSkinBitmap(int id);

} // namespace update_ui
