#include "archive_command.h"

#include <chrono>
#include <thread>

#include <sys/stat.h>

#include "platform/paths.h"
#include "platform/shared_library.h"
#include "update/engine/base/message_presenter.h"
#include "update/engine/base/process_state.h"
#include "update/engine/base/task_record.h"
#include "update/engine/base/trace_log.h"
#include "update/engine/base/update_messages.h"
#include "update/engine/worker/file_commands.h"
#include "update/engine/worker/unpack_job.h"
#include "update/unzip/unzip_exports.h"

namespace update {
namespace {

constexpr const char* kLibraryName = "Unzip.dll";
constexpr auto kCancelPoll = std::chrono::milliseconds(100);

// Looked for at every DEC, in Update's directory first, then beside the running
// program, then where the dynamic loader looks. Once loaded it stays loaded.
platform::SharedLibrary loadUnpackingLibrary() {
    return platform::SharedLibrary(kLibraryName,
                                   {GetProgramDirectory(), platform::programDirectory()});
}

void showLibraryError(std::string_view text) {
    // These two boxes carry the program's default caption.
    showMessage({std::string(text), "", MessageIcon::Error, MessageButtons::Ok});
}

bool isRegularFile(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// Runs the unpacking call on a thread of its own and waits for it; while it runs,
// a stop of the task is passed on to the library, when it can take one.
int callUnpacking(UnpackJob& job, void (*unzipCancel)(const char*)) {
    int result = kUnzipFailed;
    std::thread call([&job, &result] { result = UnzipCallThread(job); });
    // Asked again at every poll: a cancel that came before the library had begun
    // on the path would find nothing to stop.
    while (!job.waitDone(kCancelPoll)) {
        if (unzipCancel && job.record->stopRequested()) {
            unzipCancel(job.archivePath.c_str());
        }
    }
    call.join();
    return result;
}

} // namespace

int unpackArchiveEntry(const std::string& archivePath, const std::string& listName,
                       sUpdateStruct& record) {
    traceLog().writeLine("下载完毕开始解压");
    if (!isRegularFile(archivePath)) {
        showError(messages::fillMessage(messages::kUnpackNotAFile, {listName}));
        return -1;
    }
    const platform::SharedLibrary library = loadUnpackingLibrary();
    const auto unzipComplete =
        reinterpret_cast<float (*)(const char*)>(library.symbol("UnzipComplete"));
    if (!unzipComplete) {
        showLibraryError(messages::kProgressFunctionMissing);
        return -1;
    }
    UnpackJob progressJob{&record, archivePath, unzipComplete};
    std::thread progress([&progressJob] { UnzipProgressThread(progressJob); });

    const auto onUpdateFile =
        reinterpret_cast<int (*)(const char*)>(library.symbol("OnUpdateFile"));
    if (!onUpdateFile) {
        showLibraryError(messages::kLibraryMissing);
        progressJob.markDone();
        progress.join();
        return -1;
    }
    UnpackJob callJob{&record, archivePath, [onUpdateFile](const char* path) {
                          return static_cast<float>(onUpdateFile(path));
                      }};
    const int result = callUnpacking(
        callJob, reinterpret_cast<void (*)(const char*)>(library.symbol("UnzipCancel")));
    progressJob.markDone();
    progress.join();

    if (record.stopRequested()) {
        return -1; // what was unpacked stays, and so does the archive, for a later try
    }
    if (result != kUnzipDone) {
        showError(messages::fillMessage(result == kUnzipNoSpace ? messages::kUnpackNoSpace
                                                                : messages::kUnpackFailed,
                                        {listName}));
        return -1;
    }
    record.nState = TaskState::Unpacked;
    traceLog().writeLine("解压完毕，开始删除文件");
    DeletePath(archivePath);
    traceLog().writeLine("删除完毕");
    return 0;
}

} // namespace update
