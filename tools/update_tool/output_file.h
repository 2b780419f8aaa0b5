#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace update_tool {

enum class Existing {
    Refuse,  // the file must be new: a key pair is never written over
    Replace, // signing again replaces the signature
};

// Writes `content` to `path`, creating it with `mode` (before the umask).
// Nothing when done, else the problem ("PATH: reason"); a file that could not
// be written completely is removed, so that no cut key or signature is left.
std::optional<std::string> writeOutputFile(const std::filesystem::path& path,
                                           std::string_view content, mode_t mode,
                                           Existing existing);

} // namespace update_tool
