/*
 * Reads a store file whole within a size limit. Replaces a file by writing a temporary file beside
 * it and renaming it over the old one, reporting each failing step with the system's reason.
 */
#include "config_store/file_io.h"

#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "config_store/temporary_files.h"
#include "platform/file_descriptor.h"
#include "platform/write_all.h"

namespace config_store {

namespace {

std::string systemReason(int error) {
    return std::generic_category().message(error);
}

SaveResult failure(SaveStatus status, std::string_view step, const std::filesystem::path& path,
                   int error) {
    return SaveResult{status, std::string(step) + " " + path.string() + ": " + systemReason(error)};
}

} // namespace

ReadResult readFileContent(const std::filesystem::path& path) {
    ReadResult result;
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; fstat below then refuses
    // anything but a regular file.
    platform::FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) {
        // Only a path with nothing at it counts as missing; any other failure refuses the file.
        result.status = errno == ENOENT ? ReadStatus::Missing : ReadStatus::Unreadable;
        return result;
    }
    // Preset so every early return below reports Unreadable.
    result.status = ReadStatus::Unreadable;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::uintmax_t>(info.st_size) > kMaxFileBytes) {
        return result;
    }
    // The file may grow while it is read, so the limit is checked again on the bytes read.
    result.content.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            result.content.clear();
            return result;
        }
        if (got == 0) {
            break;
        }
        // Checked before appending, so the content never exceeds the limit.
        if (result.content.size() + static_cast<std::size_t>(got) > kMaxFileBytes) {
            result.content.clear();
            return result;
        }
        result.content.append(buffer, static_cast<std::size_t>(got));
    }
    result.status = ReadStatus::Read;
    return result;
}

SaveResult replaceFileAtomically(const std::filesystem::path& target, std::string_view content) {
    const std::filesystem::path temporary = temporaryPathBeside(target);
    // O_EXCL makes creation fail rather than reuse a file already at the temporary path.
    platform::FileDescriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                                       S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH));
    if (fd.get() < 0) {
        return failure(SaveStatus::CannotCreate, "cannot create", temporary, errno);
    }
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0) {
        ::fchmod(fd.get(), old.st_mode & 07777); // best effort: content matters more
    }
    // fdatasync also flushes the size, which is all of the metadata a reader needs.
    const bool written =
        platform::writeAll(fd.get(), content.data(), content.size()) && ::fdatasync(fd.get()) == 0;
    // Kept before close, which may overwrite errno.
    const int writeError = errno;
    // release hands the descriptor to close here, so a close failure counts as a failed write.
    if (!written || ::close(fd.release()) != 0) {
        const int error = written ? errno : writeError;
        ::unlink(temporary.c_str());
        return failure(SaveStatus::CannotWrite, "cannot write", temporary, error);
    }
    // The rename is the moment the path switches from old to new content; on failure the temporary
    // file is removed.
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return failure(SaveStatus::CannotReplace, "cannot replace", target, error);
    }
    const std::filesystem::path folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    platform::FileDescriptor folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // EINVAL: the file system keeps no folder data to flush.
    if (folderFd.get() < 0 || (::fsync(folderFd.get()) != 0 && errno != EINVAL)) {
        // The new content is already in place at this point, hence NotDurable rather than a write
        // failure.
        return failure(SaveStatus::NotDurable, "cannot flush folder", folder, errno);
    }
    return SaveResult{};
}

} // namespace config_store
