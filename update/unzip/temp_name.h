#pragma once

#include <cerrno>
#include <string>

namespace unzip {

// A name for a temporary file or link beside a member, unique among the calls in
// this process; O_EXCL (or EEXIST) settles a clash with anything else.
std::string nextTempName();

// Calls `make(name)` with fresh temporary names until one is not taken; the
// name used, or empty with errno set.
template <typename Make>
std::string makeWithTempName(Make make) {
    constexpr int kTries = 100;
    for (int i = 0; i < kTries; ++i) {
        std::string name = nextTempName();
        if (make(name)) {
            return name;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    return {};
}

} // namespace unzip
