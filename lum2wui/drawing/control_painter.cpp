#include "lum2wui/drawing/control_painter.h"

#include <algorithm>
#include <optional>
#include <vector>

#include <QPainter>
#include <QWidget>

#include "lum2wui/drawing/control_placement.h"
#include "lum2wui/drawing/piece_painter.h"
#include "lum2wui/drawing/plain_layout.h"
#include "lum2wui/drawing/split_layout.h"
#include "lum2wui/drawing/window_watch.h"
#include "lum2wui/picture/control_picture.h"
#include "lum2wui/region/region_cutter.h"

namespace lum2wui {
namespace {

// True when `area` of the picture can be drawn; false for no active painter, a
// picture that failed, or a part past the budget.
bool drawable(QPainter* painter, ControlPicture& picture, const QRect& area) {
    return painter != nullptr && painter->isActive() && picture.cover(area);
}

// The picture a paint draws `area` (picture pixels) from: the twin of twice the size
// on devices dense enough to show its detail, when it can be had, else the picture.
struct Source {
    ControlPicture* picture = nullptr;
    int scale = 1; // its pixels to one of the picture's

    // `area` of the picture, in the pixels that picture->pixels() holds.
    QRect of(const QRect& area) const {
        return QRect(area.topLeft() * scale, area.size() * scale).translated(-picture->origin());
    }
};

Source sourceFor(QPainter& painter, ControlPicture& picture, const QRect& area) {
    const QPaintDevice* device = painter.device();
    if (device != nullptr && device->devicePixelRatio() >= kSharpRatio) {
        if (ControlPicture* twin = picture.sharp(area)) {
            return {twin, 2};
        }
    }
    return {&picture, 1};
}

const QImage& pixelsOf(const Source& source, std::optional<QRgb> key) {
    return key ? source.picture->keyed(*key) : source.picture->pixels();
}

// Draws `area` of the picture (covered already) into `target` (painter pixels), from
// the source that suits the painter's device; a twin whose keyed copy finds no room in
// the budget gives way to the picture. False when nothing could be drawn.
bool drawArea(QPainter& painter, ControlPicture& picture, const QRect& area, const QRectF& target,
              std::optional<QRgb> key = std::nullopt) {
    Source source = sourceFor(painter, picture, area);
    if (pixelsOf(source, key).isNull()) {
        source = {&picture, 1};
    }
    const QImage& pixels = pixelsOf(source, key);
    if (pixels.isNull()) {
        return false;
    }
    SmoothDrawing settings(painter);
    drawPiece(painter, pixels, source.of(area), target);
    return true;
}

void paintSplit(QWidget* window, QPainter* painter, ControlPicture& picture,
                const _struct_ctl& control, unsigned char mode) {
    if (window == nullptr) {
        return;
    }
    std::vector<PieceRun> runs = splitRuns(control, window->size(), mode);
    QRect area;
    for (const PieceRun& run : runs) {
        area |= run.source;
    }
    if (!drawable(painter, picture, area)) {
        return;
    }
    const Source source = sourceFor(*painter, picture, area);
    SmoothDrawing settings(*painter);
    for (PieceRun& run : runs) {
        run.source.translate(-source.picture->origin() / source.scale);
        drawRun(*painter, source.picture->pixels(), run, source.scale);
    }
}

void paintImageControl(QWidget* window, QPainter* painter, ControlPicture& picture,
                       _struct_ctl& control, unsigned char mode, bool centre) {
    if (control.adjustSize != 0 && control.splitType != 0) {
        paintSplit(window, painter, picture, control, mode);
        return;
    }
    sizeWindowOnFirstPaint(control, window);
    const QRect cell = cellOf(control);
    if (!drawable(painter, picture, cell)) {
        return;
    }
    const std::optional<QSize> client =
        window != nullptr ? std::optional<QSize>(window->size()) : std::nullopt;
    drawArea(*painter, picture, cell, plainTarget(control, client, centre));
}

void paintButton(QWidget* window, QPainter* painter, ControlPicture& picture,
                 _struct_ctl& control) {
    placeButtonWindow(control, window);
    const std::optional<QRect> source = buttonStateSource(control, control.state);
    if (!source) {
        return;
    }
    if (!drawable(painter, picture, *source)) {
        return;
    }
    drawArea(*painter, picture, *source, QRect(QPoint(0, 0), source->size()));
}

} // namespace

void paintControl(QWidget* window, QPainter* painter, SkinDocument& document, ControlEntry& control,
                  unsigned char state, bool drawHidden, bool centre) {
    _struct_ctl& record = *control.record;
    if ((window == nullptr && painter == nullptr) || (record.visible == 0 && !drawHidden)) {
        return;
    }
    ControlPicture* picture = controlPicture(document, record, cellOf(record));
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
    if (controlPicture(document, record, cellOf(record)) == nullptr) {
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
    const QRect cell = cellOf(control);
    ControlPicture* picture = controlPicture(document, control, cell);
    if (picture == nullptr || !picture->cover(cell)) {
        return false;
    }
    if (target.isEmpty()) {
        return true; // nothing to draw, and no keyed copy to pay for
    }
    return drawArea(painter, *picture, cell, target, colourKey);
}

} // namespace lum2wui
