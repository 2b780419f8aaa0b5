#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "update/engine/lists/list_meta.h"

namespace update {

class ProfileFile;

// What Update asks of the [meta] of a signed index file and list (list_meta.h)
// before anything they name is fetched or run. Each shows the message that
// refuses the file, on the calling thread, and then returns nullopt.

// The index file at `indexUrl` (the URL the task names): complete, written for
// `indexUrl`, not expired at `now`, and not older than the last serial accepted
// for `indexUrl` in Update's directory (a record that cannot be read refuses
// too: it might have held a higher one).
std::optional<ListMeta> acceptIndexMeta(const ProfileFile& index, const std::string& indexUrl,
                                        std::chrono::system_clock::time_point now);

// The list at `listUrl`, named by an index whose [meta] was accepted: complete,
// written for `listUrl`, not expired at `now`, and of the same publication (the
// same serial) as the index, so that no list of another publication is mixed in.
std::optional<ListMeta> acceptListMeta(const ProfileFile& list, const std::string& listUrl,
                                       const ListMeta& indexMeta,
                                       std::chrono::system_clock::time_point now);

// Records the index's serial as accepted for `indexUrl` once its list has
// passed every check; false after the message that says why it could not be.
bool recordAcceptedIndex(const std::string& indexUrl, const ListMeta& indexMeta);

} // namespace update
