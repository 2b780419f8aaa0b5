#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace platform {

// Calls onRun(begin, end) for every run of 1 bytes in flags[0 .. count - 1], left to
// right, with begin and end (one past the run) as offsets from flags. Every byte is
// 0 or 1. Rows of pixels are turned into such flags by a loop without branches,
// which the compiler runs on several pixels at once, and their runs found with
// memchr: much faster than branching on each pixel.
template <typename OnRun>
void forEachRunOfOnes(const std::uint8_t* flags, std::size_t count, OnRun onRun) {
    const std::uint8_t* const end = flags + count;
    const std::uint8_t* at = flags;
    while (at != end) {
        const auto* runStart = static_cast<const std::uint8_t*>(
            std::memchr(at, 1, static_cast<std::size_t>(end - at)));
        if (runStart == nullptr) {
            return;
        }
        at = static_cast<const std::uint8_t*>(
            std::memchr(runStart, 0, static_cast<std::size_t>(end - runStart)));
        if (at == nullptr) {
            at = end;
        }
        onRun(static_cast<std::size_t>(runStart - flags), static_cast<std::size_t>(at - flags));
    }
}

} // namespace platform
