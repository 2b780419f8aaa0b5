#include "update_worker.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <thread>

#include "update/engine/base/message_presenter.h"
#include "update/engine/base/process_state.h"
#include "update/engine/base/task_message.h"
#include "update/engine/base/task_record.h"
#include "update/engine/base/trace_log.h"
#include "update/engine/base/update_messages.h"
#include "update/engine/download/http_download.h"
#include "update/engine/lists/install_path.h"
#include "update/engine/lists/list_meta_check.h"
#include "update/engine/lists/update_list.h"
#include "update/engine/worker/archive_command.h"
#include "update/engine/worker/file_commands.h"
#include "update/engine/worker/update_list_fetch.h"

namespace update {
namespace {

using messages::fillMessage;

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Source and target of MOVE, COPY and REN; a missing source has its own message.
int runTwoPathCommand(const UpdateListEntry& entry, std::string_view missingSource,
                      const std::function<int(const std::string&, const std::string&)>& run) {
    if (entry.srcfile.empty()) {
        showError(missingSource);
        return -1;
    }
    const std::optional<std::string> source = installPath(entry.srcfile);
    if (!source) {
        return -1;
    }
    const std::optional<std::string> target = installPath(entry.destfile);
    return target ? run(*source, *target) : -1;
}

int runCommand(const UpdateListEntry& entry, sUpdateStruct& record) {
    const std::string& cmd = entry.cmd;
    if (cmd == "MOVE" || cmd == "COPY") {
        const bool move = cmd == "MOVE";
        return runTwoPathCommand(
            entry, move ? messages::kMoveSourceEmpty : messages::kCopySourceEmpty,
            [&](const std::string& source, const std::string& destination) {
                if (move ? MovePath(source, destination) : CopyPath(source, destination)) {
                    return 0;
                }
                showError(fillMessage(move ? messages::kMoveFailed : messages::kCopyFailed,
                                      {entry.srcfile, entry.destfile}));
                return -1;
            });
    }
    if (cmd == "REN") {
        return runTwoPathCommand(
            entry, messages::kRenameSourceEmpty,
            [&](const std::string& source, const std::string& destination) {
                const int error = renameWithoutReplacing(source, destination);
                if (error == 0) {
                    return 0;
                }
                showError(fillMessage(messages::kRenameFailed,
                                      {entry.srcfile, entry.destfile, std::to_string(error)}));
                return -1;
            });
    }
    const bool known = cmd == "DEL" || cmd == "CRE" || cmd == "EXEC" || cmd == "DEC";
    if (!known) {
        showError(fillMessage(messages::kUnknownCommand, {cmd}));
        return -1;
    }
    const std::optional<std::string> target = installPath(entry.destfile);
    if (!target) {
        return -1;
    }
    if (cmd == "DEL") {
        if (DeletePath(*target)) {
            return 0;
        }
        showError(fillMessage(messages::kDeleteFailed, {entry.destfile}));
        return -1;
    }
    if (cmd == "CRE") {
        const int error = createDirectory(*target);
        if (error == 0) {
            return 0;
        }
        showError(
            fillMessage(messages::kCreateDirectoryFailed, {entry.destfile, std::to_string(error)}));
        return -1;
    }
    if (cmd == "EXEC") {
        // A program that cannot be started stops the task without a message.
        return startDetached(*target) ? 0 : -1;
    }
    return unpackArchiveEntry(*target, entry.destfile, record);
}

} // namespace

TaskResult TaskSupervisorThread(const std::shared_ptr<sUpdateStruct>& record) {
    if (!record || record->allStopping()) {
        return TaskResult::Cancelled;
    }
    record->bCancel = false;
    int result = -1;
    std::thread worker([record, &result] { result = UpdateWorkerThread(record); });
    worker.join();
    // Read before the end is posted: the owner may drop the task at once.
    const TaskResult ended = taskResultOf(result, *record);
    if (MessageTarget* owner = record->pOwner) {
        if (record->nListIndex >= 0) {
            if (!record->bCancel) {
                record->fProgress = 1.0f;
            }
            record->dSpeed = 0.0;
            owner->Post({MyMessageCode::RefreshRow, record, -1});
        }
        owner->Post({MyMessageCode::TaskEnded, record, -1});
    }
    return ended;
}

int UpdateWorkerThread(const std::shared_ptr<sUpdateStruct>& record) {
    if (!record) {
        return -1;
    }
    if (record->nListIndex >= 0) {
        record->bInstalling = false;
    }
    FetchedUpdateList fetched;
    if (!FetchUpdateList(*record, fetched)) {
        return -1;
    }
    const CheckedUpdateList list = CheckUpdateList(fetched, *record);
    if (list.result != UpdateListResult::Ok) {
        return -1;
    }
    // Accepted: from now on nothing older than this publication is taken for
    // this index URL, whatever the entries do.
    if (fetched.verified() && !recordAcceptedIndex(fetched.indexUrl, *fetched.indexMeta)) {
        return -1;
    }
    // The entries come from the one reading of the list that was checked; they
    // are executed in full length, never cut to a buffer.
    for (const UpdateListEntry& entry : list.entries) {
        if (record->stopRequested()) {
            return -1;
        }
        traceLog().writeLine("执行命令:" + entry.srcfile + "-----" + entry.destfile + "-----" +
                             std::to_string(entry.action) + "-----" + entry.cmd);
        if (executeEntry(entry, *record) != 0) {
            return -1;
        }
    }
    return record->allStopping() ? -1 : 0;
}

int executeEntry(const UpdateListEntry& entry, sUpdateStruct& record) {
    if (entry.downloads()) {
        // A failed download lets the list go on, but a list that names a place
        // outside Update's directory is hostile: the task stops.
        if (!installPath(entry.destfile)) {
            return -1;
        }
        DownloadJob job{&record, entry.srcfile, entry.destfile, entry.expectedBody(), {}};
        int result = -1;
        std::thread download([&job, &result] { result = DownloadEntryThread(job); });
        download.join();
        // Other failures have shown their message and the list goes on, as it
        // always did; bytes that are not the file the list describes stop it, or
        // later entries would unpack or run them. A cancelled download has removed
        // its partial file and left the file that was there before.
        if (result == kContentMismatch || record.stopRequested()) {
            return -1;
        }
    }
    return entry.runsCommand() ? runCommand(entry, record) : 0;
}

int DownloadEntryThread(DownloadJob& job) {
    const std::string source = lowered(job.srcfile);
    const bool showOnList = source.find(".rar") != std::string::npos ||
                            source.find(".zip") != std::string::npos ||
                            source.find(".exe") != std::string::npos;
    const int result = downloadListedFile(
        job.srcfile, job.destfile.c_str(), job.localPath, job.record,
        showOnList ? DownloadReporting::Row : DownloadReporting::None, job.expected);
    return result == 0 || result == kContentMismatch ? result : -1;
}

} // namespace update
