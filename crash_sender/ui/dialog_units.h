#pragma once

#include <QRect>

namespace crash_sender_ui {

// Dialog units to pixels for the dialog font's base units of 6 × 13 pixels: a
// horizontal unit is a quarter of the base width, a vertical one an eighth of the
// base height, rounded to the nearest pixel as Windows' MulDiv rounds, so that the
// windows keep the sizes they have on Windows.
constexpr int kBaseUnitWidth = 6;
constexpr int kBaseUnitHeight = 13;

constexpr int mulDiv(int value, int numerator, int denominator) {
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator
                                         : (product - half) / denominator);
}

constexpr int dialogX(int units) {
    return mulDiv(units, kBaseUnitWidth, 4);
}

constexpr int dialogY(int units) {
    return mulDiv(units, kBaseUnitHeight, 8);
}

// A place of a dialog template, in dialog units.
struct DialogUnitRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

constexpr QRect dialogUnitsToPixels(DialogUnitRect rect) {
    return {dialogX(rect.x), dialogY(rect.y), dialogX(rect.width), dialogY(rect.height)};
}

} // namespace crash_sender_ui
