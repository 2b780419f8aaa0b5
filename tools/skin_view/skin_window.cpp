#include "skin_window.h"

#include <QKeyEvent>

#include "control_view.h"

namespace skin_view {

SkinWindow::SkinWindow(std::uint32_t handle, const SkinScene& scene, unsigned char state) {
    for (const ShownControl& control : scene.controls) {
        auto* view = new ControlView(this, handle, control.id, state, control.placement.paintShift);
        view->setGeometry(control.placement.geometry);
    }
    setFixedSize(scene.size);
}

QImage SkinWindow::picture() {
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    // The first pass is a host's first paint: the library sizes windows and cuts their
    // regions. The second shows the controls as they stay.
    for (int pass = 0; pass < 2; ++pass) {
        image.fill(Qt::transparent);
        render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    return image;
}

void SkinWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace skin_view
