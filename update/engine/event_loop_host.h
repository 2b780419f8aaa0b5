#pragma once

#include "platform/event_loop.h"
#include "ui_host.h"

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

} // namespace update
