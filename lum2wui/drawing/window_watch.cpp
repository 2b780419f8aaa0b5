#include "lum2wui/drawing/window_watch.h"

#include <QPointer>
#include <QWidget>

namespace lum2wui {
namespace {

class WindowWatch final : public Attachment {
public:
    explicit WindowWatch(QWidget* window)
        : m_window(window)
        , m_alive(window) {}

    QWidget* watched() const { return m_window; }
    bool alive() const { return !m_alive.isNull(); }

private:
    QWidget* m_window; // compared only, never followed unless m_alive holds it
    QPointer<QWidget> m_alive;
};

} // namespace

void recordWindow(ControlEntry& control, QWidget* window) {
    control.record->window = window;
    const auto* watch = dynamic_cast<const WindowWatch*>(control.windowWatch.get());
    if (watch == nullptr || watch->watched() != window || !watch->alive()) {
        control.windowWatch = std::make_unique<WindowWatch>(window);
    }
}

QWidget* recordedWindow(ControlEntry& control) {
    QWidget* window = control.record->window;
    const auto* watch = dynamic_cast<const WindowWatch*>(control.windowWatch.get());
    if (window == nullptr || watch == nullptr || watch->watched() != window) {
        // Never painted, or a window the host wrote into the record itself: nothing
        // tells whether it still lives.
        return nullptr;
    }
    if (!watch->alive()) {
        control.record->window = nullptr;
        return nullptr;
    }
    return window;
}

} // namespace lum2wui
