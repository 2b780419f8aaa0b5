#pragma once

#include "update/engine/event_loop_host.h"
#include "update/engine/update_controller.h"

namespace update_tool {

// The window of a headless Update: nothing to grow or raise; closing ends the
// loop that runs the controller.
class HeadlessWindow final : public update::UpdateWindow {
public:
    explicit HeadlessWindow(update::EventLoopHost& host)
        : m_host(host) {}

    void GrowSkinByRow() override {}
    void BringListToFront() override {}
    void closed(int exitCode) override { m_host.loop().quit(exitCode); }

private:
    update::EventLoopHost& m_host;
};

} // namespace update_tool
