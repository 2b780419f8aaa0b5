#pragma once

#include <optional>

#include <ctime>

namespace unzip {

// A member's modification and access times; unset ones are left as the file
// system sets them.
struct MemberTimes {
    std::optional<timespec> accessed;
    std::optional<timespec> modified;
};

// Gives the open file `fd` the times that are set. 0, or -1 with errno set.
int applyTimes(int fd, const MemberTimes& times);

} // namespace unzip
