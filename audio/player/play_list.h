#pragma once

// A player's play list: paths in the order they were added, each kept in a block of
// fixed size as hosts built for Windows lay them out.

#include <array>
#include <cstddef>
#include <vector>

namespace audio {

class PlayList {
public:
    // One entry: the path and its terminator, the rest zero.
    static constexpr std::size_t kEntrySize = 512;

    // Appends a copy of path. False, and nothing added, for a null path or one of
    // kEntrySize bytes or more (it would not fit with its terminator).
    bool add(const char* path);
    // Removes every entry equal to path byte for byte; the others keep their order.
    // A null path removes nothing.
    void removeAll(const char* path);

    std::size_t count() const { return m_entries.size(); }
    // The path of entry index (< count()), NUL-terminated.
    const char* entry(std::size_t index) const { return m_entries[index].data(); }

private:
    std::vector<std::array<char, kEntrySize>> m_entries;
};

} // namespace audio
