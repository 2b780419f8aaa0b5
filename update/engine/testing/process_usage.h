#pragma once

#include <filesystem>
#include <fstream>
#include <string>

namespace update::testing {

// Threads of this process now: the entries of /proc/self/task.
inline int threadCount() {
    int threads = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/task")) {
        ++threads;
    }
    return threads;
}

// A size in kB from /proc/self/status: "VmRSS" (resident now) or "VmHWM" (the
// most resident so far); -1 when the field is missing.
inline long statusKb(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(field + ":")) {
            return std::stol(line.substr(field.size() + 1));
        }
    }
    return -1;
}

} // namespace update::testing
