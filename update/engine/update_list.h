#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "expected_body.h"
#include "list_meta.h"

namespace update {

class ProfileFile;
struct sUpdateStruct;

// One entry of an update list: the section "list<number>" of the list file.
// Texts are UTF-8, as read from the file.
struct UpdateListEntry {
    int number = 0;
    int action = 0;       // bit 0: run `cmd`; bit 1: download `srcfile` to `destfile`
    std::string srcfile;  // download: the URL; MOVE, COPY, REN: the source path
    std::string destfile; // download: local path relative to Update's directory; commands: target
    std::string cmd;      // DEL, MOVE, COPY, REN, CRE, EXEC or DEC, compared with case
    // Optional keys of downloads only, which lists for Windows builds never held:
    // what the downloaded file must be before it replaces the old one.
    std::optional<std::uint64_t> size = std::nullopt;  // "size": a decimal byte count
    std::optional<Sha256Digest> sha256 = std::nullopt; // "sha256": 64 lower-case hex digits

    // Other bits of `action` carry no meaning (6 acts as 2).
    bool runsCommand() const { return (action & 1) != 0; }
    bool downloads() const { return (action & 2) != 0; }
    ExpectedBody expectedBody() const { return {size, sha256}; }
};

// Longest values the buffers of Windows builds held, in bytes of the legacy code
// page.
// Longer values are refused rather than used cut short.
constexpr std::size_t kMaxUrlBytes = 998;  // index file values and `srcfile`
constexpr std::size_t kMaxPathBytes = 259; // `destfile` and `cmd`

enum class UpdateListResult {
    Ok,        // the list may be executed
    Refused,   // a message has been shown; the task stops
    Cancelled, // g_bStop or the task's bCancel was set; the task stops without a message
};

// Whether a list passed its signature. A signature proves who wrote the list,
// not that a download is the file its writer meant: a signed list must pin every
// download down with its size and digest.
enum class ListSignature {
    None,     // no UpdateListKey: lists are taken as they always were
    Verified, // the list and its index verified against UpdateListKey
};

struct CheckedUpdateList {
    UpdateListResult result = UpdateListResult::Refused;
    // With Ok: every entry before the terminating one, in order (none when the
    // list starts with its terminator). Otherwise the entries that passed
    // before the check stopped.
    std::vector<UpdateListEntry> entries;
    // With Ok and a verified list: its [meta] (list_meta.h).
    std::optional<ListMeta> meta = std::nullopt;
};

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
// version (or its "other" list), each through a new temporary file, removed once
// read, after UrlExists has found it (else the not-exist message), after making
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
// (its bCancel or g_bStop) during a download or an existence check. `list` is
// left alone on false.
bool FetchUpdateList(sUpdateStruct& task, FetchedUpdateList& list);

// The validation pass run before any entry of a list is executed: reads list0,
// list1, ... up to the entry whose action is 0, and refuses, with its message,
// a missing entry or action, an entry whose bits lack the texts they need, a
// text longer than its limit, a "size" or "sha256" not written as UpdateListEntry
// says, either key on an entry that downloads nothing (its author expects a
// check that would never happen), and, in a Verified list, a download without
// both keys. Polls g_bStop and the task's bCancel before each entry. Shows
// messages on the calling thread.
CheckedUpdateList ValidateUpdateList(const ProfileFile& list, const std::string& listUrl,
                                     const sUpdateStruct& task, ListSignature signature);

// The final existence test: the `srcfile` of the last entry before the
// terminator must be a URL that exists. Ok when it does, and when there are no
// entries; Refused after the not-exist message; Cancelled, without a message,
// when the task's bCancel or g_bStop stopped the check.
UpdateListResult LastSourceExists(const std::vector<UpdateListEntry>& entries,
                                  const sUpdateStruct& task);

// Everything between fetching a list and executing it: parses the fetched bytes
// (once); for a verified list accepts its [meta] (complete, naming the list's
// URL, not expired, and the serial of the index that named it) and validates it
// as Verified; runs the validation pass and the final existence test.
CheckedUpdateList CheckUpdateList(const FetchedUpdateList& list, sUpdateStruct& task);

} // namespace update
