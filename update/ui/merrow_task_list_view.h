#pragma once

#include "update/engine/queue/task_list_view.h"

namespace update_ui {

class CMerrowDlg;

// The engine's download list port shown on a CMerrowDlg. GUI thread only, as the
// port is called; the list is not owned and must outlive this view.
class MerrowTaskListView final : public update::TaskListView {
public:
    explicit MerrowTaskListView(CMerrowDlg& list)
        : m_list(list) {}

    void SetRowSize(int row, long sizeKb) override;
    void InsertRow(int row, const std::string& text) override;
    void DeleteRow(int row) override;
    void HideRowButton(int row) override;
    void EnsureRowVisible(int row) override;
    void SetColumnWidth(int column, int width) override;
    void SetRowState(int row, bool installing) override;
    void SetRowProgress(int row, float progress) override;
    void SetRowSpeed(int row, float speedKb) override;
    void SetRowRetry(int row, int retry, int retries) override;

private:
    CMerrowDlg& m_list;
};

} // namespace update_ui
