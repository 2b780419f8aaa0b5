/*
 * Adapts the engine's TaskListView port to the CMerrowDlg it wraps: each call goes to the member
 * of m_list with the same name, with its arguments unchanged, except that InsertRow converts its
 * text to QString and SetRowState turns its flag into a RowState.
 */
#include "merrow_task_list_view.h"

#include <QString>

#include "update/ui/merrow_list.h"

namespace update_ui {

void MerrowTaskListView::SetRowSize(int row, long sizeKb) {
    m_list.SetRowSize(row, sizeKb);
}

void MerrowTaskListView::InsertRow(int row, const std::string& text) {
    // fromStdString reads the bytes as UTF-8.
    m_list.InsertRow(row, QString::fromStdString(text));
}

void MerrowTaskListView::DeleteRow(int row) {
    m_list.DeleteRow(row);
}

void MerrowTaskListView::HideRowButton(int row) {
    m_list.HideRowButton(row);
}

void MerrowTaskListView::EnsureRowVisible(int row) {
    m_list.EnsureRowVisible(row);
}

void MerrowTaskListView::SetColumnWidth(int column, int width) {
    m_list.SetColumnWidth(column, width);
}

void MerrowTaskListView::SetRowState(int row, bool installing) {
    // true shows the row as Installing and false as Downloading; no other state can be set through
    // this port.
    m_list.SetRowState(row, installing ? RowState::Installing : RowState::Downloading);
}

void MerrowTaskListView::SetRowProgress(int row, float progress) {
    m_list.SetRowProgress(row, progress);
}

void MerrowTaskListView::SetRowSpeed(int row, float speedKb) {
    m_list.SetRowSpeed(row, speedKb);
}

void MerrowTaskListView::SetRowRetry(int row, int retry, int retries) {
    m_list.SetRowRetry(row, retry, retries);
}

} // namespace update_ui
