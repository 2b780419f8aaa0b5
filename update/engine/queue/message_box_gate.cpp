/*
 * Lets a task thread show a message box on the UI thread and wait for its answer. show() registers
 * a shared Pending, posts the box, and sleeps until give() stores an answer. The user's callback
 * and close() both call give(), and only the first answer counts. Calls posted to the UI thread
 * see the gate only through the weak m_alive.
 */
#include "message_box_gate.h"

#include <algorithm>
#include <condition_variable>
#include <optional>

#include "update/engine/queue/ui_host.h"

namespace update {

struct MessageBoxGate::Pending {
    explicit Pending(MessageAnswer closedAnswer)
        : fallback(closedAnswer) {}

    const MessageAnswer fallback; // given when Update closes first
    std::mutex mutex;
    std::condition_variable answeredOrClosed;
    std::optional<MessageAnswer> answer; // guarded by mutex

    void give(MessageAnswer given) {
        {
            std::lock_guard lock(mutex);
            // A second answer is dropped. A user click that arrives after close() gave the
            // fallback changes nothing.
            if (answer) {
                return;
            }
            answer = given;
        }
        answeredOrClosed.notify_all();
    }
};

MessageAnswer defaultAnswer(const Message& message) {
    return message.buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::No;
}

MessageBoxGate::MessageBoxGate(UiHost& host, MessageBoxView& view)
    : m_host(host)
    , m_view(view) {}

MessageAnswer MessageBoxGate::show(const Message& message) {
    auto pending = std::make_shared<Pending>(defaultAnswer(message));
    {
        std::lock_guard lock(m_mutex);
        // The check and the push share m_mutex with close(). A show() either sees m_closed, or
        // close() finds its Pending and releases it, so no thread waits forever.
        if (m_closed) {
            return defaultAnswer(message);
        }
        m_pending.push_back(pending);
    }
    // The posted call holds `pending` strongly, so its callback stays valid even after show() has
    // returned.
    m_host.post([alive = std::weak_ptr(m_alive), message, pending] {
        if (const auto gate = alive.lock()) {
            (*gate)->m_view.showMessageBox(
                message, [pending](MessageAnswer answer) { pending->give(answer); });
        }
    });
    MessageAnswer answer;
    {
        std::unique_lock lock(pending->mutex);
        pending->answeredOrClosed.wait(lock, [&] { return pending->answer.has_value(); });
        answer = *pending->answer;
    }
    std::lock_guard lock(m_mutex);
    std::erase(m_pending, pending);
    return answer;
}

void MessageBoxGate::close() {
    std::vector<std::shared_ptr<Pending>> pending;
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        pending = m_pending;
    }
    // The waiting threads need no box any more; they are told what it would say.
    for (const auto& box : pending) {
        box->give(box->fallback);
    }
    m_view.closeMessageBoxes();
}

} // namespace update
