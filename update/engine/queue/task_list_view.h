#pragma once

#include <string>

namespace update {

// What the engine needs of the download list that shows one row per task. The
// window implements it; tools and tests record or print the calls. Called on the
// UI thread only, never with a lock of the engine held, so an implementation may
// touch its widgets directly. The engine keeps its own count of rows.
class TaskListView {
public:
    virtual ~TaskListView() = default;

    // Shows a download's announced size, in KB (bytes / 1024), on a row; sent by
    // every refresh once a download of the task has announced one.
    virtual void SetRowSize(int row, long sizeKb) = 0;

    virtual void InsertRow(int row, const std::string& text) = 0;
    // Removes a row and repaints the list.
    virtual void DeleteRow(int row) = 0;
    virtual void HideRowButton(int row) = 0;
    virtual void EnsureRowVisible(int row) = 0;
    virtual void SetColumnWidth(int column, int width) = 0;

    // The row refresh: downloading or installing, progress 0..1, speed in KB/s.
    virtual void SetRowState(int row, bool installing) = 0;
    virtual void SetRowProgress(int row, float progress) = 0;
    virtual void SetRowSpeed(int row, float speedKb) = 0;
    // Instead of the speed while the row's download waits for or sets up retry
    // `retry` of `retries`.
    virtual void SetRowRetry(int row, int retry, int retries) = 0;
};

// A list that shows nothing: the base of hosts that show only part of it.
class QuietTaskListView : public TaskListView {
public:
    void SetRowSize(int, long) override {}
    void InsertRow(int, const std::string&) override {}
    void DeleteRow(int) override {}
    void HideRowButton(int) override {}
    void EnsureRowVisible(int) override {}
    void SetColumnWidth(int, int) override {}
    void SetRowState(int, bool) override {}
    void SetRowProgress(int, float) override {}
    void SetRowSpeed(int, float) override {}
    void SetRowRetry(int, int, int) override {}
};

} // namespace update
