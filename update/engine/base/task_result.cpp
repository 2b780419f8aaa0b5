/*
 * Any nonzero worker result counts as Cancelled when a stop was requested for the record, and as
 * Failed otherwise.
 */
#include "task_result.h"

#include "update/engine/base/process_state.h"
#include "update/engine/base/task_record.h"

namespace update {

TaskResult taskResultOf(int workerResult, const sUpdateStruct& record) {
    if (workerResult == 0) {
        return TaskResult::Done;
    }
    return record.stopRequested() ? TaskResult::Cancelled : TaskResult::Failed;
}

} // namespace update
