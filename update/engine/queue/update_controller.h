#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "update/engine/base/task_message.h"
#include "update/engine/base/task_result.h"
#include "update/engine/link/intake_backlog.h"
#include "update/engine/link/simple_socket.h"
#include "update/engine/queue/message_box_gate.h"
#include "update/engine/queue/task_queue.h"
#include "update/engine/queue/task_window.h"

namespace update {

class LobbyLink;
class TaskListView;
class UiHost;

// What the controller needs of Update's window. Called on the UI thread only.
class UpdateWindow {
public:
    virtual ~UpdateWindow() = default;
    // One row (24 pixels) taller.
    virtual void GrowSkinByRow() = 0;
    // Scrolls the list to its last row and raises the window once.
    virtual void BringListToFront() = 0;
    // Update has closed: the lobby link is stopped, every task was told to stop
    // and the waiting ones were dropped. The host ends, with `exitCode`.
    virtual void closed(int exitCode) = 0;
};

// Tells a host how tasks end, for hosts that print it.
class TaskEvents {
public:
    virtual ~TaskEvents() = default;
    // A task's supervisor has finished. On that task's thread.
    virtual void taskFinished(const sUpdateStruct& record, TaskResult result) = 0;
    // Closing dropped a task that had not started. On the UI thread.
    virtual void taskDropped(const sUpdateStruct& record) = 0;
};

struct ControllerPorts {
    UiHost& host;
    TaskListView& view;
    UpdateWindow& window;
    LobbyLink& link;
    // The window's message boxes; null for hosts without a window, whose
    // messages go to the presenter already installed (tools print them).
    MessageBoxView* boxes = nullptr;
    TaskEvents* events = nullptr;
};

// The periods of Update's window.
struct ControllerTiming {
    std::chrono::milliseconds refresh{100};     // every row shows its task's state
    std::chrono::milliseconds linkDelay{100};   // from start() to connecting the lobby client
    std::chrono::milliseconds closeDelay{1000}; // from the last task's end to closing
};

// Runs one task to its end and tells how it ended (TaskSupervisorThread's work).
using SupervisedTask = std::function<TaskResult(const std::shared_ptr<sUpdateStruct>&)>;

// The whole life of Update without a window toolkit: start-up, intake from the
// lobby link, the task queue and its scheduling, the row refresh, the task
// messages, the close timer, cancel-all and the order of closing. The window (Qt)
// and the headless tools are adapters that implement the ports and forward user
// input; both run this same controller on their own event loop through UiHost.
//
// Threads: the controller lives on the UI thread; start, close's work, every port
// call and the queue run there. OnSocketReceive comes on the link's thread and
// Post from any thread: both only hand their data to the UI thread. No lock is
// held while a port is called.
//
// Back-pressure: at most kRecordsInFlight records are on their way to the UI
// thread; past that OnSocketReceive waits for the UI thread (see IntakeBacklog),
// and closing ends that wait at once.
class UpdateController final : public ISimpleSocket,
                               public IAnonymousPipe,
                               public MessageTarget,
                               private TaskWindow {
public:
    static constexpr std::size_t kRecordsInFlight = 256;

    UpdateController(ControllerPorts ports, SupervisedTask run, ControllerTiming timing = {});
    // Closes, if that has not happened, and waits for every task thread. UI thread.
    ~UpdateController() override;
    UpdateController(const UpdateController&) = delete;
    UpdateController& operator=(const UpdateController&) = delete;

    void setSkinHeights(SkinHeights heights) { m_queue->setSkinHeights(heights); }

    // Start-up, as the window's initialisation: opens the trace log "output.txt"
    // in the current directory (before any task can write to it), writes its
    // first line, starts the row refresh and connects to the lobby client
    // timing.linkDelay later. UI thread.
    void start();

    // Closes Update (the window's close button, the close timer, a signal): the
    // link stops first, so that no task arrives only to be dropped; then every
    // task is told to stop, waiting ones are dropped, message boxes answered, and
    // the window told. Any thread; the work is done on the UI thread.
    void close(int exitCode);

    // The cancel-all button: asks "你确定要取消所有更新吗?" and closes on Yes.
    // Needs the window's message boxes. UI thread.
    void requestCancelAll();

    // The lobby link's receiver (link thread). A record whose texts do not end
    // inside their fields, or whose URL is not http or https, is refused with a
    // trace line and never queued. Waits while kRecordsInFlight records are on
    // their way to the UI thread; drops the record once Update is closing.
    void OnSocketReceive(const char* data, int length) override;
    void ReadAnonymousPipe(const sUpdateStruct* record, int unused) override;

    // Task messages (any thread).
    void Post(TaskMessage message) override;

    // The tasks as they stand, in row order. Any thread.
    std::vector<std::shared_ptr<sUpdateStruct>> tasks() { return m_queue->snapshot(); }
    // Whether every task was told to stop (closing, or cancelling every update).
    bool stoppingAll() const { return m_queue->stoppingAll(); }

private:
    // TaskWindow, for the queue.
    void GrowSkinByRow() override;
    void BringListToFront() override;
    void StartCloseTimer() override;
    void showNotice(const std::string& text, std::function<void()> closed) override;

    void onUiThread(std::function<void()> call);
    void onUiThreadAfter(std::chrono::milliseconds delay, std::function<void()> call);
    void handle(const TaskMessage& message);
    void refresh();
    void closeNow(int exitCode);

    ControllerPorts m_ports;
    SupervisedTask m_run;
    ControllerTiming m_timing;
    bool m_closed = false; // UI thread
    // Only the latest close timer may close, as restarting a window timer
    // replaces it. UI thread.
    unsigned m_closeTimerGeneration = 0;
    std::optional<MessageBoxGate> m_gate;
    IntakeBacklog m_backlog{kRecordsInFlight};
    // Calls posted to the UI thread hold this weakly: none runs after the
    // controller has gone. Declared before the queue, whose threads post.
    std::shared_ptr<UpdateController*> m_alive;
    std::optional<TaskQueue> m_queue;
};

// TaskSupervisorThread as a SupervisedTask.
TaskResult superviseTask(const std::shared_ptr<sUpdateStruct>& record);

} // namespace update
