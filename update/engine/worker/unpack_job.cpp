/*
 * Runs an unpacking call and polls its progress on separate threads. UnzipCallThread calls its
 * job's function once and then marks the job done. UnzipProgressThread stores its job's function
 * result in the record's fProgress, waiting up to 100 ms between calls; markDone ends that wait at
 * once.
 */
#include "unpack_job.h"

#include "update/engine/base/process_state.h"
#include "update/engine/base/task_record.h"

namespace update {

int UnzipCallThread(UnpackJob& job) {
    const int result = static_cast<int>(job.function(job.archivePath.c_str()));
    job.markDone();
    return result;
}

int UnzipProgressThread(UnpackJob& job) {
    sUpdateStruct& record = *job.record;
    record.fProgress = 0.0f;
    if (record.nListIndex >= 0) {
        record.bInstalling = true;
    }
    // The loop also ends at once on an empty function or when every task is stopping.
    while (!record.allStopping() && !job.isDone() && job.function) {
        record.fProgress = job.function(job.archivePath.c_str());
        job.waitDone(std::chrono::milliseconds(100));
    }
    return 0;
}

void UnpackJob::markDone() {
    {
        std::lock_guard lock(m_doneMutex);
        m_done = true;
    }
    m_doneChanged.notify_all();
}

bool UnpackJob::isDone() const {
    std::lock_guard lock(m_doneMutex);
    return m_done;
}

bool UnpackJob::waitDone(std::chrono::milliseconds period) {
    std::unique_lock lock(m_doneMutex);
    return m_doneChanged.wait_for(lock, period, [this] { return m_done; });
}

} // namespace update
