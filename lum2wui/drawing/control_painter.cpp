#include "lum2wui/drawing/control_painter.h"

#include <algorithm>
#include <optional>

#include <QPainter>
#include <QWidget>

#include "lum2wui/drawing/control_picture.h"
#include "lum2wui/drawing/control_placement.h"
#include "lum2wui/drawing/piece_painter.h"
#include "lum2wui/drawing/plain_layout.h"
#include "lum2wui/drawing/split_layout.h"
#include "lum2wui/drawing/window_watch.h"
#include "lum2wui/region/region_cutter.h"

namespace lum2wui {
namespace {

// Null when there is no active painter or the picture is unusable: nothing is drawn.
const QImage* drawable(QPainter* painter, const ControlPicture& picture) {
    const bool canDraw = painter != nullptr && painter->isActive() && picture.usable();
    return canDraw ? &picture.picture() : nullptr;
}

void paintImageControl(QWidget* window, QPainter* painter, const ControlPicture& picture,
                       _struct_ctl& control, unsigned char mode, bool centre) {
    const QImage* image = drawable(painter, picture);
    if (control.adjustSize != 0 && control.splitType != 0) {
        if (image == nullptr || window == nullptr) {
            return;
        }
        SmoothDrawing settings(*painter);
        for (const PieceRun& run : splitRuns(control, window->size(), mode)) {
            drawRun(*painter, *image, run);
        }
        return;
    }
    sizeWindowOnFirstPaint(control, window);
    if (image == nullptr) {
        return;
    }
    const std::optional<QSize> client =
        window != nullptr ? std::optional<QSize>(window->size()) : std::nullopt;
    const QRect cell(control.imgX, control.imgY, control.imgW, control.imgH);
    SmoothDrawing settings(*painter);
    drawPiece(*painter, *image, cell, plainTarget(control, client, centre));
}

void paintButton(QWidget* window, QPainter* painter, const ControlPicture& picture,
                 _struct_ctl& control) {
    placeButtonWindow(control, window);
    const QImage* image = drawable(painter, picture);
    const std::optional<QRect> source = buttonStateSource(control, control.state);
    if (image == nullptr || !source) {
        return;
    }
    SmoothDrawing settings(*painter);
    drawPiece(*painter, *image, *source, QRect(QPoint(0, 0), source->size()));
}

} // namespace

void paintControl(QWidget* window, QPainter* painter, SkinDocument& document, ControlEntry& control,
                  unsigned char state, bool drawHidden, bool centre) {
    _struct_ctl& record = *control.record;
    if ((window == nullptr && painter == nullptr) || (record.visible == 0 && !drawHidden)) {
        return;
    }
    const ControlPicture* picture = controlPicture(document, record);
    if (picture == nullptr) {
        return;
    }
    recordWindow(control, window);
    if (record.needSetRgn != 0 && record.rgnApplied == 0 && window != nullptr) {
        cutControlRegion(window, document, record);
    }
    if (isType(record, ControlType::Image)) {
        paintImageControl(window, painter, *picture, record, state, centre);
    } else if (isType(record, ControlType::Button) && state < record.stateCount) {
        record.state = state;
        paintButton(window, painter, *picture, record);
    }
}

void setButtonStatus(SkinDocument& document, ControlEntry& control, int state) {
    _struct_ctl& record = *control.record;
    const int lastState = std::max(int(record.stateCount) - 1, 0);
    record.state = static_cast<std::uint8_t>(std::clamp(state, 0, lastState));
    if (controlPicture(document, record) == nullptr) {
        return;
    }
    QWidget* window = recordedWindow(control);
    placeButtonWindow(record, window);
    if (window != nullptr) {
        window->update();
    }
}

bool drawKeyedCell(QPainter& painter, SkinDocument& document, const _struct_ctl& control,
                   const QRectF& target, std::uint32_t colourKey) {
    ControlPicture* picture = controlPicture(document, control);
    if (picture == nullptr || !picture->usable()) {
        return false;
    }
    const QRect cell(control.imgX, control.imgY, control.imgW, control.imgH);
    SmoothDrawing settings(painter);
    drawPiece(painter, picture->keyed(colourKey), cell, target);
    return true;
}

} // namespace lum2wui
