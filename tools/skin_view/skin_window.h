#pragma once

#include <cstdint>

#include <QImage>
#include <QWidget>

#include "skin_scene.h"

namespace skin_view {

// The top-level window holding one ControlView for each control of a scene, at its
// placement. Escape closes it.
class SkinWindow : public QWidget {
public:
    SkinWindow(std::uint32_t handle, const SkinScene& scene, unsigned char state);

    // The controls as the window shows them, on a transparent background: what lies
    // outside every control, or is cut from its region, stays transparent.
    QImage picture();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace skin_view
