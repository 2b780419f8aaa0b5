#pragma once

#include <filesystem>

#include "config_store/change_set.h"
#include "config_store/file_io.h"

namespace config_store {

// Saves one handle's `changes` to the store file at `path` (through a symbolic link,
// its target): under the save lock, removes what killed saves of the file left
// behind, reads the file as it is now (a missing file reads as empty), applies the
// changes to that text and replaces the file atomically with the result. Changes of
// other handles saved in between are kept. Results as replaceFileAtomically, plus
// CannotLock and CannotRead, which leave the file untouched.
SaveResult saveChanges(const std::filesystem::path& path, const ChangeSet& changes);

} // namespace config_store
