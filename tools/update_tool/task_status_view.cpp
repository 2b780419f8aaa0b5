/*
 * Shows one task's progress on standard error for a headless run. The setters only store size,
 * state, progress, speed and retry; SetRowSpeed or SetRowRetry, the last call of each refresh,
 * prints a line through show(). Live output redraws one terminal line with a bar, and plain output
 * prints at most one line a second. DeleteRow forces a final line in both modes.
 */
#include "task_status_view.h"

#include <unistd.h>

#include "platform/terminal_text.h"

namespace update_tool {
namespace {

constexpr int kBarWidth = 30;
constexpr auto kPlainInterval = std::chrono::seconds(1);

void writeToStderr(const std::string& text) {
    // Writes straight to the descriptor with ::write, not through stdio buffers; a short or failed
    // write is ignored.
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
}

} // namespace

TaskStatusView::TaskStatusView(bool live)
    : m_live(live) {}

void TaskStatusView::SetRowSize(int /*row*/, long sizeKb) {
    m_sizeKb = sizeKb;
}

void TaskStatusView::InsertRow(int /*row*/, const std::string& text) {
    writeToStderr("task: " + platform::terminalSafe(text, platform::LineBreaks::Replace) + "\n");
}

void TaskStatusView::DeleteRow(int /*row*/) {
    show(true);
}

void TaskStatusView::SetRowState(int /*row*/, bool installing) {
    m_installing = installing;
}
void TaskStatusView::SetRowProgress(int /*row*/, float progress) {
    m_progress = progress;
}

void TaskStatusView::SetRowSpeed(int /*row*/, float speedKb) {
    m_speed = speedKb;
    // A speed update means no retry is pending any more, so the retry note is cleared before the
    // line is drawn.
    m_retry = {};
    show(false);
}

void TaskStatusView::SetRowRetry(int /*row*/, int retry, int retries) {
    m_retry = {retry, retries};
    show(false);
}

void TaskStatusView::show(bool last) {
    const auto now = std::chrono::steady_clock::now();
    // Plain output drops lines within a second of the last one printed. The final line (last ==
    // true, from DeleteRow) and every live redraw always go out.
    if (!m_live && !last && now - m_lastPrinted < kPlainInterval) {
        return;
    }
    m_lastPrinted = now;
    const std::string line =
        std::string(m_installing ? "installing  " : "downloading ") +
        progressLine(m_sizeKb, m_progress, m_speed, m_live ? kBarWidth : 0, m_retry);
    // On a terminal the line is redrawn in place ("\r", erase to its end).
    writeToStderr(m_live ? "\r" + line + "\x1b[K" + (last ? "\n" : "") : line + "\n");
}

} // namespace update_tool
