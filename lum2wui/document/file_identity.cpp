/*
 * Identifies a file by its device and inode when it existed at construction, and otherwise by its
 * absolute, lexically normal path. sameFile compares a second path in the same way.
 */
#include "lum2wui/document/file_identity.h"

#include <sys/stat.h>
#include <system_error>

namespace lum2wui {

FileIdentity::FileIdentity(const std::string& path)
    : m_file(deviceInode(path))
    , m_normalPath(normalPath(path)) {}

bool FileIdentity::sameFile(const std::string& path) const {
    if (m_file) {
        // A path that now fails stat gives nullopt and never matches.
        return deviceInode(path) == m_file;
    }
    return !m_normalPath.empty() && normalPath(path) == m_normalPath;
}

std::optional<FileIdentity::DeviceInode> FileIdentity::deviceInode(const std::string& path) {
    struct stat status {};
    if (path.empty() || ::stat(path.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return DeviceInode{status.st_dev, status.st_ino};
}

std::filesystem::path FileIdentity::normalPath(const std::string& path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    // An empty path gives an empty normal path, which sameFile never matches.
    if (error || path.empty()) {
        return {};
    }
    return absolute.lexically_normal();
}

} // namespace lum2wui
