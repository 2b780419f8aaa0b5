#pragma once

#include <filesystem>
#include <string>

namespace config_store {

// The advisory lock that makes the read-modify-write of one save exclusive among
// all saves of the same file, by any process or thread that saves through this
// library (programs that write the file otherwise do not take it).
//
// It is an flock() on a sidecar file named after the target with ".lock" appended:
// a lock on the target itself would be lost with the old inode at the rename. The
// holder removes the sidecar before it lets go, so no lock file stays beside the
// store; a waiter that then finds its locked file removed or replaced opens the
// sidecar anew. A process that dies while holding the lock releases it with its
// descriptors and may leave an empty sidecar, which the next save reuses and removes.
class SaveLock {
public:
    // Waits until the lock on `target` (a resolved path, not a link) is held, or
    // fails when the sidecar cannot be created or locked.
    explicit SaveLock(const std::filesystem::path& target);
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;
    // Removes the sidecar and releases the lock.
    ~SaveLock();

    bool held() const { return m_fd >= 0; }
    // Why the lock is not held: the failing step, the sidecar's path and the
    // system's reason.
    const std::string& failure() const { return m_failure; }

private:
    std::filesystem::path m_path;
    int m_fd = -1;
    std::string m_failure;
};

} // namespace config_store
