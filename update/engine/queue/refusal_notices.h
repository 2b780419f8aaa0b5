#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>

namespace update {

class TaskWindow;

// The notices that refuse a second task for a game already waiting or running. A
// lobby client may repeat a record thousands of times a second, and every box
// stays until the user closes it: a game gets one open box at a time, and no more
// than kMostOpen are open at once. A refusal beyond that goes to the debug trace
// only. Nothing here waits for the user or starts a thread.
//
// Threads: the UI thread only, as the task queue that owns it.
class RefusalNotices {
public:
    static constexpr std::size_t kMostOpen = 4;

    explicit RefusalNotices(TaskWindow& window)
        : m_window(window) {}

    // Refuses a record of `room` with `text` (UTF-8). True when a box was shown,
    // false when the refusal was only traced.
    bool refuse(std::int32_t room, const std::string& text);

private:
    using Rooms = std::unordered_set<std::int32_t>;

    TaskWindow& m_window;
    // Rooms whose box is open. The boxes' close calls hold it weakly: a box closed
    // after its queue has gone finds nothing to change.
    std::shared_ptr<Rooms> m_open = std::make_shared<Rooms>();
};

} // namespace update
