/*
 * Swallows key, mouse-button and wheel events aimed at the gated window or any widget in it
 * whenever the closed callback returns true. The callback is asked on each such event, so the gate
 * follows it without further calls.
 */
#include "update/ui/window_input_gate.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace update_ui {
namespace {

bool isInput(QEvent::Type type) {
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        return true;
    default:
        return false;
    }
}

} // namespace

WindowInputGate::WindowInputGate(QWidget& window, std::function<bool()> closed)
    : m_window(window)
    , m_closed(std::move(closed)) {
    // Removed again by QObject's destructor.
    QCoreApplication::instance()->installEventFilter(this);
}

bool WindowInputGate::eventFilter(QObject* watched, QEvent* event) {
    // The cheap tests run first, so closed() is asked only about input to this window;
    // isWidgetType makes the cast valid.
    if (isInput(event->type()) && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == &m_window && m_closed()) {
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace update_ui
