#include "skin_window.h"

#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>

#include "lum2wui/include/lum2wui.h"

namespace skin_view {

SkinWindow::SkinWindow(std::uint32_t handle, const SkinScene& scene, unsigned char state)
    : m_state(state) {
    setScene(handle, scene);
}

void SkinWindow::setScene(std::uint32_t handle, const SkinScene& scene) {
    for (const Control& control : m_controls) {
        delete control.window;
    }
    m_controls.clear();
    m_handle = handle;
    m_controls.reserve(scene.controls.size());
    for (const ShownControl& control : scene.controls) {
        auto* window = new QWidget(&m_windows);
        window->setGeometry(control.placement.geometry);
        // A host's first paint: the library sizes, places and cuts the window now
        // (a null painter draws nothing), so every later paint finds it settled.
        wuiPaintControl(window, nullptr, handle, control.id, m_state, false, false);
        m_controls.push_back({control.id, window, control.placement.paintShift});
    }
    if (!scene.size.isEmpty()) {
        setFixedSize(scene.size);
    }
    update();
}

QImage SkinWindow::picture() {
    // At the window's device pixel ratio, as the screen would show it.
    const qreal ratio = devicePixelRatio();
    QImage image((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

void SkinWindow::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    for (const Control& control : m_controls) {
        const QRect geometry = control.window->geometry();
        const QRegion mask = control.window->mask();
        // What the control's window would show: its rectangle, cut to its region.
        const QRegion shown =
            (mask.isEmpty() ? QRegion(control.window->rect()) : mask) & control.window->rect();
        if (shown.isEmpty() || !event->rect().intersects(geometry)) {
            continue;
        }
        painter.save();
        painter.translate(geometry.topLeft());
        painter.setClipRegion(shown);
        painter.translate(control.paintShift);
        wuiPaintControl(control.window, &painter, m_handle, control.id, m_state, false, false);
        painter.restore();
    }
}

void SkinWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace skin_view
