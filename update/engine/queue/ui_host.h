#pragma once

#include <chrono>
#include <functional>

namespace update {

// The thread that owns Update's window (the UI thread), as the engine sees it:
// Qt's event loop for the window, platform::EventLoop for the headless tools.
// Every rule of the engine that needs time or the UI thread goes through this.
class UiHost {
public:
    using Call = std::function<void()>;

    virtual ~UiHost() = default;

    // Runs `call` on the UI thread after the calls posted before it. Any thread;
    // never blocks. Calls still queued when the host stops are dropped unrun.
    virtual void post(Call call) = 0;
    // Runs `call` on the UI thread once `delay` has passed. Any thread.
    virtual void postDelayed(std::chrono::milliseconds delay, Call call) = 0;
};

} // namespace update
