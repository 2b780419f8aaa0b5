#include "regular_file.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>

namespace platform {

RegularFile openRegularFile(const std::string& path) {
    RegularFile file;
    // O_NONBLOCK: opening a FIFO for reading returns at once instead of waiting for a
    // writer; it is refused below before anything reads from it.
    file.descriptor = FileDescriptor(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!file.descriptor.isOpen()) {
        file.error = errno;
        file.status = errno == ENOENT || errno == ENOTDIR ? RegularFileStatus::Missing
                                                          : RegularFileStatus::Unreadable;
        return file;
    }
    struct stat status {};
    if (::fstat(file.descriptor.get(), &status) != 0) {
        file.error = errno;
        file.descriptor = FileDescriptor();
        return file;
    }
    if (!S_ISREG(status.st_mode)) {
        file.descriptor = FileDescriptor();
        file.status = RegularFileStatus::NotRegular;
        return file;
    }
    // Reads of a regular file do not block anyway; clearing the flag keeps libraries
    // that treat EAGAIN as an error from ever seeing it.
    if (::fcntl(file.descriptor.get(), F_SETFL, 0) != 0) {
        file.error = errno;
        file.descriptor = FileDescriptor();
        return file;
    }
    file.size = static_cast<std::uint64_t>(status.st_size);
    file.status = RegularFileStatus::Opened;
    return file;
}

} // namespace platform
