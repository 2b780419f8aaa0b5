/*
 * Applies the [meta] rules to a signed index file and to the lists it names, showing each refusal
 * before returning. A caller checks the index with acceptIndexMeta, passes the ListMeta it returns
 * to acceptListMeta for each list, and only then calls recordAcceptedIndex. The record of accepted
 * serials in Update's directory is the state shared across runs. Both accept functions start with
 * the same key, URL and expiry checks.
 */
#include "list_meta_check.h"

#include "platform/paths.h"
#include "update/engine/base/message_presenter.h"
#include "update/engine/base/process_state.h"
#include "update/engine/base/update_messages.h"
#include "update/engine/lists/accepted_serials.h"
#include "update/engine/lists/profile_file.h"
#include "update/engine/lists/utc_time.h"

namespace update {
namespace {

using messages::fillMessage;

// The checks every signed file passes: its three keys, its URL and its time.
std::optional<ListMeta> acceptFileMeta(const ProfileFile& file, const std::string& url,
                                       std::chrono::system_clock::time_point now) {
    const MetaReading reading = readListMeta(file);
    switch (reading.state) {
    case MetaReading::State::Complete:
        break;
    case MetaReading::State::Missing:
        showError(fillMessage(messages::kMetaMissing, {url, reading.key}));
        return std::nullopt;
    case MetaReading::State::Invalid:
        // readListMeta marks only serial and expires as Invalid, since any non-empty url is
        // accepted as read; so any key other than serial gets the expiry message.
        showError(fillMessage(reading.key == kMetaSerialKey ? messages::kMetaSerialInvalid
                                                            : messages::kMetaExpiresInvalid,
                              {url}));
        return std::nullopt;
    }
    const ListMeta& meta = reading.meta;
    // The URL asked for, not one a server redirected to: a redirect is the
    // server's word, and would carry another game's files to this one.
    if (meta.url != url) {
        showError(fillMessage(messages::kMetaUrlMismatch, {url, meta.url}));
        return std::nullopt;
    }
    // The expiry instant itself is already refused: with expires at 12:00:00, a check at 12:00:00
    // fails.
    if (now >= meta.expires) {
        showError(fillMessage(messages::kMetaExpired, {url, utcTimeText(meta.expires)}));
        return std::nullopt;
    }
    return meta;
}

// Used only to name the file in messages; the store itself is given the directory.
std::string serialsFile() {
    return platform::joinPath(GetProgramDirectory(), std::string(kAcceptedSerialsFile));
}

} // namespace

std::optional<ListMeta> acceptIndexMeta(const ProfileFile& index, const std::string& indexUrl,
                                        std::chrono::system_clock::time_point now) {
    std::optional<ListMeta> meta = acceptFileMeta(index, indexUrl, now);
    if (!meta) {
        return std::nullopt;
    }
    const StoredSerial stored = lastAcceptedSerial(GetProgramDirectory(), indexUrl);
    if (stored.status != SerialStoreStatus::Ok) {
        showError(fillMessage(messages::kSerialsUnreadable, {serialsFile(), stored.detail}));
        return std::nullopt;
    }
    // An equal serial passes, so the same publication can be fetched again. With 7 recorded, 7 is
    // accepted and 6 is refused; with nothing recorded, any serial passes.
    if (stored.serial && meta->serial < *stored.serial) {
        showError(fillMessage(messages::kMetaSerialOlder, {indexUrl, std::to_string(meta->serial),
                                                           std::to_string(*stored.serial)}));
        return std::nullopt;
    }
    return meta;
}

std::optional<ListMeta> acceptListMeta(const ProfileFile& list, const std::string& listUrl,
                                       const ListMeta& indexMeta,
                                       std::chrono::system_clock::time_point now) {
    std::optional<ListMeta> meta = acceptFileMeta(list, listUrl, now);
    // Exact equality is required: under an index with serial 7, a list with 8 is refused as well
    // as one with 6. A meta already refused returns its nullopt unchanged.
    if (meta && meta->serial != indexMeta.serial) {
        showError(fillMessage(messages::kMetaSerialMismatch, {listUrl, std::to_string(meta->serial),
                                                              std::to_string(indexMeta.serial)}));
        return std::nullopt;
    }
    return meta;
}

bool recordAcceptedIndex(const std::string& indexUrl, const ListMeta& indexMeta) {
    // A serial below the recorded one leaves the record unchanged, because recordAcceptedSerial
    // keeps the higher serial.
    const StoredSerial saved =
        recordAcceptedSerial(GetProgramDirectory(), indexUrl, indexMeta.serial);
    if (saved.status != SerialStoreStatus::Ok) {
        showError(fillMessage(messages::kSerialsNotSaved, {serialsFile(), saved.detail}));
        return false;
    }
    return true;
}

} // namespace update
