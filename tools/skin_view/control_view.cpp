/*
 * Paints one control into its own widget by asking lum2wui to draw it, after moving the painter's
 * origin by the placement's paint shift and passing the state fixed at construction.
 */
#include "control_view.h"

#include <QPainter>

#include "lum2wui/include/lum2wui.h"

namespace skin_view {

ControlView::ControlView(QWidget* parent, std::uint32_t handle, unsigned int id,
                         unsigned char state, QPoint paintShift)
    : QWidget(parent)
    , m_handle(handle)
    , m_id(id)
    , m_state(state)
    , m_paintShift(paintShift) {}

void ControlView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.translate(m_paintShift);
    wuiPaintControl(this, &painter, m_handle, m_id, m_state, false, false);
}

} // namespace skin_view
