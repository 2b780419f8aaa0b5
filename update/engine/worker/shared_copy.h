#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace update {

// The file the suite's package puts beside its shared copy of UpDate and the
// unpacking library, the copy that update-link links into game folders. That
// folder belongs to the system, so it is never Update's directory.
inline constexpr const char* kSharedCopyMarker = "SHARED-COPY";

// Nothing when Update may install into `directory`; else why not, in words that
// tell the user what to do instead (link Update into the game's folder).
std::optional<std::string> sharedCopyRefusal(const std::filesystem::path& directory);

} // namespace update
