#pragma once

#include <cstddef>

namespace platform {

// Writes every byte to fd, going on after interruptions and short writes. False with
// errno set when the file refuses (a full disk, a closed pipe); part of the bytes may
// then be written.
bool writeAll(int fd, const void* data, std::size_t size);

} // namespace platform
