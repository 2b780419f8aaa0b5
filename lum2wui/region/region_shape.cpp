#include "lum2wui/region/region_shape.h"

namespace lum2wui {
namespace {

constexpr std::uint8_t kImageControl = 0;
constexpr std::uint8_t kButton = 1;
constexpr std::uint8_t kNinePartGrid = 1;

// The corner blocks of a nine-part grid: the margins of the cell's corners, cut at
// the matching corners of the control. With margins wider than the control, or
// than the cell, blocks overlap or reach out of the rectangle or the picture.
RegionShape ninePartShape(const _struct_ctl& control) {
    const int width = control.ctlW;
    const int height = control.ctlH;
    RegionShape shape{QRect(0, 0, width, height), {}};
    if (control.splitType != kNinePartGrid) {
        return shape;
    }
    const int left = control.splitX1;
    const int right = control.splitX2;
    const int top = control.splitY1;
    const int bottom = control.splitY2;
    const int cellLeft = control.imgX;
    const int cellTop = control.imgY;
    const int cellRight = cellLeft + control.imgW - right;
    const int cellBottom = cellTop + control.imgH - bottom;
    shape.blocks = {
        {QPoint(0, 0), QPoint(cellLeft, cellTop), QSize(left, top), false},
        {QPoint(width - right, 0), QPoint(cellRight, cellTop), QSize(right, top), false},
        {QPoint(0, height - bottom), QPoint(cellLeft, cellBottom), QSize(left, bottom), false},
        {QPoint(width - right, height - bottom), QPoint(cellRight, cellBottom),
         QSize(right, bottom), false},
    };
    return shape;
}

} // namespace

std::optional<RegionShape> regionShapeOf(const _struct_ctl& control) {
    const QPoint cell(control.imgX, control.imgY);
    if (control.type == kImageControl) {
        if (control.adjustSize != 0 && control.splitType != 0) {
            return ninePartShape(control);
        }
        const QSize size(control.imgW, control.imgH);
        return RegionShape{QRect(QPoint(0, 0), size), {{QPoint(0, 0), cell, size, true}}};
    }
    if (control.type == kButton) {
        const int stateWidth = control.stateCount == 0 ? 0 : control.imgW / control.stateCount;
        const QSize size(stateWidth, control.imgH);
        return RegionShape{QRect(QPoint(0, 0), size), {{QPoint(0, 0), cell, size, false}}};
    }
    return std::nullopt;
}

QRect readArea(const RegionShape& shape) {
    QRect area;
    for (const CutBlock& block : shape.blocks) {
        area |= QRect(block.source, block.size);
    }
    return area;
}

} // namespace lum2wui
