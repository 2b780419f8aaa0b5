#include "member_file.h"

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "temp_name.h"

namespace unzip {

MemberFile::MemberFile(std::shared_ptr<const platform::FileDescriptor> folder, std::string tempName,
                       std::string path, platform::FileDescriptor file,
                       platform::FreeSpaceGuard& space)
    : m_folder(std::move(folder))
    , m_tempName(std::move(tempName))
    , m_path(std::move(path))
    , m_name(m_path.substr(m_path.rfind('/') + 1))
    , m_file(std::move(file))
    , m_space(space) {}

MemberFile::~MemberFile() {
    if (!m_committed) {
        m_file.close();
        if (!m_tempName.empty()) {
            ::unlinkat(m_folder->get(), m_tempName.c_str(), 0);
        }
    }
}

WriteStatus MemberFile::linkUnnamed(bool& placed) {
    // linkat with AT_EMPTY_PATH needs a privilege; the descriptor's /proc name
    // needs none.
    const std::string self = "/proc/self/fd/" + std::to_string(m_file.get());
    const auto linkAs = [&](const std::string& name) {
        return ::linkat(AT_FDCWD, self.c_str(), m_folder->get(), name.c_str(), AT_SYMLINK_FOLLOW) ==
               0;
    };
    placed = linkAs(m_name);
    if (placed || errno != EEXIST) {
        return placed ? WriteStatus::Written : systemFailure("cannot create", m_path, errno);
    }
    m_tempName = makeWithTempName(linkAs);
    return m_tempName.empty() ? systemFailure("cannot create", m_path, errno)
                              : WriteStatus::Written;
}

WriteStatus MemberFile::write(const void* data, std::size_t size, std::int64_t offset) {
    if (!m_space.allows(size)) {
        return WriteStatus::NoSpace;
    }
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::pwrite(m_file.get(), bytes, size, offset);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return systemFailure("cannot write", m_path, errno);
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
        offset += written;
    }
    return WriteStatus::Written;
}

WriteStatus MemberFile::commit(const MemberTimes& times, std::optional<std::int64_t> size) {
    if (size) {
        struct stat status {};
        if (::fstat(m_file.get(), &status) != 0 ||
            (status.st_size < *size && ::ftruncate(m_file.get(), *size) != 0)) {
            return systemFailure("cannot complete", m_path, errno);
        }
    }
    if (applyTimes(m_file.get(), times) != 0) {
        return systemFailure("cannot set the times of", m_path, errno);
    }
    bool placed = false;
    if (m_tempName.empty()) {
        if (const WriteStatus status = linkUnnamed(placed); status != WriteStatus::Written) {
            return status;
        }
    }
    if (m_file.close() != 0) {
        const int error = errno;
        if (placed) {
            ::unlinkat(m_folder->get(), m_name.c_str(), 0); // new, and not complete
        }
        return systemFailure("cannot write", m_path, error);
    }
    if (!placed &&
        ::renameat(m_folder->get(), m_tempName.c_str(), m_folder->get(), m_name.c_str()) != 0) {
        return systemFailure("cannot replace", m_path, errno);
    }
    m_committed = true;
    return WriteStatus::Written;
}

} // namespace unzip
