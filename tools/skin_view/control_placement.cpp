/*
 * Works out where a control sits: the rectangle it covers and an offset by which its image is
 * shifted when drawn. placementOf dispatches on the control's type to the image rule or the button
 * rule. It returns nothing for other types or for records it cannot place.
 */
#include "control_placement.h"

namespace skin_view {
namespace {

enum class SplitKind { None = 0, NinePart = 1, HorizontalBar = 2, VerticalBar = 3 };

constexpr std::uint8_t kImageControl = 0;
constexpr std::uint8_t kButton = 1;
constexpr std::uint8_t kLastSplitKind = 3;

std::optional<ControlPlacement> buttonPlacement(const _struct_ctl& control) {
    // Zero states would make the image width below divide by zero.
    if (control.stateCount == 0) {
        return std::nullopt;
    }
    const QPoint at(control.ctlX, control.ctlY);
    if (control.adjustPosition != 0) {
        return ControlPlacement{QRect(at, QSize(control.ctlW, control.ctlH)), QPoint()};
    }
    // Each state gets an equal share of the image width, e.g. imgW 300 with 3 states gives 100;
    // integer division drops any remainder.
    return ControlPlacement{QRect(at, QSize(control.imgW / control.stateCount, control.imgH)),
                            QPoint()};
}

std::optional<ControlPlacement> imagePlacement(const _struct_ctl& control) {
    const QPoint at(control.ctlX, control.ctlY);
    const QSize controlSize(control.ctlW, control.ctlH);
    // The split type counts only when adjustSize is set, and only then is a value above 3 refused.
    const auto split =
        control.adjustSize != 0 ? static_cast<SplitKind>(control.splitType) : SplitKind::None;
    if (control.adjustSize != 0 && control.splitType > kLastSplitKind) {
        return std::nullopt;
    }
    // Plain and nine-part controls with adjustPosition are drawn whole at (ctlX, ctlY).
    const QPoint shift = control.adjustPosition != 0 ? -at : QPoint();
    switch (split) {
    case SplitKind::None: {
        const QSize size =
            control.adjustSize != 0 ? controlSize : QSize(control.imgW, control.imgH);
        return ControlPlacement{QRect(at, size), shift};
    }
    case SplitKind::NinePart:
        return ControlPlacement{QRect(at, controlSize), shift};
    case SplitKind::HorizontalBar:
        // Bars span from the origin to their far edge, e.g. ctlX 10, ctlW 50, ctlY 5 and imgH 8
        // give QRect(0, 0, 60, 13), with no shift.
        return ControlPlacement{
            QRect(0, 0, control.ctlX + control.ctlW, control.ctlY + control.imgH), QPoint()};
    case SplitKind::VerticalBar:
        return ControlPlacement{
            QRect(0, 0, control.ctlX + control.imgW, control.ctlY + control.ctlH), QPoint()};
    }
    return std::nullopt;
}

} // namespace

std::optional<ControlPlacement> placementOf(const _struct_ctl& control) {
    switch (control.type) {
    case kImageControl:
        return imagePlacement(control);
    case kButton:
        return buttonPlacement(control);
    default:
        return std::nullopt;
    }
}

} // namespace skin_view
