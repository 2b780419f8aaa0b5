#include "qt_ui_host.h"

#include <cstdint>

#include <sys/eventfd.h>
#include <unistd.h>

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

namespace update_ui {

QtUiHost::QtUiHost()
    : m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    , m_notifier(std::make_unique<QSocketNotifier>(m_wake, QSocketNotifier::Read))
    , m_timerContext(std::make_unique<QObject>()) {
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { runPosted(); });
}

QtUiHost::~QtUiHost() {
    m_notifier.reset();
    ::close(m_wake);
}

void QtUiHost::post(Call call) {
    {
        std::lock_guard lock(m_mutex);
        m_posted.push_back(std::move(call));
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
}

void QtUiHost::postDelayed(std::chrono::milliseconds delay, Call call) {
    // A timer belongs to the thread that starts it: start it on the GUI thread.
    post([this, delay, call = std::move(call)]() mutable {
        QTimer::singleShot(delay, m_timerContext.get(), std::move(call));
    });
}

void QtUiHost::runPosted() {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t taken = ::read(m_wake, &count, sizeof count);
    // Calls posted while these run wake the notifier again; they wait for it, so
    // that a flood of posts cannot starve the rest of the event loop.
    std::deque<Call> calls;
    {
        std::lock_guard lock(m_mutex);
        calls.swap(m_posted);
    }
    for (auto& call : calls) {
        call();
    }
}

} // namespace update_ui
