#include "free_space.h"

#include <algorithm>
#include <limits>

#include <sys/statvfs.h>

namespace platform {

std::uint64_t freeSpaceReserve(std::uint64_t fileSystemBytes) {
    constexpr std::uint64_t kAtMost = std::uint64_t{1} << 30;
    return std::min(kAtMost, fileSystemBytes / 20);
}

bool FreeSpaceGuard::allows(std::uint64_t bytes) {
    if (m_sinceCheck >= kCheckInterval) {
        struct statvfs status {};
        if (::fstatvfs(m_fd, &status) != 0) {
            // Not asked again until the next interval: a file system that cannot
            // tell now will not tell a byte later.
            m_sinceCheck = 0;
            m_freeAtCheck = std::numeric_limits<std::uint64_t>::max();
            m_reserve = 0;
            return true;
        }
        // f_bavail: what an unprivileged writer may still use; root's own reserve
        // is not ours to spend.
        m_freeAtCheck = std::uint64_t{status.f_bavail} * status.f_frsize;
        m_reserve = freeSpaceReserve(std::uint64_t{status.f_blocks} * status.f_frsize);
        m_sinceCheck = 0;
    }
    m_sinceCheck += bytes;
    return m_freeAtCheck >= m_reserve && m_freeAtCheck - m_reserve >= m_sinceCheck;
}

} // namespace platform
