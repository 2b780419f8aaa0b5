#pragma once

#include <cstdint>

namespace platform {

// Downloads and unpacking stop before they leave less than this free on the file
// system they write to: 1 GiB, or 5 % of the file system's size when that is
// smaller, so that a hostile archive or an endless body cannot fill a disk.
std::uint64_t freeSpaceReserve(std::uint64_t fileSystemBytes);

// Watches the free space of the file system that holds an open file while it
// is written. Asking costs one fstatvfs, so a writer asks every few megabytes;
// the reserve is far larger than the bytes written between two questions.
class FreeSpaceGuard {
public:
    explicit FreeSpaceGuard(int fd)
        : m_fd(fd) {}

    // Counts `bytes` about to be written. False when writing them would leave
    // less than the reserve free; then nothing should be written. A file system
    // that cannot tell its free space is not refused.
    bool allows(std::uint64_t bytes);

    // How often the file system is asked, in bytes written.
    static constexpr std::uint64_t kCheckInterval = 4u << 20;

private:
    int m_fd;
    std::uint64_t m_sinceCheck = kCheckInterval; // ask before the first write
    std::uint64_t m_freeAtCheck = 0;
    std::uint64_t m_reserve = 0;
};

} // namespace platform
