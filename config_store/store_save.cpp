/*
 * Performs one save of a change set, holding the save lock from the read of the current file until
 * it is replaced.
 */
#include "config_store/store_save.h"

#include <system_error>

#include "config_store/save_lock.h"
#include "config_store/store_edit.h"
#include "config_store/temporary_files.h"

namespace config_store {

SaveResult saveChanges(const std::filesystem::path& path, const ChangeSet& changes) {
    std::error_code ignored;
    // For a missing file, canonical fails, and the error_code overload yields an empty path.
    std::filesystem::path target = std::filesystem::canonical(path, ignored);
    if (target.empty()) {
        target = path; // nothing there yet
    }
    // Held until return, so another save's read and replace cannot fall between this one's.
    const SaveLock lock(target);
    if (!lock.held()) {
        return SaveResult{SaveStatus::CannotLock, lock.failure()};
    }
    removeStaleTemporaries(target);
    const ReadResult current = readFileContent(target);
    if (current.status == ReadStatus::Unreadable) {
        return SaveResult{SaveStatus::CannotRead,
                          "cannot read " + target.string() +
                              ": not a readable regular file of at most 64 MiB"};
    }
    // The edit is made to the text read now, so changes saved by other handles since this store
    // was read are kept.
    return replaceFileAtomically(target, editStoreText(current.content, changes));
}

} // namespace config_store
