/*
 * Refuses a directory that holds kSharedCopyMarker, returning the text that tells the user to run
 * Update through a link instead, or nullopt.
 */
#include "shared_copy.h"

#include <system_error>

namespace update {

std::optional<std::string> sharedCopyRefusal(const std::filesystem::path& directory) {
    std::error_code error;
    // A failed check sets `error` and counts as no marker.
    if (!std::filesystem::exists(directory / kSharedCopyMarker, error)) {
        return std::nullopt;
    }
    return "'" + directory.string() +
           "' holds the suite's shared copy of Update, and games are never installed "
           "there: link Update into the game's folder with 'update-link GAME_FOLDER' and "
           "start it through that link";
}

} // namespace update
