#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Where a path named by a peer (an update list, an archive) lies relative to the
// folder it must stay in.
enum class Containment {
    Inside,   // below the folder, also after following every link on the way
    IsFolder, // names the folder itself ("", ".", "a/..", or a link to the folder)
    Outside,  // climbs out with "..", or a link on the way leads out of the folder
};

// A relative path from a peer in normal form: '\' taken as '/', leading
// separators dropped (a peer's "\x" means "x" in the folder), "." and empty
// components dropped, "a/.." folded away. nullopt when a ".." climbs above the
// start. The empty text stands for the folder itself.
std::optional<std::string> normalRelativePath(std::string_view peerPath);

// Decides on disk whether `relative` (a normal relative path, as above) stays
// inside `folder`: every link on the way, the last component's included, is
// followed, and resolution must never leave the folder. A path whose last
// components do not exist yet is inside when the part that exists is (what is
// missing can hold no link). So is a path through a link whose target is missing:
// `l -> missing/../../x` stays inside until `missing` is made, because nothing can
// be reached through it before. The answer holds for the files as they are at the
// call: callers ask right before each use, and archives check their own link texts
// as well. Uses the kernel's RESOLVE_BENEATH where it has it;
// older kernels get the same answer from a walk of lstat and readlink.
Containment resolveBeneath(const std::filesystem::path& folder, std::string_view relative);

// The walk used when the kernel has no RESOLVE_BENEATH; public for its tests.
Containment resolveBeneathByWalk(const std::filesystem::path& folder, std::string_view relative);

} // namespace platform
