#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>

namespace lum2wui {

// Which file a document was opened on, so that opening the same file again (under
// another spelling of its path, or through a link) finds the open document. Letter
// case makes different files on Linux, so paths are never compared case-blind.
class FileIdentity {
public:
    // Taken when the document is opened or created: the device and inode of the file
    // `path` names then (links followed), and its absolute, lexically normal path.
    // Relative paths are taken from the current folder at this moment.
    explicit FileIdentity(const std::string& path);

    // True when `path` names the same file: the same device and inode; or, when the
    // file did not exist as the document was created, the same absolute, lexically
    // normal path.
    bool sameFile(const std::string& path) const;

private:
    struct DeviceInode {
        dev_t device;
        ino_t inode;
        bool operator==(const DeviceInode&) const = default;
    };

    static std::optional<DeviceInode> deviceInode(const std::string& path);
    static std::filesystem::path normalPath(const std::string& path);

    std::optional<DeviceInode> m_file;
    std::filesystem::path m_normalPath;
};

} // namespace lum2wui
