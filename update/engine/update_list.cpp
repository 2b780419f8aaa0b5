/*
 * Checks an update list before any of its entries run. ValidateUpdateList reads the sections
 * list0, list1, ... in order and stops at the first one whose action is 0. Each other section
 * becomes an UpdateListEntry, which refuseEntry checks. The first refusal or missing action shows
 * its message and ends the pass as Refused, keeping the entries that passed before it. g_bStop and
 * the task's bCancel are polled before each section.
 */
#include "update_list.h"

#include "platform/text_codec.h"
#include "update/engine/message_presenter.h"
#include "update/engine/process_state.h"
#include "update/engine/profile_file.h"
#include "update/engine/task_record.h"
#include "update/engine/update_messages.h"

namespace update {
namespace {

// Measured as the char buffers of Windows builds held it. No character takes more bytes
// in the legacy code page than in UTF-8, so short texts need no conversion.
bool fitsLegacyBuffer(const std::string& utf8, std::size_t limit) {
    // The byte count is tested first, so only texts over the limit are converted. For example, a
    // 300-byte UTF-8 destfile against 259 is converted, and it still passes if its legacy form is
    // 259 bytes or fewer.
    return utf8.size() <= limit || platform::legacyFromUtf8(utf8).size() <= limit;
}

// Shows the message that refuses `entry` and returns true, or returns false.
bool refuseEntry(const UpdateListEntry& entry) {
    // The rules are tested in order, and only the first failure is reported. An action of 3 both
    // runs a command and downloads, so it must meet both sets of rules.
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
    // The references point at the entry's own strings. `key` names the offending field in the
    // message.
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

} // namespace

CheckedUpdateList ValidateUpdateList(const ProfileFile& list, const std::string& listUrl,
                                     const sUpdateStruct& task) {
    CheckedUpdateList checked;
    // There is no upper bound on `i`. Only a terminator, a missing action, a refusal or a
    // cancellation ends the loop.
    for (int i = 0;; ++i) {
        if (g_bStop.load() || task.bCancel.load()) {
            checked.result = UpdateListResult::Cancelled;
            return checked;
        }
        const std::string section = "list" + std::to_string(i);
        // The default of -1 stands for an absent section or key. An action written as -1 in the
        // file is refused in the same way.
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
        UpdateListEntry entry{i, action, list.text(section, "srcfile"),
                              list.text(section, "destfile"), list.text(section, "cmd")};
        if (refuseEntry(entry)) {
            checked.result = UpdateListResult::Refused;
            return checked;
        }
        checked.entries.push_back(std::move(entry));
    }
}

} // namespace update
