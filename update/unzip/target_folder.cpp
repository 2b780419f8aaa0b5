#include "target_folder.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "entry_guard.h"
#include "platform/contained_path.h"
#include "temp_name.h"

namespace unzip {
namespace {

// Set-uid, set-gid and sticky bits are never restored.
constexpr mode_t kPermissionBits = 0777;
// The least a new name costs on disk (a block), counted against the free space
// so that an archive of millions of empty files cannot slip past the reserve.
constexpr std::uint64_t kEntryBytes = 4096;
// A folder on the way, never reached through a link.
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The process umask, read without changing it: umask(2) can only be read by
// setting it, which would race with other threads creating files.
mode_t processUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) {
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8)) & 0777;
        }
    }
    return 022; // kernels before 4.7 do not tell; the usual value
}

// An unnamed file gets its name through its /proc/self/fd entry (see
// MemberFile); without /proc mounted it could never be named.
bool canNameUnnamedFiles() {
    static const bool available = ::access("/proc/self/fd", X_OK) == 0;
    return available;
}

std::string parentOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string lastComponent(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

} // namespace

TargetFolder::TargetFolder(const std::filesystem::path& folder)
    : m_rootPath(folder)
    , m_root(std::make_shared<platform::FileDescriptor>(
          ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)))
    , m_umask(processUmask())
    , m_space(m_root->get()) {}

WriteStatus TargetFolder::openParent(const std::string& path, bool create,
                                     std::shared_ptr<const platform::FileDescriptor>& folder) {
    const std::string parentPath = parentOf(path);
    if (parentPath.empty()) {
        folder = m_root;
        return WriteStatus::Written;
    }
    if (m_cachedParent && parentPath == m_cachedParentPath) {
        folder = m_cachedParent;
        return WriteStatus::Written;
    }
    platform::FileDescriptor current;
    std::string_view rest = parentPath;
    while (!rest.empty()) {
        const size_t slash = rest.find('/');
        const std::string component(rest.substr(0, slash));
        rest.remove_prefix(slash == std::string_view::npos ? rest.size() : slash + 1);
        const int from = current.isOpen() ? current.get() : m_root->get();
        platform::FileDescriptor next(::openat(from, component.c_str(), kFolderFlags));
        if (!next.isOpen() && errno == ENOENT && create) {
            if (!m_space.allows(kEntryBytes)) {
                return WriteStatus::NoSpace;
            }
            if (::mkdirat(from, component.c_str(), 0777) != 0 && errno != EEXIST) {
                return systemFailure("cannot create a folder for", path, errno);
            }
            next = platform::FileDescriptor(::openat(from, component.c_str(), kFolderFlags));
        }
        if (!next.isOpen()) {
            return errno == ENOTDIR ? refusal(path, "a link or a file is in the way")
                                    : systemFailure("cannot open the folder of", path, errno);
        }
        current = std::move(next);
    }
    m_cachedParent = std::make_shared<const platform::FileDescriptor>(std::move(current));
    m_cachedParentPath = parentPath;
    folder = m_cachedParent;
    return WriteStatus::Written;
}

WriteStatus TargetFolder::createFile(const std::string& path, mode_t mode,
                                     std::unique_ptr<MemberFile>& file) {
    std::shared_ptr<const platform::FileDescriptor> folder;
    if (const WriteStatus status = openParent(path, true, folder); status != WriteStatus::Written) {
        return status;
    }
    if (!m_space.allows(kEntryBytes)) {
        return WriteStatus::NoSpace;
    }
    // The kernel takes the umask off `mode`. An unnamed file first: it needs no
    // name until it is complete, and a crash leaves nothing behind.
    platform::FileDescriptor created(
        canNameUnnamedFiles()
            ? ::openat(folder->get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode & kPermissionBits)
            : -1);
    std::string tempName;
    if (!created.isOpen()) {
        // A file system without unnamed files: a temporary name.
        tempName = makeWithTempName([&](const std::string& name) {
            created = platform::FileDescriptor(::openat(
                folder->get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                mode & kPermissionBits));
            return created.isOpen();
        });
        if (tempName.empty()) {
            return systemFailure("cannot create", path, errno);
        }
    }
    file = std::make_unique<MemberFile>(folder, tempName, path, std::move(created), m_space);
    return WriteStatus::Written;
}

WriteStatus TargetFolder::createFolder(const std::string& path, mode_t mode,
                                       const MemberTimes& times) {
    if (path.empty()) {
        return WriteStatus::Written; // the target folder's own entry ("./" in a tar)
    }
    std::shared_ptr<const platform::FileDescriptor> folder;
    if (const WriteStatus status = openParent(path, true, folder); status != WriteStatus::Written) {
        return status;
    }
    if (!m_space.allows(kEntryBytes)) {
        return WriteStatus::NoSpace;
    }
    const std::string name = lastComponent(path);
    // Owner-only until finish(): its final permissions might not let us write into it.
    if (::mkdirat(folder->get(), name.c_str(), 0700) != 0) {
        if (errno != EEXIST) {
            return systemFailure("cannot create", path, errno);
        }
        struct stat status {};
        if (::fstatat(folder->get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISDIR(status.st_mode)) {
            return refusal(path, "something other than a folder is in its place");
        }
    }
    m_fixups.push_back({path, mode & kPermissionBits & ~m_umask, times});
    return WriteStatus::Written;
}

WriteStatus TargetFolder::createSymlink(const std::string& path, const std::string& target) {
    if (!isContainedLinkTarget(path, target)) {
        return refusal(path, "the link's text climbs out of the folder");
    }
    std::shared_ptr<const platform::FileDescriptor> folder;
    if (const WriteStatus status = openParent(path, true, folder); status != WriteStatus::Written) {
        return status;
    }
    if (!m_space.allows(kEntryBytes)) {
        return WriteStatus::NoSpace;
    }
    const std::string tempName = makeWithTempName([&](const std::string& name) {
        return ::symlinkat(target.c_str(), folder->get(), name.c_str()) == 0;
    });
    if (tempName.empty()) {
        return systemFailure("cannot create", path, errno);
    }
    return placeLink(*folder, tempName, path);
}

WriteStatus TargetFolder::createHardLink(const std::string& path, const std::string& existing) {
    std::shared_ptr<const platform::FileDescriptor> source;
    if (const WriteStatus status = openParent(existing, false, source);
        status != WriteStatus::Written) {
        return status;
    }
    const std::string sourceName = lastComponent(existing);
    struct stat sourceStatus {};
    if (::fstatat(source->get(), sourceName.c_str(), &sourceStatus, AT_SYMLINK_NOFOLLOW) != 0) {
        return systemFailure("cannot link to", existing, errno);
    }
    const bool isLink = S_ISLNK(sourceStatus.st_mode);
    if (isLink) {
        std::string text(PATH_MAX, '\0');
        const ssize_t length =
            ::readlinkat(source->get(), sourceName.c_str(), text.data(), text.size());
        if (length < 0) {
            return systemFailure("cannot read the link", existing, errno);
        }
        text.resize(static_cast<size_t>(length));
        if (!isContainedLinkTarget(path, text)) {
            return refusal(path, "the link's text climbs out of the folder at its new place");
        }
    } else if (!S_ISREG(sourceStatus.st_mode)) {
        return refusal(path, "it links to something other than a file or a link");
    }
    std::shared_ptr<const platform::FileDescriptor> folder;
    if (const WriteStatus status = openParent(path, true, folder); status != WriteStatus::Written) {
        return status;
    }
    const std::string name = lastComponent(path);
    struct stat present {};
    if (::fstatat(folder->get(), name.c_str(), &present, AT_SYMLINK_NOFOLLOW) == 0 &&
        present.st_dev == sourceStatus.st_dev && present.st_ino == sourceStatus.st_ino) {
        // One file under both names already; a rename would leave the temporary name.
        if (isLink) {
            m_links.push_back(path);
        }
        return WriteStatus::Written;
    }
    if (!m_space.allows(kEntryBytes)) {
        return WriteStatus::NoSpace;
    }
    const std::string tempName = makeWithTempName([&](const std::string& temp) {
        // Without AT_SYMLINK_FOLLOW: a link to a link is that link, not its target.
        return ::linkat(source->get(), sourceName.c_str(), folder->get(), temp.c_str(), 0) == 0;
    });
    if (tempName.empty()) {
        return systemFailure("cannot link", path, errno);
    }
    if (isLink) {
        return placeLink(*folder, tempName, path);
    }
    if (::renameat(folder->get(), tempName.c_str(), folder->get(), name.c_str()) != 0) {
        const int error = errno;
        ::unlinkat(folder->get(), tempName.c_str(), 0);
        return systemFailure("cannot replace", path, error);
    }
    return WriteStatus::Written;
}

WriteStatus TargetFolder::placeLink(const platform::FileDescriptor& folder,
                                    const std::string& tempName, const std::string& path) {
    const std::string parentPath = parentOf(path);
    const std::string tempPath = parentPath.empty() ? tempName : parentPath + "/" + tempName;
    // Resolved on disk from the link's own folder: its text alone cannot tell
    // where it leads when it passes through other links.
    if (platform::resolveBeneath(m_rootPath, tempPath) == platform::Containment::Outside) {
        ::unlinkat(folder.get(), tempName.c_str(), 0);
        return refusal(path, "the link leads out of the folder");
    }
    if (::renameat(folder.get(), tempName.c_str(), folder.get(), lastComponent(path).c_str()) !=
        0) {
        const int error = errno;
        ::unlinkat(folder.get(), tempName.c_str(), 0);
        return systemFailure("cannot replace", path, error);
    }
    m_links.push_back(path);
    return WriteStatus::Written;
}

bool TargetFolder::recheckLink(const std::string& path) {
    if (platform::resolveBeneath(m_rootPath, path) != platform::Containment::Outside) {
        return true;
    }
    // The folders on the way are real folders: only the link itself can lead out,
    // unless a later member has put something else in its place.
    std::shared_ptr<const platform::FileDescriptor> folder;
    if (openParent(path, false, folder) != WriteStatus::Written) {
        return false;
    }
    const std::string name = lastComponent(path);
    struct stat status {};
    if (::fstatat(folder->get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(status.st_mode)) {
        ::unlinkat(folder->get(), name.c_str(), 0);
        refusal(path, "removed: the link leads out of the folder through a later link");
    }
    return false;
}

bool TargetFolder::applyFixup(const FolderFixup& fixup) {
    std::shared_ptr<const platform::FileDescriptor> parent;
    if (openParent(fixup.path, false, parent) != WriteStatus::Written) {
        return false;
    }
    const platform::FileDescriptor folder(
        ::openat(parent->get(), lastComponent(fixup.path).c_str(),
                 O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.isOpen() || ::fchmod(folder.get(), fixup.mode) != 0) {
        systemFailure("cannot set the permissions of", fixup.path, errno);
        return false;
    }
    if (applyTimes(folder.get(), fixup.times) != 0) {
        systemFailure("cannot set the times of", fixup.path, errno);
        return false;
    }
    return true;
}

bool TargetFolder::finish() {
    bool complete = true;
    for (const std::string& link : m_links) {
        complete = recheckLink(link) && complete;
    }
    // Deepest first, and of two entries for one folder the later wins.
    std::stable_sort(m_fixups.begin(), m_fixups.end(),
                     [](const FolderFixup& a, const FolderFixup& b) { return a.path > b.path; });
    for (const FolderFixup& fixup : m_fixups) {
        complete = applyFixup(fixup) && complete;
    }
    m_links.clear();
    m_fixups.clear();
    return complete;
}

} // namespace unzip
