#pragma once

#include <filesystem>
#include <string_view>

namespace config_store {

// A save writes the new content to a temporary file beside its target and renames
// it over the target. The temporary name is the target's name with ".tmp-PID-N"
// appended: PID the saving process, N its count of saves.

// A temporary path for one save of `target`, distinct from that of every other save
// running in any process.
std::filesystem::path temporaryPathBeside(const std::filesystem::path& target);

// True when `name` is exactly a temporary name of a file named `targetName`.
bool isTemporaryNameOf(std::string_view name, std::string_view targetName);

// Removes the regular files in the target's folder named as its temporary files:
// what saves killed before their rename left behind. Call only while holding the
// target's save lock, when no save of it is in flight. A file that cannot be
// removed is left; the save goes on regardless.
void removeStaleTemporaries(const std::filesystem::path& target);

} // namespace config_store
