#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

namespace update {

struct sUpdateStruct;

// A function of the unpacking library, called with the archive's path.
using UnzipFunction = std::function<float(const char*)>;

struct UnpackJob {
    UnpackJob(sUpdateStruct* job, std::string archive, UnzipFunction call)
        : record(job)
        , archivePath(std::move(archive))
        , function(std::move(call)) {}

    sUpdateStruct* record;
    std::string archivePath; // full path of the archive, inside Update's directory
    UnzipFunction function;

    // Set once the unpacking call has returned; wakes the polling thread at once,
    // so that a finished unpacking never waits out a polling period.
    void markDone();
    bool isDone() const;
    // Waits up to `period` for markDone(); true when it came.
    bool waitDone(std::chrono::milliseconds period);

private:
    mutable std::mutex m_doneMutex;
    std::condition_variable m_doneChanged;
    bool m_done = false; // guarded by m_doneMutex
};

// Calls the job's function once (the unpacking), marks the job done and returns
// the function's result.
int UnzipCallThread(UnpackJob& job);
// Polls the job's function every 100 ms into the task's progress until done.
int UnzipProgressThread(UnpackJob& job);

} // namespace update
