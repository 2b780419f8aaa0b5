#include "qt_ui_host.h"

#include <QMetaObject>
#include <QObject>
#include <QTimer>

namespace update_ui {

void QtUiHost::post(Call call) {
    if (!m_context) {
        return;
    }
    // A queued call is an event of the context's thread: it runs after the calls
    // posted before it, in order, whichever thread posts.
    QMetaObject::invokeMethod(m_context, std::move(call), Qt::QueuedConnection);
}

void QtUiHost::postDelayed(std::chrono::milliseconds delay, Call call) {
    // A timer belongs to the thread that starts it, so it is started on the
    // context's own thread.
    post([context = m_context, delay, call = std::move(call)]() mutable {
        if (context) {
            QTimer::singleShot(delay, context, std::move(call));
        }
    });
}

} // namespace update_ui
