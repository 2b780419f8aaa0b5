// The parts of update lists that talk to servers: fetching the index file and
// the list, and the existence test of the list's last source.
#include "update_list.h"

#include <optional>
#include <system_error>

#include "platform/text_codec.h"
#include "update/engine/http_download.h"
#include "update/engine/message_presenter.h"
#include "update/engine/process_state.h"
#include "update/engine/profile_file.h"
#include "update/engine/task_record.h"
#include "update/engine/trace_log.h"
#include "update/engine/update_messages.h"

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

} // namespace

bool FetchUpdateList(sUpdateStruct& task, std::string& listPath, std::string& listUrl) {
    if (!enterUpdateDirectory()) {
        return false;
    }
    const std::string indexUrl = task.url();
    task.urlBytes = UrlBytes::Legacy; // as the lobby client's record holds it
    if (checkExists(indexUrl, task) != UpdateListResult::Ok) {
        return false;
    }
    std::string indexPath;
    if (InternetGetFileOnly(indexUrl, nullptr, indexPath, &task) != 0) {
        return false;
    }
    traceLog().writeLine(indexUrl);

    const ProfileFile index = ProfileFile::load(indexPath);
    // Read once and never again: the temporary file would only pile up.
    std::error_code ignored;
    std::filesystem::remove(indexPath, ignored);
    const auto url = listUrlFromIndex(index, indexUrl, task.version());
    if (!url) {
        return false;
    }
    task.urlBytes = index.urlBytes();
    // Asked before the download, as for the index: the download itself refuses a
    // 404 too, but "does not exist" is the message a missing list has always had.
    if (checkExists(*url, task) != UpdateListResult::Ok) {
        return false;
    }
    std::string path;
    if (InternetGetFileOnly(*url, nullptr, path, &task) != 0) {
        return false;
    }
    listPath = std::move(path);
    listUrl = *url;
    return true;
}

UpdateListResult LastSourceExists(const std::vector<UpdateListEntry>& entries,
                                  const sUpdateStruct& task) {
    if (entries.empty()) {
        return UpdateListResult::Ok; // the list starts with its terminator: nothing was named
    }
    return checkExists(entries.back().srcfile, task);
}

CheckedUpdateList CheckUpdateList(const std::filesystem::path& listPath, const std::string& listUrl,
                                  sUpdateStruct& task) {
    const ProfileFile list = ProfileFile::load(listPath);
    std::error_code ignored;
    std::filesystem::remove(listPath, ignored); // everything is read from `list` now
    // Every URL from here on, the entries' included, comes from the list.
    task.urlBytes = list.urlBytes();
    CheckedUpdateList checked = ValidateUpdateList(list, listUrl, task);
    if (checked.result == UpdateListResult::Ok) {
        checked.result = LastSourceExists(checked.entries, task);
    }
    return checked;
}

} // namespace update
