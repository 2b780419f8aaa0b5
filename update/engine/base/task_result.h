#pragma once

namespace update {

struct sUpdateStruct;

// How a task ended. The lobby client gets the same report in every case; hosts
// tell the user.
enum class TaskResult {
    Done,      // the update list was executed to its terminating entry
    Failed,    // an error stopped it (its message was shown)
    Cancelled, // its row was cancelled, or Update closed
};

// The worker's result as the threads of a task return it: 0 done, -1 otherwise.
constexpr int workerResult(TaskResult result) {
    return result == TaskResult::Done ? 0 : -1;
}

// Tells a failure from a cancellation by the flags the task's loops poll.
TaskResult taskResultOf(int workerResult, const sUpdateStruct& record);

} // namespace update
