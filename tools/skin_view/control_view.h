#pragma once

#include <cstdint>

#include <QPoint>
#include <QWidget>

namespace skin_view {

// One control's window: its paint handling asks lum2wui to paint the control, as a
// host's control window does.
class ControlView : public QWidget {
public:
    // `state` is passed to every paint: a button's state, a nine-part control's mode.
    // `paintShift` moves the painter's origin first (see ControlPlacement).
    ControlView(QWidget* parent, std::uint32_t handle, unsigned int id, unsigned char state,
                QPoint paintShift);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::uint32_t m_handle;
    unsigned int m_id;
    unsigned char m_state;
    QPoint m_paintShift;
};

} // namespace skin_view
