#include "report_dialog_layout.h"

namespace crash_sender_ui {
namespace {

// value * numerator / denominator, rounded half away from zero, as MulDiv does
// for the non-negative values of a dialog template.
int mulDiv(int value, int numerator, int denominator) {
    return (value * numerator + denominator / 2) / denominator;
}

} // namespace

QRect dialogUnitsToPixels(DialogUnitRect rect) {
    constexpr int kXUnits = 4; // dialog units per base unit, across
    constexpr int kYUnits = 8; // and down
    return {mulDiv(rect.x, kBaseUnitWidth, kXUnits), mulDiv(rect.y, kBaseUnitHeight, kYUnits),
            mulDiv(rect.width, kBaseUnitWidth, kXUnits),
            mulDiv(rect.height, kBaseUnitHeight, kYUnits)};
}

} // namespace crash_sender_ui
