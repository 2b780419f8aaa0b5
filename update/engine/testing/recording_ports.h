/*
 * Records, as text lines, what the engine asks of the task list view, the task window, the report
 * link and the message target, so a test can compare the sequence afterwards. RecordingView and
 * RecordingWindow write into one CallLog they hold by reference, so the log must outlive them. The
 * view keeps frequent row refreshes (state, progress, speed, retry) in its own list, apart from
 * the CallLog. RecordingLink keeps each report's bytes as a string, and ManualTarget queues posted
 * messages until the test pulls them one at a time. CallLog, RecordingView, RecordingLink and
 * ManualTarget lock a mutex around their state, so task threads can record while the test reads
 * copies.
 */
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "update/engine/base/task_message.h"
#include "update/engine/link/report_link.h"
#include "update/engine/queue/task_list_view.h"
#include "update/engine/queue/task_window.h"

namespace update::testing {

// Stand-ins for the window, its list, the lobby link and the message queue that
// record what the engine asked of them, as text lines, in order.
class CallLog {
public:
    void add(std::string call) {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(std::move(call));
    }
    // Returns a copy taken under the lock, so the test can inspect it while other threads keep
    // adding lines.
    std::vector<std::string> calls() {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    void clear() {
        std::lock_guard lock(m_mutex);
        m_calls.clear();
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_calls;
};

// Besides logging, the view counts rows as inserts minus deletes, starting at 0 with no bounds
// check, so the count goes below zero if more rows are deleted than inserted.
class RecordingView : public TaskListView {
public:
    explicit RecordingView(CallLog& log)
        : m_log(log) {}
    void SetRowSize(int row, long sizeKb) override {
        m_log.add("size " + std::to_string(row) + " " + std::to_string(sizeKb));
    }
    void InsertRow(int row, const std::string& text) override {
        m_log.add("insert " + std::to_string(row) + " " + text);
        // The row is counted under the view's own mutex, not the CallLog's, so the log line and
        // the count are two separate steps.
        std::lock_guard lock(m_mutex);
        ++m_rows;
    }
    void DeleteRow(int row) override {
        m_log.add("delete " + std::to_string(row));
        std::lock_guard lock(m_mutex);
        --m_rows;
    }
    void HideRowButton(int row) override { m_log.add("hide-button " + std::to_string(row)); }
    void EnsureRowVisible(int row) override { m_log.add("visible " + std::to_string(row)); }
    int rowCount() {
        std::lock_guard lock(m_mutex);
        return m_rows;
    }
    void SetColumnWidth(int column, int width) override {
        m_log.add("column " + std::to_string(column) + " " + std::to_string(width));
    }
    // The refresh is frequent and not what most tests look at: counted apart.
    void SetRowState(int row, bool installing) override {
        // SetRowState(2, true) records "state 2 installing" among the refreshes, not in the
        // CallLog.
        refresh("state " + std::to_string(row) + (installing ? " installing" : " downloading"));
    }
    void SetRowProgress(int row, float progress) override {
        // std::to_string prints a float with six decimals: SetRowProgress(0, 0.5f) records
        // "progress 0 0.500000", which expected strings must match exactly.
        refresh("progress " + std::to_string(row) + " " + std::to_string(progress));
    }
    void SetRowSpeed(int row, float speed) override {
        refresh("speed " + std::to_string(row) + " " + std::to_string(speed));
    }
    void SetRowRetry(int row, int retry, int retries) override {
        // SetRowRetry(1, 2, 5) records "retry 1 2/5".
        refresh("retry " + std::to_string(row) + " " + std::to_string(retry) + "/" +
                std::to_string(retries));
    }
    std::vector<std::string> refreshes() {
        std::lock_guard lock(m_mutex);
        return m_refreshes;
    }

private:
    void refresh(std::string line) {
        std::lock_guard lock(m_mutex);
        m_refreshes.push_back(std::move(line));
    }
    CallLog& m_log;
    std::mutex m_mutex;
    int m_rows = 0;
    std::vector<std::string> m_refreshes;
};

class RecordingWindow : public TaskWindow {
public:
    explicit RecordingWindow(CallLog& log)
        : m_log(log) {}
    void GrowSkinByRow() override { m_log.add("grow"); }
    // Records nothing, so bringing the list to the front never shows up in the log.
    void BringListToFront() override {}
    void StartCloseTimer() override { m_log.add("close-timer"); }
    // Notices stay open until the test closes them, in the order shown.
    void showNotice(const std::string& text, std::function<void()> closed) override {
        m_log.add("notice " + text);
        // The callback is kept by position, and notices are never removed, so the index of a
        // notice stays fixed: the first one shown is 0.
        m_notices.push_back(std::move(closed));
    }
    // at() throws std::out_of_range for an index no notice was shown at, and closing the same
    // index twice runs its callback twice.
    void closeNotice(std::size_t shown) { m_notices.at(shown)(); }

private:
    CallLog& m_log;
    std::vector<std::function<void()>> m_notices;
};

class RecordingLink : public ReportLink {
public:
    void SendReport(const char* bytes, int length) override {
        std::lock_guard lock(m_mutex);
        // Copies exactly `length` bytes, zero bytes included, instead of stopping at a terminator.
        m_reports.emplace_back(bytes, static_cast<size_t>(length));
    }
    std::vector<std::string> reports() {
        std::lock_guard lock(m_mutex);
        return m_reports;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_reports;
};

// Holds posted messages until the test delivers them, as the window's thread would.
class ManualTarget : public MessageTarget {
public:
    void Post(TaskMessage message) override {
        std::lock_guard lock(m_mutex);
        m_pending.push_back(std::move(message));
    }
    // When nothing is pending, returns false and leaves `message` untouched; otherwise moves out
    // the oldest posted message, so delivery follows posting order.
    bool takeNext(TaskMessage& message) {
        std::lock_guard lock(m_mutex);
        if (m_pending.empty()) {
            return false;
        }
        message = std::move(m_pending.front());
        m_pending.pop_front();
        return true;
    }

private:
    std::mutex m_mutex;
    std::deque<TaskMessage> m_pending;
};

} // namespace update::testing
