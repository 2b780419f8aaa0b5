#include "contained_path.h"

#include <cerrno>
#include <deque>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "file_descriptor.h"

namespace platform {
namespace fs = std::filesystem;

namespace {

bool sameFile(int a, int b) {
    struct stat first {};
    struct stat second {};
    return ::fstat(a, &first) == 0 && ::fstat(b, &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

std::vector<std::string_view> components(std::string_view path) {
    std::vector<std::string_view> parts;
    while (!path.empty()) {
        const size_t slash = path.find_first_of("/\\");
        parts.push_back(path.substr(0, slash));
        path.remove_prefix(slash == std::string_view::npos ? path.size() : slash + 1);
    }
    return parts;
}

// glibc 2.36 has no wrapper for openat2.
int openBeneath(int folder, const std::string& relative) {
    open_how how{};
    how.flags = O_PATH | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH;
    return static_cast<int>(::syscall(SYS_openat2, folder, relative.c_str(), &how, sizeof how));
}

} // namespace

std::optional<std::string> normalRelativePath(std::string_view peerPath) {
    std::vector<std::string_view> kept;
    for (const std::string_view part : components(peerPath)) {
        if (part.empty() || part == ".") {
            continue;
        }
        if (part == "..") {
            if (kept.empty()) {
                return std::nullopt;
            }
            kept.pop_back();
            continue;
        }
        kept.push_back(part);
    }
    std::string normal;
    for (const std::string_view part : kept) {
        if (!normal.empty()) {
            normal += '/';
        }
        normal += part;
    }
    return normal;
}

Containment resolveBeneath(const fs::path& folder, std::string_view relative) {
    if (relative.empty()) {
        return Containment::IsFolder;
    }
    const FileDescriptor root(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (root.get() < 0) {
        return Containment::Outside; // nothing can be inside a folder that is not there
    }
    std::string path(relative);
    for (bool whole = true;; whole = false) {
        const FileDescriptor found(openBeneath(root.get(), path));
        if (found.get() >= 0) {
            return whole && sameFile(found.get(), root.get()) ? Containment::IsFolder
                                                              : Containment::Inside;
        }
        switch (errno) {
        case ENOSYS:
            return resolveBeneathByWalk(folder, relative);
        case EXDEV:  // resolution left the folder, or met an absolute link
        case ELOOP:  // a chain of links too long to follow is not trusted
        case EAGAIN: // the kernel could not rule out a race with a rename
            return Containment::Outside;
        case ENOENT:
        case ENOTDIR: {
            // What follows a missing component can hold no link: judge the part
            // that exists.
            const size_t slash = path.rfind('/');
            if (slash == std::string::npos) {
                return Containment::Inside;
            }
            path.resize(slash);
            break;
        }
        default:
            // No permission to look: the operation itself will fail and say so.
            return Containment::Inside;
        }
    }
}

Containment resolveBeneathByWalk(const fs::path& folder, std::string_view relative) {
    // The kernel's path walk, in user space: components are taken one at a time,
    // a link's text is put in front of what remains, ".." goes to the parent.
    constexpr int kMaxLinks = 40; // the kernel's own limit
    std::error_code error;
    const fs::path root = fs::canonical(folder, error);
    if (error) {
        return Containment::Outside;
    }
    fs::path current = root;
    std::deque<std::string> remaining;
    for (const std::string_view part : components(relative)) {
        remaining.emplace_back(part);
    }
    int links = 0;
    while (!remaining.empty()) {
        const std::string part = std::move(remaining.front());
        remaining.pop_front();
        if (part.empty() || part == ".") {
            continue;
        }
        if (part == "..") {
            if (current == root) {
                return Containment::Outside;
            }
            current = current.parent_path();
            continue;
        }
        const fs::path next = current / part;
        const fs::file_status status = fs::symlink_status(next, error);
        if (error || !fs::exists(status)) {
            return Containment::Inside; // what follows does not exist and holds no link
        }
        if (fs::is_symlink(status)) {
            const fs::path target = fs::read_symlink(next, error);
            if (error || target.is_absolute() || ++links > kMaxLinks) {
                return Containment::Outside;
            }
            const std::vector<std::string_view> parts = components(target.native());
            remaining.insert(remaining.begin(), parts.begin(), parts.end());
        } else if (fs::is_directory(status) || remaining.empty()) {
            current = next;
        } else {
            return Containment::Inside; // a file in the middle: the operation fails itself
        }
    }
    return current == root ? Containment::IsFolder : Containment::Inside;
}

} // namespace platform
