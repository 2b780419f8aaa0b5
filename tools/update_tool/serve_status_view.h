#pragma once

#include <string>

#include "update/engine/queue/task_list_view.h"
#include "update/engine/queue/update_controller.h"

namespace update {
struct sUpdateStruct;
}

namespace update_tool {

// What update-tool serve shows of its tasks: the name of each queued task on
// standard error, and one line per task on standard output once it has ended:
//   ended room=ROOM result=completed|failed|cancelled name=NAME
// Progress is the window's business and is not shown.
class ServeStatusView : public update::QuietTaskListView, public update::TaskEvents {
public:
    void taskFinished(const update::sUpdateStruct& record, update::TaskResult result) override;
    // A task that closing dropped before it started.
    void taskDropped(const update::sUpdateStruct& record) override;

    void InsertRow(int row, const std::string& text) override;
};

} // namespace update_tool
