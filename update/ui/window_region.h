#pragma once

class QWidget;

namespace update_ui {

// Gives a window of width w and height h the octagonal outline through
// (0, 3), (3, 0), (w - 3, 0), (w, 3), (w, h - 4), (w - 4, h), (4, h), (0, h - 4),
// filled with the winding rule: 3 pixels clipped off each top corner, 4 off each
// bottom corner. Call it again after every resize. A window with no pixel
// (width or height 0) keeps the shape it had.
void SetCornerRegion(QWidget& window);

} // namespace update_ui
