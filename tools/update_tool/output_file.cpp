/*
 * Creates the file at `path` with `mode` and writes all of `content` through one descriptor. Any
 * failure comes back as "PATH: reason", and a file that was created but not fully written is
 * removed.
 */
#include "output_file.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>

#include "platform/file_descriptor.h"
#include "platform/write_all.h"

namespace update_tool {

std::optional<std::string> writeOutputFile(const std::filesystem::path& path,
                                           std::string_view content, mode_t mode,
                                           Existing existing) {
    // With O_EXCL, open fails when anything already exists at the path, even a symlink, so Refuse
    // never writes over a file; Replace truncates an existing file instead.
    const int flags =
        O_WRONLY | O_CREAT | O_CLOEXEC | (existing == Existing::Refuse ? O_EXCL : O_TRUNC);
    platform::FileDescriptor file(::open(path.c_str(), flags, mode));
    if (!file.isOpen()) {
        return path.string() + ": " + std::strerror(errno);
    }
    if (!platform::writeAll(file.get(), content.data(), content.size()) || file.close() != 0) {
        // errno is saved first because the remove below may change it.
        const int error = errno;
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        return path.string() + ": " + std::strerror(error);
    }
    return std::nullopt;
}

} // namespace update_tool
