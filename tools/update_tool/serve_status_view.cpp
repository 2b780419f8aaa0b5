#include "serve_status_view.h"

#include <unistd.h>

#include "platform/terminal_text.h"
#include "update/engine/base/task_record.h"

namespace update_tool {
namespace {

// One write per line, so lines of different threads never mix. A name from the
// wire may hold control characters; they must not break the line.
void writeLine(int fd, const std::string& line) {
    std::string text = platform::terminalSafe(line, platform::LineBreaks::Replace);
    text += '\n';
    [[maybe_unused]] const ssize_t written = ::write(fd, text.data(), text.size());
}

void printEnd(const update::sUpdateStruct& record, const char* result) {
    writeLine(STDOUT_FILENO, "ended room=" + std::to_string(record.nRoomID) + " result=" + result +
                                 " name=" + record.gameName());
}

} // namespace

void ServeStatusView::taskFinished(const update::sUpdateStruct& record, update::TaskResult result) {
    switch (result) {
    case update::TaskResult::Done:
        printEnd(record, "completed");
        return;
    case update::TaskResult::Failed:
        printEnd(record, "failed");
        return;
    case update::TaskResult::Cancelled:
        printEnd(record, "cancelled");
        return;
    }
}

void ServeStatusView::taskDropped(const update::sUpdateStruct& record) {
    printEnd(record, "cancelled");
}

void ServeStatusView::InsertRow(int /*row*/, const std::string& text) {
    writeLine(STDERR_FILENO, "task: " + text);
}

} // namespace update_tool
