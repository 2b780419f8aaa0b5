#pragma once

#include "platform/event_loop.h"
#include "update/engine/queue/ui_host.h"
#include "update/engine/queue/update_controller.h"

namespace update {

// The UI thread of a program without a window: whoever calls loop().run().
class EventLoopHost final : public UiHost {
public:
    platform::EventLoop& loop() { return m_loop; }

    void post(Call call) override { m_loop.post(std::move(call)); }
    void postDelayed(std::chrono::milliseconds delay, Call call) override {
        m_loop.postDelayed(delay, std::move(call));
    }

private:
    platform::EventLoop m_loop;
};

// The window of such a program: nothing to grow or raise; closing ends the loop
// that runs the controller, with the exit code of closing.
class HeadlessWindow final : public UpdateWindow {
public:
    explicit HeadlessWindow(EventLoopHost& host)
        : m_host(host) {}

    void GrowSkinByRow() override {}
    void BringListToFront() override {}
    void closed(int exitCode) override { m_host.loop().quit(exitCode); }

private:
    EventLoopHost& m_host;
};

} // namespace update
