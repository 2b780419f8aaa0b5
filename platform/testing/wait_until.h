#pragma once

#include <chrono>
#include <functional>

namespace platform::testing {

// Long enough for a loaded machine, short enough that a state never reached
// fails the test instead of hanging it.
inline constexpr std::chrono::seconds kGenerousWait{15};

// Asks `condition` every few milliseconds until it holds or `limit` has passed.
// True when it held (the last answer), false when the time ran out. A test waits
// with it for the event that proves a state, instead of sleeping and hoping.
bool waitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds limit = kGenerousWait);

} // namespace platform::testing
