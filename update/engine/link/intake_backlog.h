#pragma once

#include <chrono>
#include <cstddef>
#include <memory>

namespace update {

// Bounds the task records that the lobby link's thread has handed to the UI thread
// and the UI thread has not taken yet. While the bound is reached the link's
// thread waits instead of reading on, so a lobby client that writes faster than
// Update takes its records is held back by TCP itself and Update's memory stays
// flat. The wait never goes past the bound: a UI thread that has stalled is not
// helped by records piling up behind it, and a record dropped instead would leave
// the lobby client waiting for its report.
//
// Threads: enter() on the threads that hand records over; close() and the places
// on any thread.
class IntakeBacklog {
public:
    // A wait this long is traced, once per wait.
    static constexpr std::chrono::seconds kStallTrace{5};

    // A record's place in the backlog, carried with the record to the UI thread.
    // The place frees when its last copy is destroyed: once the record has been
    // taken, or dropped unrun by a host that stopped. It may outlive the backlog.
    using Place = std::shared_ptr<void>;

    // Holds at most `most` records (at least one).
    explicit IntakeBacklog(std::size_t most);

    // Waits while `most` records are in the backlog, until a place frees or
    // close() is called. Returns the record's place; null once closed, when the
    // record is to be dropped because Update is closing.
    Place enter();

    // Ends every wait, now and later.
    void close();

    // Records handed over and not yet taken.
    std::size_t size() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace update
