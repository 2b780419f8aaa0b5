/*
 * Turns a control record into rectangles for drawing: plainTarget chooses where a plain cell
 * lands, buttonWindowSize divides the button strip by its state count, and buttonStateSource
 * builds on that size to pick one state's cell.
 */
#include "lum2wui/drawing/plain_layout.h"

namespace lum2wui {

QRect plainTarget(const _struct_ctl& control, std::optional<QSize> client, bool centre) {
    const QSize size = control.adjustSize != 0 ? QSize(control.ctlW, control.ctlH)
                                               : QSize(control.imgW, control.imgH);
    if (centre && client) {
        const int x = client->width() / 2 - control.imgW / 2;
        const int y = client->height() / 2 - control.imgH / 2;
        return QRect(QPoint(x, y), size);
    }
    if (control.adjustPosition != 0) {
        return QRect(QPoint(control.ctlX, control.ctlY), size);
    }
    return QRect(QPoint(0, 0), size);
}

std::optional<QSize> buttonWindowSize(const _struct_ctl& control) {
    if (control.stateCount == 0) {
        return std::nullopt;
    }
    // Integer division drops any remainder: a 100-pixel strip of 3 states gives states 33 pixels
    // wide.
    return QSize(control.imgW / control.stateCount, control.imgH);
}

std::optional<QRect> buttonStateSource(const _struct_ctl& control, int state) {
    const std::optional<QSize> size = buttonWindowSize(control);
    if (!size || size->isEmpty()) {
        return std::nullopt;
    }
    return QRect(QPoint(control.imgX + state * size->width(), control.imgY), *size);
}

} // namespace lum2wui
