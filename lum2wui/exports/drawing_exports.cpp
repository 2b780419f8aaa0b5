// The painting, placement and drawing functions of lum2wui.h: each finds the document
// and the control, then hands over to the drawing layer.
#include <QGuiApplication>
#include <QPainter>
#include <QPoint>
#include <QRectF>
#include <QSize>

#include "lum2wui/document/skin_document.h"
#include "lum2wui/drawing/control_painter.h"
#include "lum2wui/drawing/control_placement.h"
#include "lum2wui/include/lum2wui.h"

namespace {

struct FoundControl {
    lum2wui::SkinDocument* document = nullptr;
    lum2wui::ControlEntry* control = nullptr;

    explicit operator bool() const { return control != nullptr; }
};

FoundControl findControl(std::uint32_t handle, unsigned int id) {
    FoundControl found;
    found.document = lum2wui::findDocument(handle);
    if (found.document != nullptr) {
        found.control = found.document->findControl(id);
    }
    return found;
}

// `target` in floating point: host coordinates up to INT_MAX cannot overflow it.
int drawImage(std::uint32_t handle, unsigned int id, QPainter* painter, QRectF target,
              bool naturalSize, std::uint32_t colorKey) {
    if (painter == nullptr || !painter->isActive() || target.x() < 0 || target.y() < 0 ||
        target.width() < 0 || target.height() < 0) {
        return 0;
    }
    const FoundControl found = findControl(handle, id);
    if (!found) {
        return 0;
    }
    const _struct_ctl& record = *found.control->record;
    if (naturalSize) {
        target.setSize(QSizeF(record.imgW, record.imgH));
    }
    return lum2wui::drawKeyedCell(*painter, *found.document, record, target, colorKey) ? 1 : 0;
}

} // namespace

bool wuiInit() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

void wuiUnInit() {}

void wuiSetButtonStatus(std::uint32_t handle, unsigned int id, int state) {
    if (const FoundControl found = findControl(handle, id)) {
        lum2wui::setButtonStatus(*found.document, *found.control, state);
    }
}

void wuiSetControlPosition(std::uint32_t handle, unsigned int id, int x, int y) {
    if (const FoundControl found = findControl(handle, id)) {
        lum2wui::setControlPosition(*found.control, x, y);
    }
}

void wuiSetControlSize(QWidget* window, std::uint32_t handle, unsigned int id, int cx, int cy) {
    if (const FoundControl found = findControl(handle, id)) {
        lum2wui::setControlSize(window, *found.document, *found.control->record, cx, cy);
    }
}

void wuiPaintControl(QWidget* window, QPainter* painter, std::uint32_t handle, unsigned int id,
                     unsigned char state, bool drawHidden, bool centre) {
    if (const FoundControl found = findControl(handle, id)) {
        lum2wui::paintControl(window, painter, *found.document, *found.control, state, drawHidden,
                              centre);
    }
}

int wuiDrawImageById(std::uint32_t handle, unsigned int id, QPainter* painter, int x, int y,
                     std::uint32_t colorKey) {
    return drawImage(handle, id, painter, QRectF(x, y, 0, 0), true, colorKey);
}

int wuiDrawImageById(std::uint32_t handle, unsigned int id, QPainter* painter, int x, int y, int cx,
                     int cy, std::uint32_t colorKey) {
    return drawImage(handle, id, painter, QRectF(x, y, cx, cy), false, colorKey);
}

void wuiGetControlImageSizeById(std::uint32_t handle, unsigned int id, QPoint& origin,
                                QSize& size) {
    origin = QPoint(0, 0);
    size = QSize(0, 0);
    if (const FoundControl found = findControl(handle, id)) {
        const _struct_ctl& record = *found.control->record;
        origin = QPoint(record.imgX, record.imgY);
        size = QSize(record.imgW, record.imgH);
    }
}
