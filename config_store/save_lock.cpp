#include "config_store/save_lock.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace config_store {

namespace {

// True when `fd` is still the file at `path`: the holder before may have removed the
// sidecar after this process opened it, and a lock on a removed file excludes nobody.
bool isStillAt(int fd, const std::filesystem::path& path) {
    struct stat locked {};
    struct stat current {};
    return ::fstat(fd, &locked) == 0 && ::stat(path.c_str(), &current) == 0 &&
           locked.st_dev == current.st_dev && locked.st_ino == current.st_ino;
}

} // namespace

SaveLock::SaveLock(const std::filesystem::path& target)
    : m_path(target) {
    m_path += ".lock";
    for (;;) {
        const int fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC,
                              S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH);
        if (fd < 0) {
            m_failure = "cannot create lock file " + m_path.string() + ": " +
                        std::generic_category().message(errno);
            return;
        }
        int locked = 0;
        do {
            locked = ::flock(fd, LOCK_EX);
        } while (locked != 0 && errno == EINTR);
        if (locked != 0) {
            m_failure =
                "cannot lock " + m_path.string() + ": " + std::generic_category().message(errno);
            ::close(fd);
            return;
        }
        if (isStillAt(fd, m_path)) {
            m_fd = fd;
            return;
        }
        ::close(fd);
    }
}

SaveLock::~SaveLock() {
    if (m_fd >= 0) {
        // Removed while still locked, so the next holder is the one that creates it anew.
        ::unlink(m_path.c_str());
        ::close(m_fd);
    }
}

} // namespace config_store
