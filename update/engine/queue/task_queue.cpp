#include "task_queue.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <system_error>
#include <utility>

#include "platform/debug_trace.h"
#include "update/engine/base/process_state.h"
#include "update/engine/base/update_messages.h"
#include "update/engine/download/download_retries.h"
#include "update/engine/link/report_link.h"
#include "update/engine/queue/task_list_view.h"
#include "update/engine/queue/task_window.h"

namespace update {
namespace {

// The name column is wide while the list has fewer rows than kRowsBeforeNarrowing,
// and narrow from that many on, leaving the other columns their room.
constexpr int kWideNameColumn = 85;   // pixels
constexpr int kNarrowNameColumn = 68; // pixels
constexpr std::size_t kRowsBeforeNarrowing = 4;
constexpr int kRowHeight = 24; // pixels a growth adds to the window

// The speed column: the speed, or the retry the task's download waits for.
void showSpeed(TaskListView& view, int row, const sUpdateStruct& task) {
    if (const std::int32_t retry = task.nRetry; retry > 0) {
        view.SetRowRetry(row, retry, downloadRetryCount());
    } else {
        view.SetRowSpeed(row, static_cast<float>(task.dSpeed.load()));
    }
}

void traceMessage(const char* step) {
    platform::debugTrace(
        std::string("qel:  CUpDateDlg::OnMyMessage(WPARAM wParam, LPARAM lParam) : ") + step);
}

void traceIntake(const std::string& text) {
    platform::debugTrace("qel: CUpDateDlg::OnSocketReceive: " + text);
}

} // namespace

TaskQueue::TaskQueue(TaskListView& view, TaskWindow& window, ReportLink& link,
                     MessageTarget& target, TaskRunner runner)
    : m_view(view)
    , m_window(window)
    , m_link(link)
    , m_target(target)
    , m_runner(std::move(runner)) {}

TaskQueue::~TaskQueue() {
    CancelAll();
    std::vector<OwnedThread> threads;
    {
        std::lock_guard lock(m_threadsMutex);
        threads.swap(m_threads);
    }
    for (auto& owned : threads) {
        owned.thread.join();
    }
}

bool TaskQueue::anyInRoom(std::int32_t room, TaskState state) const {
    const auto [first, last] = m_rooms.equal_range(room);
    return std::any_of(first, last,
                       [state](const auto& entry) { return entry.second->nState.load() == state; });
}

bool TaskQueue::IsTaskWaiting(const TaskWireImage& record) const {
    return anyInRoom(record.nRoomID, TaskState::Waiting);
}

bool TaskQueue::IsTaskRunning(const TaskWireImage& record) const {
    return anyInRoom(record.nRoomID, TaskState::Running);
}

std::shared_ptr<sUpdateStruct> TaskQueue::FindNextWaitingTask() const {
    // Tasks start in list order, so the first waiting task lies just behind the
    // few that have started or been cancelled.
    const auto it = std::find_if(m_tasks.begin(), m_tasks.end(), [](const auto& task) {
        return !task->bCancel.load() && task->nState.load() == TaskState::Waiting;
    });
    return it == m_tasks.end() ? nullptr : *it;
}

std::size_t TaskQueue::positionOf(const sUpdateStruct* record) const {
    const auto it = std::find_if(m_tasks.begin(), m_tasks.end(),
                                 [record](const auto& task) { return task.get() == record; });
    return static_cast<std::size_t>(it - m_tasks.begin());
}

void TaskQueue::renumberRows() {
    if (!m_rowsStale) {
        return;
    }
    std::int32_t row = 0;
    for (const auto& task : m_tasks) {
        task->nListIndex = row++;
    }
    m_rowsStale = false;
}

std::vector<std::shared_ptr<sUpdateStruct>> TaskQueue::snapshot() {
    std::lock_guard lock(m_tasksMutex);
    renumberRows();
    return {m_tasks.begin(), m_tasks.end()};
}

void TaskQueue::OnSocketReceive(const char* data, int length) {
    if (!data || length != static_cast<int>(kWireRecordSize)) {
        return;
    }
    TaskWireImage incoming;
    std::memcpy(&incoming, data, kWireRecordSize);
    if (IsTaskWaiting(incoming)) {
        refuse(messages::kAlreadyAdded, incoming);
        return;
    }
    if (IsTaskRunning(incoming)) {
        refuse(messages::kAlreadyDownloading, incoming);
        return;
    }
    if (m_tasks.size() - m_started.size() >= kMostWaitingTasks) {
        refuseWhileFull(incoming);
        return;
    }
    if (const std::size_t refused = std::exchange(m_refusedWhileFull, 0)) {
        traceIntake(std::to_string(refused) +
                    " records were refused and reported while the queue was full");
    }
    const auto record = acceptRecord(data);
    if (m_tasks.size() > 2 && m_skin.client < m_skin.grown) {
        // More than one row before this one: the window has room for two.
        m_skin.client += kRowHeight;
        m_window.GrowSkinByRow();
    }
    insertRow(record);
    if (m_tasks.size() >= kRowsBeforeNarrowing) {
        m_view.SetColumnWidth(0, kNarrowNameColumn);
    }
    m_window.BringListToFront();
    StartWaitingTasks();
}

std::shared_ptr<sUpdateStruct> TaskQueue::acceptRecord(const char* data) {
    auto record = std::make_shared<sUpdateStruct>();
    std::memcpy(static_cast<TaskWireImage*>(record.get()), data, kWireRecordSize);
    record->pOwner = &m_target;
    record->pStopAll = &m_stopAll;
    std::lock_guard lock(m_tasksMutex);
    record->nListIndex = static_cast<std::int32_t>(m_tasks.size());
    m_tasks.push_back(record);
    m_rooms.emplace(record->nRoomID, record.get());
    return record;
}

void TaskQueue::insertRow(const std::shared_ptr<sUpdateStruct>& record) {
    m_view.InsertRow(record->nListIndex, record->gameName());
}

void TaskQueue::refuse(std::string_view format, const TaskWireImage& record) {
    sUpdateStruct named;
    std::memcpy(named.g_GameName, record.g_GameName, sizeof named.g_GameName);
    const bool shown =
        m_refusals.refuse(record.nRoomID, messages::fillMessage(format, {named.gameName()}));
    StartWaitingTasks();
    // Raised for a box only: a flood of repeats must not raise it thousands of times.
    if (shown) {
        m_window.BringListToFront();
    }
}

void TaskQueue::refuseWhileFull(const TaskWireImage& record) {
    // One line for the whole flood; the lobby client hears of every record.
    if (m_refusedWhileFull++ == 0) {
        traceIntake(std::to_string(kMostWaitingTasks) +
                    " tasks wait already; new games are refused and reported until one has "
                    "started (the first: room " +
                    std::to_string(record.nRoomID) + ")");
    }
    report(record);
}

void TaskQueue::report(const TaskWireImage& record) {
    TaskWireImage report = record;
    report.bFlag = 0;
    m_link.SendReport(reinterpret_cast<const char*>(&report), static_cast<int>(kWireRecordSize));
}

void TaskQueue::ReadAnonymousPipe(const sUpdateStruct* record, int /*unused*/) {
    if (!record) {
        return;
    }
    platform::debugTrace("qel: CUpDateDlg::ReadAnonymousPipe(..)");
    platform::debugTrace("qel: nRoomID = " + std::to_string(record->nRoomID) +
                         " ,g_GameName = " + record->gameName() + ",  g_url = " + record->url() +
                         ", g_ver = " + record->version());
    const auto accepted =
        acceptRecord(reinterpret_cast<const char*>(static_cast<const TaskWireImage*>(record)));
    insertRow(accepted);
    m_view.EnsureRowVisible(accepted->nListIndex);
    // Started at once, without the scheduler; it is not waiting for it either.
    accepted->nState = TaskState::Running;
    startSupervisor(accepted);
}

void TaskQueue::StartWaitingTasks() {
    const std::size_t waiting = m_tasks.size() - m_started.size();
    const bool running = std::any_of(m_started.begin(), m_started.end(), [](const auto* task) {
        return task->nState.load() == TaskState::Running && !task->bCancel.load();
    });
    if (waiting == 0 || running) {
        return;
    }
    m_stopAll = false;
    if (const auto next = FindNextWaitingTask()) {
        next->nState = TaskState::Running;
        startSupervisor(next);
    }
}

bool TaskQueue::OnMyMessage(const TaskMessage& message) {
    switch (message.code) {
    case MyMessageCode::TaskEnded:
        taskEnded(message.record);
        return true;
    case MyMessageCode::RefreshRow:
        refreshRow(message.record);
        return true;
    case MyMessageCode::CancelRow:
        cancelRow(message.row);
        return true;
    case MyMessageCode::RunScheduler:
        StartWaitingTasks();
        return true;
    case MyMessageCode::StartLink:
        return false;
    }
    return false;
}

void TaskQueue::forget(const std::shared_ptr<sUpdateStruct>& record) {
    const auto [first, last] = m_rooms.equal_range(record->nRoomID);
    for (auto it = first; it != last; ++it) {
        if (it->second == record.get()) {
            m_rooms.erase(it);
            break;
        }
    }
    std::erase(m_started, record.get());
}

void TaskQueue::taskEnded(const std::shared_ptr<sUpdateStruct>& record) {
    traceMessage("0_1");
    const std::size_t position = record ? positionOf(record.get()) : m_tasks.size();
    // A record whose end was handled already (a second cancel of a waiting task
    // posts its end twice) is neither reported nor removed again.
    if (position == m_tasks.size()) {
        traceMessage("0_2");
        return;
    }
    report(*record);

    const auto row = static_cast<int>(position);
    m_view.DeleteRow(row);
    m_view.HideRowButton(row);
    {
        std::lock_guard lock(m_tasksMutex);
        m_tasks.erase(m_tasks.begin() + static_cast<std::ptrdiff_t>(position));
        m_rowsStale = m_rowsStale || position < m_tasks.size();
    }
    forget(record);
    if (m_tasks.size() < kRowsBeforeNarrowing) {
        m_view.SetColumnWidth(0, kWideNameColumn);
    }
    if (m_tasks.empty()) {
        m_window.StartCloseTimer();
    }
    m_target.Post({MyMessageCode::RunScheduler, nullptr, -1});
    traceMessage("0_2");
}

void TaskQueue::cancelRow(int row) {
    traceMessage("4");
    if (row < 0 || static_cast<std::size_t>(row) >= m_tasks.size()) {
        return;
    }
    const std::shared_ptr<sUpdateStruct> task = m_tasks[static_cast<std::size_t>(row)];
    task->bCancel = true;
    if (task->nState.load() == TaskState::Waiting) {
        m_target.Post({MyMessageCode::TaskEnded, task, -1});
    }
}

void TaskQueue::refreshRow(const std::shared_ptr<sUpdateStruct>& record) {
    traceMessage("2_1");
    const std::size_t position = record ? positionOf(record.get()) : m_tasks.size();
    if (position < m_tasks.size()) {
        const auto row = static_cast<int>(position);
        if (record->fProgress.load() >= 1.0f && record->dSpeed.load() != 0.0) {
            record->dSpeed = 0.0;
        }
        m_view.SetRowProgress(row, record->fProgress);
        showSpeed(m_view, row, *record);
    }
    traceMessage("2_2");
}

void TaskQueue::RefreshRows() {
    {
        std::lock_guard lock(m_tasksMutex);
        renumberRows();
    }
    int row = 0;
    for (const auto& task : m_tasks) {
        // Downloads write the size into the record; the list learns it here, on
        // its own thread.
        if (const long sizeKb = task->sizeKb; sizeKb >= 0) {
            m_view.SetRowSize(row, sizeKb);
        }
        m_view.SetRowState(row, task->bInstalling);
        m_view.SetRowProgress(row, task->fProgress);
        showSpeed(m_view, row, *task);
        ++row;
    }
}

bool TaskQueue::CloseTimerFired() const {
    return m_tasks.empty();
}

void TaskQueue::CancelAll() {
    m_stopAll = true;
    std::lock_guard lock(m_tasksMutex);
    for (const auto& task : m_tasks) {
        task->bCancel = true;
    }
    m_tasks.clear();
    m_rooms.clear();
    m_started.clear();
}

void TaskQueue::startSupervisor(const std::shared_ptr<sUpdateStruct>& record) {
    m_started.push_back(record.get());
    try {
        startOwnedThread([this, record] { m_runner(record); });
    } catch (const std::system_error& failure) {
        // A process limit: the task cannot run. It ends at once as a failed task
        // does, so that the lobby client hears of it and the next task gets its turn.
        platform::debugTrace("qel: CUpDateDlg::StartWaitingTasks: no thread for the task of room " +
                             std::to_string(record->nRoomID) + " (" + failure.what() +
                             "); it ends without running");
        m_target.Post({MyMessageCode::TaskEnded, record, -1});
    }
}

void TaskQueue::startOwnedThread(std::function<void()> body) {
    std::lock_guard lock(m_threadsMutex);
    reapThreads();
    // Room first: a thread that started must always be kept, to be joined.
    m_threads.reserve(m_threads.size() + 1);
    auto finished = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([body = std::move(body), finished] {
        body();
        finished->store(true);
    });
    m_threads.push_back({std::move(thread), std::move(finished)});
}

void TaskQueue::reapThreads() {
    std::erase_if(m_threads, [](OwnedThread& owned) {
        if (!owned.finished->load()) {
            return false;
        }
        owned.thread.join();
        return true;
    });
}

} // namespace update
