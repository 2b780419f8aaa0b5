#pragma once

#include <cstdint>
#include <vector>

#include <QImage>
#include <QPoint>
#include <QWidget>

#include "skin_scene.h"

namespace skin_view {

// The top-level window showing every control of a scene at its placement. It paints
// them all itself: a widget for each control would stack 30,000 siblings, whose
// painting recurses once per sibling. Each control still has a window of its own for
// the library to size, move and cut, as a host's control window is; those windows
// are never shown. Escape closes the window.
class SkinWindow : public QWidget {
public:
    SkinWindow(std::uint32_t handle, const SkinScene& scene, unsigned char state);

    // Shows `scene` of document `handle` instead of what the window showed; an empty
    // scene shows nothing and keeps the window's size.
    void setScene(std::uint32_t handle, const SkinScene& scene);

    // The controls as the window shows them, on a transparent background: what lies
    // outside every control, or is cut from its region, stays transparent.
    QImage picture();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Control {
        unsigned int id;
        QWidget* window;   // a child of m_windows, which deletes it
        QPoint paintShift; // see ControlPlacement
    };

    std::uint32_t m_handle = 0;
    unsigned char m_state; // passed to every paint: a button's state, a nine-part mode
    QWidget m_windows;     // holds the controls' windows; never shown, so never painted
    std::vector<Control> m_controls;
};

} // namespace skin_view
