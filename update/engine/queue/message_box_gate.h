#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "update/engine/base/message_presenter.h"

namespace update {

class UiHost;

// The window's message boxes. Called on the UI thread only; never blocks.
class MessageBoxView {
public:
    virtual ~MessageBoxView() = default;
    // Shows a box; `answered` is called on the UI thread once the user answered.
    virtual void showMessageBox(const Message& message,
                                std::function<void(MessageAnswer)> answered) = 0;
    // Closes every box still open; their `answered` calls never come.
    virtual void closeMessageBoxes() = 0;
};

// The answer a box gives when it is closed without one: OK, or for the one
// question Update asks, its default button No.
MessageAnswer defaultAnswer(const Message& message);

// The engine's presenter for a window: a task thread that shows a message waits
// while the box is shown on the UI thread, and is released with the box's
// default answer when Update closes, so that closing never waits for the user.
class MessageBoxGate final : public MessagePresenter {
public:
    MessageBoxGate(UiHost& host, MessageBoxView& view);
    // Blocks the calling thread (never the UI thread) until answered or closed.
    MessageAnswer show(const Message& message) override;
    // Releases every waiting thread, closes the boxes, and answers every later
    // message at once with its default. UI thread.
    void close();

private:
    struct Pending;

    UiHost& m_host;
    MessageBoxView& m_view;
    std::mutex m_mutex;
    bool m_closed = false;                           // guarded by m_mutex
    std::vector<std::shared_ptr<Pending>> m_pending; // guarded by m_mutex
    // Calls posted to the UI thread hold this weakly: none runs after the gate.
    std::shared_ptr<MessageBoxGate*> m_alive = std::make_shared<MessageBoxGate*>(this);
};

} // namespace update
