#pragma once

#include <cstdint>
#include <string>

#include "file_descriptor.h"

namespace platform {

// What opening a file that must be a plain file of data found.
enum class RegularFileStatus {
    Opened,     // a regular file, open for reading
    Missing,    // nothing there, or a folder on the way is missing
    NotRegular, // a folder, FIFO, socket or device: reading it could block or never end
    Unreadable, // there, but no permission or another error of the system
};

struct RegularFile {
    RegularFileStatus status = RegularFileStatus::Unreadable;
    FileDescriptor descriptor; // open only with Opened; blocking reads, close-on-exec
    std::uint64_t size = 0;    // bytes, as the file stood when opened
    int error = 0;             // errno of a Missing or Unreadable file
};

// Opens `path` for reading without waiting for anything: a FIFO planted in a file's
// place would block a plain open until a writer comes, and a device such as
// /dev/zero never ends. Links are followed; what they lead to must be a regular file.
RegularFile openRegularFile(const std::string& path);

} // namespace platform
