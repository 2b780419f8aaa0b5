#pragma once

#include <functional>

#include <QObject>

class QEvent;
class QWidget;

namespace update_ui {

// While `closed()` says so, holds back the keyboard, mouse and wheel input of a
// window and of every widget in it; other windows, its message boxes among them,
// keep theirs. Qt's window modality would hold the window back too, but it also
// blocks every box of that window but the newest, so a box shown early could not
// be answered, and its task not released, while a later one is open. Watches
// the application's events while it lives. GUI thread only; `window` must
// outlive it.
class WindowInputGate final : public QObject {
public:
    WindowInputGate(QWidget& window, std::function<bool()> closed);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& m_window;
    std::function<bool()> m_closed;
};

} // namespace update_ui
