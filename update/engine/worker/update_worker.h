#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "update/engine/base/task_result.h"
#include "update/engine/lists/expected_body.h"

namespace update {

struct sUpdateStruct;
struct UpdateListEntry;

// Runs one task to its end: starts the worker on a thread of its own, waits for
// it, then shows the task complete on its row (unless it was cancelled) and posts
// its end to the record's owner. Nothing is posted when every task is already stopping.
// Tells how the task ended (Cancelled when it did not run).
TaskResult TaskSupervisorThread(const std::shared_ptr<sUpdateStruct>& record);

// Fetches, checks and executes the task's update list. 0 when the list was
// executed up to its terminating entry; -1 after an error (its message shown),
// on cancellation and when every task stops.
int UpdateWorkerThread(const std::shared_ptr<sUpdateStruct>& record);

// Executes one entry: its download, then its command. 0 to go on, -1 to stop.
int executeEntry(const UpdateListEntry& entry, sUpdateStruct& record);

struct DownloadJob {
    sUpdateStruct* record;
    std::string srcfile;
    std::string destfile;
    ExpectedBody expected; // the entry's "size" and "sha256"
    std::string localPath; // receives the downloaded file's path
};

// Downloads one entry's file into Update's directory (downloadListedFile),
// reporting to its row when it is an archive or a program. 0 when the download
// returned 0, kContentMismatch when the bytes were not the file the list
// describes, else -1.
int DownloadEntryThread(DownloadJob& job);

} // namespace update
