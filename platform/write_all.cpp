/*
 * Calls write until every byte is out, retrying EINTR and resuming after short writes; a zero or
 * failed write returns false.
 */
#include "platform/write_all.h"

#include <cerrno>

#include <unistd.h>

namespace platform {

bool writeAll(int fd, const void* data, std::size_t size) {
    const auto* next = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd, next, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        next += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace platform
