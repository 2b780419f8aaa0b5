#include "update_controller.h"

#include <cstring>
#include <string>

#include "platform/debug_trace.h"
#include "update/engine/base/process_state.h"
#include "update/engine/base/trace_log.h"
#include "update/engine/base/update_messages.h"
#include "update/engine/link/lobby_link.h"
#include "update/engine/link/record_check.h"
#include "update/engine/queue/task_list_view.h"
#include "update/engine/queue/ui_host.h"
#include "update/engine/worker/update_worker.h"

namespace update {
TaskResult superviseTask(const std::shared_ptr<sUpdateStruct>& record) {
    return TaskSupervisorThread(record);
}

UpdateController::UpdateController(ControllerPorts ports, SupervisedTask run,
                                   ControllerTiming timing)
    : m_ports(ports)
    , m_run(std::move(run))
    , m_timing(timing)
    , m_alive(std::make_shared<UpdateController*>(this)) {
    if (m_ports.boxes) {
        m_gate.emplace(m_ports.host, *m_ports.boxes);
        setMessagePresenter(&*m_gate);
    }
    TaskWindow& queueWindow = *this;
    m_queue.emplace(m_ports.view, queueWindow, m_ports.link, *this,
                    [this](const std::shared_ptr<sUpdateStruct>& record) {
                        const TaskResult result = m_run(record);
                        if (m_ports.events) {
                            m_ports.events->taskFinished(*record, result);
                        }
                    });
}

UpdateController::~UpdateController() {
    closeNow(0);
    // Task threads may still post or show a message until they have ended.
    m_queue.reset();
    if (m_gate) {
        setMessagePresenter(nullptr);
    }
    m_alive.reset();
}

void UpdateController::onUiThread(std::function<void()> call) {
    m_ports.host.post([alive = std::weak_ptr(m_alive), call = std::move(call)] {
        if (alive.lock()) {
            call();
        }
    });
}

void UpdateController::onUiThreadAfter(std::chrono::milliseconds delay,
                                       std::function<void()> call) {
    m_ports.host.postDelayed(delay, [alive = std::weak_ptr(m_alive), call = std::move(call)] {
        if (alive.lock()) {
            call();
        }
    });
}

void UpdateController::start() {
    traceLog(); // "output.txt" in the starting directory, before any task
    platform::debugTrace("qel:  BOOL CUpDateDlg::OnInitDialog()");
    onUiThreadAfter(m_timing.refresh, [this] { refresh(); });
    onUiThreadAfter(m_timing.linkDelay, [this] { Post({MyMessageCode::StartLink, nullptr, -1}); });
}

void UpdateController::refresh() {
    if (m_closed) {
        return;
    }
    m_queue->RefreshRows();
    onUiThreadAfter(m_timing.refresh, [this] { refresh(); });
}

void UpdateController::OnSocketReceive(const char* data, int length) {
    if (!data || length != static_cast<int>(kWireRecordSize)) {
        return;
    }
    TaskWireImage record;
    std::memcpy(&record, data, kWireRecordSize);
    if (const auto refusal = recordRefusal(record)) {
        platform::debugTrace("qel: CUpDateDlg::OnSocketReceive: record of room " +
                             std::to_string(record.nRoomID) + " refused: " + *refusal);
        return;
    }
    // Holds the link while the UI thread is behind; the place travels with the
    // record and frees once the UI thread is done with it.
    IntakeBacklog::Place place = m_backlog.enter();
    if (!place) {
        return;
    }
    onUiThread([this, record, place = std::move(place)] {
        if (!m_closed) {
            m_queue->OnSocketReceive(reinterpret_cast<const char*>(&record),
                                     static_cast<int>(kWireRecordSize));
        }
    });
}

void UpdateController::ReadAnonymousPipe(const sUpdateStruct* record, int unused) {
    if (!record) {
        return;
    }
    auto copy = std::make_shared<sUpdateStruct>();
    std::memcpy(static_cast<TaskWireImage*>(copy.get()), static_cast<const TaskWireImage*>(record),
                kWireRecordSize);
    onUiThread([this, copy, unused] {
        if (!m_closed) {
            m_queue->ReadAnonymousPipe(copy.get(), unused);
        }
    });
}

void UpdateController::Post(TaskMessage message) {
    onUiThread([this, message = std::move(message)] { handle(message); });
}

void UpdateController::handle(const TaskMessage& message) {
    if (m_closed) {
        return;
    }
    if (!m_queue->OnMyMessage(message) && message.code == MyMessageCode::StartLink) {
        m_ports.link.Start(this);
    }
}

void UpdateController::GrowSkinByRow() {
    m_ports.window.GrowSkinByRow();
}

void UpdateController::BringListToFront() {
    m_ports.window.BringListToFront();
}

void UpdateController::StartCloseTimer() {
    const unsigned generation = ++m_closeTimerGeneration;
    onUiThreadAfter(m_timing.closeDelay, [this, generation] {
        if (generation == m_closeTimerGeneration && m_queue->CloseTimerFired()) {
            closeNow(0);
        }
    });
}

void UpdateController::showNotice(const std::string& text, std::function<void()> closed) {
    Message notice{text, std::string(messages::kNoticeCaption), MessageIcon::None,
                   MessageButtons::Ok};
    if (!m_ports.boxes) {
        // Hosts without a window print it, at once.
        showMessage(notice);
        closed();
        return;
    }
    m_ports.boxes->showMessageBox(notice,
                                  [closed = std::move(closed)](MessageAnswer) { closed(); });
}

void UpdateController::requestCancelAll() {
    if (m_closed || !m_ports.boxes) {
        return;
    }
    m_ports.boxes->showMessageBox({std::string(messages::kCancelAllQuestion),
                                   std::string(messages::kCancelAllCaption),
                                   MessageIcon::Information, MessageButtons::YesNoCancel},
                                  [alive = std::weak_ptr(m_alive), this](MessageAnswer answer) {
                                      if (alive.lock() && answer == MessageAnswer::Yes) {
                                          closeNow(0);
                                      }
                                  });
}

void UpdateController::close(int exitCode) {
    onUiThread([this, exitCode] { closeNow(exitCode); });
}

void UpdateController::closeNow(int exitCode) {
    if (m_closed) {
        return;
    }
    m_closed = true;
    // The link first: a task that arrived now would only be dropped unreported. Its
    // thread may wait for room in the backlog: that wait ends first.
    m_backlog.close();
    m_ports.link.stop();
    if (m_ports.events) {
        for (const auto& task : m_queue->snapshot()) {
            if (task->nState == TaskState::Waiting) {
                m_ports.events->taskDropped(*task);
            }
        }
    }
    // Then the running task is told to stop (CancelAll sets every task's stop flag), so that the
    // dropped ones are told of first; in this same turn of the UI thread, so that
    // no scheduler run still queued can start a task that closing drops.
    m_queue->CancelAll();
    if (m_gate) {
        m_gate->close();
    }
    m_ports.window.closed(exitCode);
}

} // namespace update
