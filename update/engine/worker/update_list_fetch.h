#pragma once

#include <optional>
#include <string>
#include <vector>

#include "update/engine/lists/list_meta.h"
#include "update/engine/lists/update_list.h"

namespace update {

struct sUpdateStruct;

// An update list as it came from its server.
struct FetchedUpdateList {
    std::string url;
    std::string bytes;         // the file exactly as downloaded: what was verified is what is read
    std::string indexUrl = {}; // the task's index file, which named the list
    // With UpdateListKey: the [meta] of the index file, which passed its signature
    // and was accepted (see FetchUpdateList); the list passed its signature too.
    std::optional<ListMeta> indexMeta = std::nullopt;

    bool verified() const { return indexMeta.has_value(); }
};

// Fetches the task's index file and the update list it names for the task's
// version (or its "other" list), each through a temporary file that has no name
// (downloadBytes), after UrlExists has found it (else the not-exist message), after making
// Update's directory (appPath(), when set) the process's current directory.
// When "lumgame.lcf" there holds UpdateListKey (see list_signature.h), each file
// is accepted only when "URL.sig" beside it verifies over its exact bytes; a key
// that cannot be used, a missing or unreadable signature file and a signature
// that does not verify stop the task with their messages. With the key, the
// index file's [meta] must also be complete, name the task's URL (the one asked
// for, whatever a server redirected to), not have expired, and carry a serial
// no lower than the last one Update accepted for that URL (accepted_serials.h);
// else the task stops with its message before the list is fetched. Without the
// key no signature is asked for and [meta] is not read.
// Writes the index URL to the trace log. True with `list` filled; false after a
// message has been shown, or, without a message, when the task was cancelled
// (its stopRequested()) during a download or an existence check. `list` is
// left alone on false.
bool FetchUpdateList(sUpdateStruct& task, FetchedUpdateList& list);

// The final existence test: the `srcfile` of the last entry before the
// terminator must be a URL that exists. Ok when it does, and when there are no
// entries; Refused after the not-exist message; Cancelled, without a message,
// when the task's stopRequested() stopped the check.
UpdateListResult LastSourceExists(const std::vector<UpdateListEntry>& entries,
                                  const sUpdateStruct& task);

// Everything between fetching a list and executing it: parses the fetched bytes
// (once); for a verified list accepts its [meta] (complete, naming the list's
// URL, not expired, and the serial of the index that named it) and validates it
// as Verified; runs the validation pass and the final existence test.
CheckedUpdateList CheckUpdateList(const FetchedUpdateList& list, sUpdateStruct& task);

} // namespace update
