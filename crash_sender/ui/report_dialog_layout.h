#pragma once

#include <QRect>

#include "dialog_units.h"

namespace crash_sender_ui {

// Height in pixels of the white band painted at the dialog's top; the etched line
// below it (kHeaderLine) starts on the next pixel.
inline constexpr int kHeaderBandHeight = 56;

// The report dialog and its controls, in dialog units as Windows builds laid them out.
inline constexpr DialogUnitRect kReportDialog{0, 0, 325, 167};
inline constexpr DialogUnitRect kSendButton{11, 147, 68, 14};
inline constexpr DialogUnitRect kCloseButton{92, 147, 74, 14};
inline constexpr DialogUnitRect kFooterLine{0, 139, 326, 1};
inline constexpr DialogUnitRect kHeaderLine{0, 35, 326, 1};
inline constexpr DialogUnitRect kBrandLabel{271, 135, 44, 8};
inline constexpr DialogUnitRect kApologyLabel{10, 42, 294, 16};
inline constexpr DialogUnitRect kDescriptionLabel{10, 64, 120, 8};
inline constexpr DialogUnitRect kDescriptionBox{10, 76, 305, 55};

// Where the header picture and the title are painted in the band, in pixels.
inline constexpr QPoint kHeaderPicturePosition{10, 3};
inline constexpr QRect kTitleRect{QPoint(20, 3), QPoint(289, 54)}; // right, bottom inclusive

} // namespace crash_sender_ui
