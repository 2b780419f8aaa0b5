#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "update/engine/base/task_message.h"
#include "update/engine/base/task_record.h"
#include "update/engine/queue/refusal_notices.h"

namespace update {

class ReportLink;
class TaskListView;
class TaskWindow;

// Runs one task to its end on a thread of its own (the supervisor); it reports
// through the record's owner.
using TaskRunner = std::function<void(const std::shared_ptr<sUpdateStruct>& record)>;

// Heights of the window's client area, in pixels, that decide whether it grows by
// a row for a new task: it grows while it is lower than `grown` (title + bottom of
// the skin + 104 pixels) and the list holds more than one row. The queue keeps
// its own copy and adds a row's height for every growth it asks for, so it never
// has to ask the window. Zero for both: a window that never grows.
struct SkinHeights {
    int client = 0;
    int grown = 0;
};

// Update's task list: accepts task records, refuses duplicates, runs one task at
// a time in list order, and when a task ends reports it to the lobby client and
// removes its row. It holds at most kMostWaitingTasks waiting tasks: a record of a
// new game past that is refused and reported at once, as if its task had ended,
// so that the lobby client is never left waiting for it.
//
// Threads: every member except snapshot() is called on the UI thread (the thread
// that owns the window, or a headless host's loop), which also answers the view
// and the window: nothing is ever waited for across threads while the list is
// being changed. Task threads only write their own records and post messages
// through the record's owner.
//
// Cost: acceptance, the duplicate tests and the end of the first task take
// constant time, so a long queue does not slow intake down; rows are renumbered
// by the next refresh, which visits every row anyway.
class TaskQueue {
public:
    static constexpr std::size_t kMostWaitingTasks = 1000;

    TaskQueue(TaskListView& view, TaskWindow& window, ReportLink& link, MessageTarget& target,
              TaskRunner runner);
    // Cancels every task and waits for their threads: a record and this queue stay
    // valid as long as any thread works for them.
    ~TaskQueue();
    TaskQueue(const TaskQueue&) = delete;
    TaskQueue& operator=(const TaskQueue&) = delete;

    void setSkinHeights(SkinHeights heights) { m_skin = heights; }

    // Acceptance of one record from the lobby link. Anything but exactly one wire
    // record is ignored. A repeat of a waiting or running game is refused with a
    // notice (see RefusalNotices) and never reported.
    void OnSocketReceive(const char* data, int length);
    // The second intake: queues and starts a record at once, without duplicate tests.
    void ReadAnonymousPipe(const sUpdateStruct* record, int unused);

    bool IsTaskWaiting(const TaskWireImage& record) const;
    bool IsTaskRunning(const TaskWireImage& record) const;
    std::shared_ptr<sUpdateStruct> FindNextWaitingTask() const;
    // The scheduler: starts the first waiting task when none is running.
    void StartWaitingTasks();

    // Handles TaskEnded, RefreshRow, CancelRow and RunScheduler; returns false for a
    // code that belongs to the window (StartLink).
    bool OnMyMessage(const TaskMessage& message);

    // The window's refresh timer: every row shows its task's state, progress and
    // speed, and the size of its download once one was announced.
    void RefreshRows();

    // Called a second after the last task ended: true when the window should close.
    // A task accepted within that second keeps it open.
    bool CloseTimerFired() const;

    // Closing: sets the stop flag and cancels and drops every task.
    void CancelAll();
    // Whether every task was told to stop (CancelAll) since the scheduler last
    // started one.
    bool stoppingAll() const { return m_stopAll.load(); }

    // The task list as it is now, in row order, each record's row up to date. Any
    // thread.
    std::vector<std::shared_ptr<sUpdateStruct>> snapshot();

private:
    std::shared_ptr<sUpdateStruct> acceptRecord(const char* data);
    void insertRow(const std::shared_ptr<sUpdateStruct>& record);
    void refuse(std::string_view format, const TaskWireImage& record);
    void refuseWhileFull(const TaskWireImage& record);
    void report(const TaskWireImage& record);
    void taskEnded(const std::shared_ptr<sUpdateStruct>& record);
    void cancelRow(int row);
    void refreshRow(const std::shared_ptr<sUpdateStruct>& record);
    void startSupervisor(const std::shared_ptr<sUpdateStruct>& record);
    // The record's place in the list; m_tasks.size() when it is not there.
    std::size_t positionOf(const sUpdateStruct* record) const;
    void renumberRows(); // under m_tasksMutex
    void forget(const std::shared_ptr<sUpdateStruct>& record);
    bool anyInRoom(std::int32_t room, TaskState state) const;

    TaskListView& m_view;
    TaskWindow& m_window;
    ReportLink& m_link;
    MessageTarget& m_target;
    TaskRunner m_runner;
    SkinHeights m_skin;
    RefusalNotices m_refusals{m_window};
    std::size_t m_refusedWhileFull = 0; // since the queue last took a task

    // The list in row order. Changed on the UI thread only; the mutex is for
    // snapshot() from other threads.
    mutable std::mutex m_tasksMutex;
    std::deque<std::shared_ptr<sUpdateStruct>> m_tasks;
    bool m_rowsStale = false; // some nListIndex lag behind a removal
    // Every listed task by room, for the duplicate tests.
    std::unordered_multimap<std::int32_t, const sUpdateStruct*> m_rooms;
    // Tasks whose supervisor was started and has not ended: the only ones that
    // can be running, and where the scheduler looks first.
    std::vector<const sUpdateStruct*> m_started;
    // Every task's stop flag (sUpdateStruct::pStopAll): set by CancelAll, cleared
    // when the scheduler starts a task; read by the tasks' threads.
    std::atomic<bool> m_stopAll{false};

    // Supervisors; joined when they have finished or at the end.
    struct OwnedThread {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };
    std::mutex m_threadsMutex;
    std::vector<OwnedThread> m_threads;
    // Throws std::system_error when no thread can be started.
    void startOwnedThread(std::function<void()> body);
    void reapThreads(); // under m_threadsMutex
};

} // namespace update
