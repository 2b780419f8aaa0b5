#pragma once

#include <deque>
#include <memory>
#include <mutex>

#include "update/engine/queue/ui_host.h"

class QObject;
class QSocketNotifier;

namespace update_ui {

// The engine's UI thread on Qt: calls run on the GUI thread, from its event loop,
// in the order posted, whichever thread posts them. Construct and destroy it on
// the GUI thread; calls still queued then are dropped.
//
// Calls cross threads through a queue of our own (a mutex and an eventfd that a
// QSocketNotifier watches) rather than through Qt's posted events: no Qt object
// is touched off the GUI thread, and ThreadSanitizer sees every hand-over.
class QtUiHost final : public update::UiHost {
public:
    QtUiHost();
    ~QtUiHost() override;
    QtUiHost(const QtUiHost&) = delete;
    QtUiHost& operator=(const QtUiHost&) = delete;

    void post(Call call) override;
    void postDelayed(std::chrono::milliseconds delay, Call call) override;

private:
    void runPosted(); // GUI thread

    int m_wake = -1; // eventfd: something was posted
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::unique_ptr<QObject> m_timerContext; // delayed calls die with the host
    std::mutex m_mutex;
    std::deque<Call> m_posted; // guarded by m_mutex
};

} // namespace update_ui
