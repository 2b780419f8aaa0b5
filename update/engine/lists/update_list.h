#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "update/engine/lists/expected_body.h"
#include "update/engine/lists/list_meta.h"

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
    Cancelled, // the task's bCancel or the stop of every task was set; the task stops without a
               // message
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

// The validation pass run before any entry of a list is executed: reads list0,
// list1, ... up to the entry whose action is 0, and refuses, with its message,
// a missing entry or action, an entry whose bits lack the texts they need, a
// text longer than its limit, a "size" or "sha256" not written as UpdateListEntry
// says, either key on an entry that downloads nothing (its author expects a
// check that would never happen), and, in a Verified list, a download without
// both keys. Polls the task's stopRequested() before each entry. Shows
// messages on the calling thread.
CheckedUpdateList ValidateUpdateList(const ProfileFile& list, const std::string& listUrl,
                                     const sUpdateStruct& task, ListSignature signature);

} // namespace update
