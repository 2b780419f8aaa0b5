/*
 * Zero from the worker means Done; any other result is Cancelled when bCancel or g_bStop is set,
 * else Failed.
 */
#include "task_result.h"

#include "process_state.h"
#include "task_record.h"

namespace update {

TaskResult taskResultOf(int workerResult, const sUpdateStruct& record) {
    if (workerResult == 0) {
        return TaskResult::Done;
    }
    return record.bCancel.load() || g_bStop.load() ? TaskResult::Cancelled : TaskResult::Failed;
}

} // namespace update
