#include "update_list.h"

#include "platform/text_codec.h"
#include "update/engine/base/message_presenter.h"
#include "update/engine/base/process_state.h"
#include "update/engine/base/task_record.h"
#include "update/engine/base/update_messages.h"
#include "update/engine/lists/profile_file.h"

namespace update {
namespace {

// Measured as the char buffers of Windows builds held it. No character takes more bytes
// in the legacy code page than in UTF-8, so short texts need no conversion.
bool fitsLegacyBuffer(const std::string& utf8, std::size_t limit) {
    return utf8.size() <= limit || platform::legacyFromUtf8(utf8).size() <= limit;
}

// Shows the message that refuses `entry` and returns true, or returns false.
bool refuseEntry(const UpdateListEntry& entry) {
    if (entry.runsCommand() && entry.cmd.empty()) {
        showError(messages::kCommandEmpty);
        return true;
    }
    if (entry.runsCommand() && entry.destfile.empty()) {
        showError(messages::kCommandTargetEmpty);
        return true;
    }
    if (entry.downloads() && (entry.srcfile.empty() || entry.destfile.empty())) {
        showError(
            messages::fillMessage(messages::kDownloadPathEmpty, {entry.srcfile, entry.destfile}));
        return true;
    }
    const struct {
        const char* key;
        const std::string& value;
        std::size_t limit;
    } fields[] = {{"srcfile", entry.srcfile, kMaxUrlBytes},
                  {"destfile", entry.destfile, kMaxPathBytes},
                  {"cmd", entry.cmd, kMaxPathBytes}};
    for (const auto& field : fields) {
        if (!fitsLegacyBuffer(field.value, field.limit)) {
            showError(messages::fillMessage(
                messages::kEntryTextTooLong,
                {std::to_string(entry.number), field.key, std::to_string(field.limit)}));
            return true;
        }
    }
    return false;
}

// A value never holds a line break: this default tells a missing key from "key=".
constexpr std::string_view kMissing = "\n";

// Reads the keys "size" and "sha256" of `section` into `entry`; false after the
// message that refuses them. A signed list must give both for every download:
// without them the signature would vouch for whatever a server sends.
bool readExpectedBody(const ProfileFile& list, const std::string& section, ListSignature signature,
                      UpdateListEntry& entry) {
    const std::string size = list.text(section, "size", kMissing);
    const std::string sha256 = list.text(section, "sha256", kMissing);
    const auto refuse = [&entry](std::string_view message, std::string_view key) {
        showError(messages::fillMessage(message, {std::to_string(entry.number), key}));
        return false;
    };
    if (!entry.downloads()) {
        if (size != kMissing || sha256 != kMissing) {
            return refuse(messages::kEntryKeyWithoutDownload, size != kMissing ? "size" : "sha256");
        }
        return true;
    }
    if (size != kMissing) {
        entry.size = ProfileFile::decimalNumber(size);
        if (!entry.size) {
            return refuse(messages::kEntrySizeInvalid, "size");
        }
    }
    if (sha256 != kMissing) {
        entry.sha256 = sha256FromHex(sha256);
        if (!entry.sha256) {
            return refuse(messages::kEntrySha256Invalid, "sha256");
        }
    }
    if (signature == ListSignature::Verified && !(entry.size && entry.sha256)) {
        return refuse(messages::kEntryDigestRequired, entry.size ? "sha256" : "size");
    }
    return true;
}

} // namespace

CheckedUpdateList ValidateUpdateList(const ProfileFile& list, const std::string& listUrl,
                                     const sUpdateStruct& task, ListSignature signature) {
    CheckedUpdateList checked;
    for (int i = 0;; ++i) {
        if (task.stopRequested()) {
            checked.result = UpdateListResult::Cancelled;
            return checked;
        }
        const std::string section = "list" + std::to_string(i);
        const int action = list.integer(section, "action", -1);
        if (action == 0) {
            checked.result = UpdateListResult::Ok;
            return checked;
        }
        if (action == -1) {
            showNotice(messages::fillMessage(messages::kActionMissing, {listUrl}));
            checked.result = UpdateListResult::Refused;
            return checked;
        }
        UpdateListEntry entry{.number = i,
                              .action = action,
                              .srcfile = list.text(section, "srcfile"),
                              .destfile = list.text(section, "destfile"),
                              .cmd = list.text(section, "cmd")};
        if (refuseEntry(entry) || !readExpectedBody(list, section, signature, entry)) {
            checked.result = UpdateListResult::Refused;
            return checked;
        }
        checked.entries.push_back(std::move(entry));
    }
}

} // namespace update
