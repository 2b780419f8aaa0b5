// The parts of update lists that talk to servers: fetching the index file and
// the list with their signatures, and the existence test of the list's last
// source.
#include "update_list_fetch.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/text_codec.h"
#include "update/engine/base/message_presenter.h"
#include "update/engine/base/process_state.h"
#include "update/engine/base/task_record.h"
#include "update/engine/base/trace_log.h"
#include "update/engine/base/update_messages.h"
#include "update/engine/download/http_download.h"
#include "update/engine/link/lobby_port.h"
#include "update/engine/lists/list_meta_check.h"
#include "update/engine/lists/list_signature.h"
#include "update/engine/lists/profile_file.h"

namespace update {
namespace {

constexpr const char* kIndexSection = "config";
constexpr const char* kOtherKey = "other";

// Relative paths of update lists are resolved against Update's directory. The
// current directory is process-wide, but every task sets the same one.
bool enterUpdateDirectory() {
    const std::string directory = appPath();
    if (directory.empty()) {
        return true;
    }
    std::error_code error;
    std::filesystem::current_path(directory, error);
    if (error) {
        // Going on would put the update's files wherever the process happens to be.
        showError(messages::fillMessage(messages::kEnterDirectoryFailed,
                                        {directory, std::to_string(error.value())}));
        return false;
    }
    return true;
}

// Ok when `url` exists; Refused after the not-exist message (also for an empty
// URL); Cancelled, without a message, when the task was stopped during the check.
UpdateListResult checkExists(const std::string& url, const sUpdateStruct& task) {
    switch (url.empty() ? UrlExistence::Missing : UrlExists(url, task)) {
    case UrlExistence::Exists:
        return UpdateListResult::Ok;
    case UrlExistence::Missing:
        showNotice(messages::fillMessage(messages::kUrlMissing, {url}));
        return UpdateListResult::Refused;
    case UrlExistence::Stopped:
        return UpdateListResult::Cancelled;
    }
    return UpdateListResult::Refused;
}

// The list URL the index names for `version`, or nullopt after its message.
std::optional<std::string> listUrlFromIndex(const ProfileFile& index, const std::string& indexUrl,
                                            const std::string& version) {
    std::string key = version;
    std::string url = index.text(kIndexSection, key);
    if (url.empty()) {
        key = kOtherKey;
        url = index.text(kIndexSection, key);
    }
    if (url.empty()) {
        showNotice(messages::fillMessage(messages::kOtherKeyMissing, {indexUrl}));
        return std::nullopt;
    }
    // Measured as the char buffer of Windows builds held it.
    if (platform::legacyFromUtf8(url).size() > kMaxUrlBytes) {
        showError(messages::fillMessage(messages::kIndexUrlTooLong,
                                        {indexUrl, key, std::to_string(kMaxUrlBytes)}));
        return std::nullopt;
    }
    return url;
}

// Downloads `url` and takes its bytes (nothing when they cannot be read back).
// False after the download's message, or when the task was stopped.
bool fetchBytes(const std::string& url, sUpdateStruct& task, std::string& bytes) {
    return downloadBytes(url, &task, bytes) == 0;
}

// The key files must be signed with, or nullopt when there is none; stops the
// task (`usable` false) after its message when one is configured but cannot be
// used: going on unsigned would make a broken key the same as none.
std::optional<Ed25519PublicKey> configuredListKey(bool& usable) {
    const UpdateListKey key = readUpdateListKey(kLobbyConfigFile);
    usable = true;
    switch (key.state) {
    case UpdateListKey::State::Absent:
        return std::nullopt;
    case UpdateListKey::State::Present:
        return key.key;
    case UpdateListKey::State::Invalid:
        showError(messages::kListKeyInvalid);
        break;
    case UpdateListKey::State::Unreadable:
        showError(messages::kListKeyUnreadable);
        break;
    }
    usable = false;
    return std::nullopt;
}

// True when "URL.sig" holds a signature of `bytes` under `key`; false after
// its message, or without one when the task was stopped.
bool signatureVerifies(const std::string& url, std::string_view bytes, const Ed25519PublicKey& key,
                       sUpdateStruct& task) {
    const std::string sigUrl = signatureUrl(url);
    // Asked first, so that a missing signature has a message of its own rather
    // than the download's HTTP 404.
    switch (UrlExists(sigUrl, task)) {
    case UrlExistence::Exists:
        break;
    case UrlExistence::Missing:
        showError(messages::fillMessage(messages::kSignatureMissing, {url, sigUrl}));
        return false;
    case UrlExistence::Stopped:
        return false;
    }
    std::string text;
    if (!fetchBytes(sigUrl, task, text)) {
        return false;
    }
    const std::optional<Ed25519Signature> signature = signatureFromFileText(text);
    if (!signature) {
        showError(messages::fillMessage(messages::kSignatureUnreadable, {url, sigUrl}));
        return false;
    }
    if (!verifyEd25519(key, bytes, *signature)) {
        showError(messages::fillMessage(messages::kSignatureMismatch, {url}));
        return false;
    }
    return true;
}

// Fetches the file at `url` and, with a key, verifies it. Its existence is
// asked first: the download itself refuses a 404 too, but "does not exist" is
// the message a missing index or list has always had. True with `bytes`; false
// after a message, or without one when the task was stopped.
bool fetchFile(const std::string& url, const std::optional<Ed25519PublicKey>& key,
               sUpdateStruct& task, std::string& bytes) {
    return checkExists(url, task) == UpdateListResult::Ok && fetchBytes(url, task, bytes) &&
           (!key || signatureVerifies(url, bytes, *key, task));
}

} // namespace

bool FetchUpdateList(sUpdateStruct& task, FetchedUpdateList& list) {
    if (!enterUpdateDirectory()) {
        return false;
    }
    bool keyUsable = false;
    const std::optional<Ed25519PublicKey> key = configuredListKey(keyUsable);
    if (!keyUsable) {
        return false;
    }
    const std::string indexUrl = task.url();
    task.urlBytes = UrlBytes::Legacy; // as the lobby client's record holds it
    std::string indexBytes;
    if (!fetchFile(indexUrl, key, task, indexBytes)) {
        return false;
    }
    traceLog().writeLine(indexUrl);

    const ProfileFile index = ProfileFile::fromBytes(indexBytes);
    // A signed index is held to its [meta] before it may name anything.
    std::optional<ListMeta> indexMeta;
    if (key) {
        indexMeta = acceptIndexMeta(index, indexUrl, std::chrono::system_clock::now());
        if (!indexMeta) {
            return false;
        }
    }
    const auto url = listUrlFromIndex(index, indexUrl, task.version());
    if (!url) {
        return false;
    }
    task.urlBytes = index.urlBytes();
    std::string listBytes;
    if (!fetchFile(*url, key, task, listBytes)) {
        return false;
    }
    list = {*url, std::move(listBytes), indexUrl, std::move(indexMeta)};
    return true;
}

UpdateListResult LastSourceExists(const std::vector<UpdateListEntry>& entries,
                                  const sUpdateStruct& task) {
    if (entries.empty()) {
        return UpdateListResult::Ok; // the list starts with its terminator: nothing was named
    }
    return checkExists(entries.back().srcfile, task);
}

CheckedUpdateList CheckUpdateList(const FetchedUpdateList& fetched, sUpdateStruct& task) {
    const ProfileFile list = ProfileFile::fromBytes(fetched.bytes);
    // Every URL from here on, the entries' included, comes from the list.
    task.urlBytes = list.urlBytes();
    std::optional<ListMeta> meta;
    if (fetched.verified()) {
        meta =
            acceptListMeta(list, fetched.url, *fetched.indexMeta, std::chrono::system_clock::now());
        if (!meta) {
            return {};
        }
    }
    CheckedUpdateList checked =
        ValidateUpdateList(list, fetched.url, task,
                           fetched.verified() ? ListSignature::Verified : ListSignature::None);
    if (checked.result == UpdateListResult::Ok) {
        checked.result = LastSourceExists(checked.entries, task);
    }
    checked.meta = std::move(meta);
    return checked;
}

} // namespace update
