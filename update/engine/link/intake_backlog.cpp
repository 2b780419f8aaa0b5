#include "intake_backlog.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string>

#include "platform/debug_trace.h"

namespace update {

struct IntakeBacklog::State {
    explicit State(std::size_t bound)
        : most(std::max<std::size_t>(bound, 1)) {}

    void leave() {
        {
            std::lock_guard lock(mutex);
            --taken;
        }
        freed.notify_one();
    }

    const std::size_t most;
    mutable std::mutex mutex;
    std::condition_variable freed; // a place freed, or closing
    std::size_t taken = 0;         // guarded by mutex
    bool closed = false;           // guarded by mutex
};

IntakeBacklog::IntakeBacklog(std::size_t most)
    : m_state(std::make_shared<State>(most)) {}

IntakeBacklog::Place IntakeBacklog::enter() {
    State& state = *m_state;
    std::unique_lock lock(state.mutex);
    const auto free = [&state] { return state.closed || state.taken < state.most; };
    if (!state.freed.wait_for(lock, kStallTrace, free)) {
        // Traced without the lock, so the UI thread can free places meanwhile.
        lock.unlock();
        platform::debugTrace("qel: lobby link: the UI thread has taken no task record for " +
                             std::to_string(kStallTrace.count()) + " s; reading waits");
        lock.lock();
        state.freed.wait(lock, free);
    }
    if (state.closed) {
        return nullptr;
    }
    ++state.taken;
    // Points at the state only to be non-null; the state is reached through the
    // deleter's own share, which keeps it alive as long as the place.
    return Place(m_state.get(), [shared = m_state](void*) { shared->leave(); });
}

void IntakeBacklog::close() {
    {
        std::lock_guard lock(m_state->mutex);
        m_state->closed = true;
    }
    m_state->freed.notify_all();
}

std::size_t IntakeBacklog::size() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->taken;
}

} // namespace update
