/*
 * Stores each path in a zero-filled fixed block, refusing any that cannot fit with its terminator,
 * and removes entries by exact byte comparison.
 */
#include "audio/player/play_list.h"

#include <cstring>

namespace audio {

bool PlayList::add(const char* path) {
    if (path == nullptr) {
        return false;
    }
    // strnlen stops at kEntrySize, so a 512-byte path reads as 512 and is refused, while 511 bytes
    // fit with the terminator.
    const std::size_t length = ::strnlen(path, kEntrySize);
    if (length >= kEntrySize) {
        return false;
    }
    std::array<char, kEntrySize> block{};
    std::memcpy(block.data(), path, length);
    m_entries.push_back(block);
    return true;
}

void PlayList::removeAll(const char* path) {
    if (path == nullptr) {
        return;
    }
    std::erase_if(m_entries, [path](const std::array<char, kEntrySize>& block) {
        return std::strcmp(block.data(), path) == 0;
    });
}

} // namespace audio
