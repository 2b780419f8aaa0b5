/*
 * Sizes and moves host windows for controls, and stores new positions and sizes in the control
 * record. The sized flag makes first-paint sizing happen once; a button whose size is not known
 * yet is retried on the next draw. The setters keep only the low 16 bits in the record.
 */
#include "lum2wui/drawing/control_placement.h"

#include <algorithm>
#include <optional>

#include <QWidget>

#include "lum2wui/drawing/plain_layout.h"
#include "lum2wui/drawing/window_watch.h"
#include "lum2wui/region/region_cutter.h"

namespace lum2wui {
namespace {

constexpr int kFarthestPosition = QWIDGETSIZE_MAX;

} // namespace

void sizeWindowOnFirstPaint(_struct_ctl& control, QWidget* window) {
    // Windows of adjustSize controls are sized by the host.
    if (window == nullptr || control.sized != 0 || control.adjustSize != 0) {
        return;
    }
    window->resize(control.imgW, control.imgH);
    control.sized = 1;
}

void placeButtonWindow(_struct_ctl& control, QWidget* window) {
    if (window == nullptr) {
        return;
    }
    // When buttonWindowSize gives nothing, sized stays 0 and the next draw tries again.
    if (control.sized == 0) {
        if (const std::optional<QSize> size = buttonWindowSize(control)) {
            window->resize(*size);
            control.sized = 1;
        }
    }
    if (control.adjustPosition != 0) {
        // Applied on every draw, so a host's move of the window is undone.
        window->setGeometry(control.ctlX, control.ctlY, control.ctlW, control.ctlH);
    }
}

void setControlPosition(ControlEntry& control, int x, int y) {
    _struct_ctl& record = *control.record;
    // For example, x = 70000 is stored as 4464 (70000 - 65536), while the window below gets the
    // full 70000.
    record.ctlX = static_cast<std::uint16_t>(x);
    record.ctlY = static_cast<std::uint16_t>(y);
    if (!isType(record, ControlType::Button)) {
        return;
    }
    if (QWidget* window = recordedWindow(control)) {
        // Qt's rectangles overflow near the ends of int; no screen reaches this far.
        const int left = std::clamp(x, -kFarthestPosition, kFarthestPosition);
        const int top = std::clamp(y, -kFarthestPosition, kFarthestPosition);
        window->setGeometry(left, top, record.ctlW, record.ctlH);
    }
}

void setControlSize(QWidget* window, SkinDocument& document, _struct_ctl& control, int cx, int cy) {
    control.ctlW = static_cast<std::uint16_t>(cx);
    control.ctlH = static_cast<std::uint16_t>(cy);
    // The region is cut for the new size even though the window keeps its current size.
    if (control.needSetRgn != 0 && window != nullptr) {
        cutControlRegion(window, document, control);
    }
}

} // namespace lum2wui
