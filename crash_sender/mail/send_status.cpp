#include "send_status.h"

#include <algorithm>
#include <utility>

#include "status_text.h"

namespace crash_mail {
namespace {

constexpr int kFullProgress = 100;

} // namespace

void SendStatus::PostStatus(std::string_view text, int amount, bool relative) {
    const std::lock_guard lock(m_lock);
    post(text, StatusMarker::kNone, amount, relative);
}

void SendStatus::PostMarker(StatusMarker marker, int amount, bool relative) {
    const std::lock_guard lock(m_lock);
    post(markerText(marker), marker, amount, relative);
}

void SendStatus::PostEnd(SendResult result) {
    const std::lock_guard lock(m_lock);
    m_result = result;
    post(endMarkerText(result), StatusMarker::kEnd, 0, true);
}

// Runs with m_lock held.
void SendStatus::post(std::string_view text, StatusMarker marker, int amount, bool relative) {
    m_lines.emplace_back(text);
    m_markers.push_back(marker);
    if (relative) {
        // Widened so that no amount can overflow the sum.
        const long long sum = static_cast<long long>(m_progress) + amount;
        m_progress = static_cast<int>(std::min<long long>(sum, kFullProgress));
    } else {
        m_progress = amount;
    }
}

StatusUpdate SendStatus::TakeStatus() {
    const std::lock_guard lock(m_lock);
    StatusUpdate update;
    update.lines = std::exchange(m_lines, {});
    update.markers = std::exchange(m_markers, {});
    update.progress = m_progress;
    if (std::find(update.markers.begin(), update.markers.end(), StatusMarker::kEnd) !=
        update.markers.end()) {
        update.result = m_result;
    }
    return update;
}

bool SendStatus::cancelSend() {
    // Under the lock, so that the end and a cancellation cannot cross: the marker
    // comes before the end's line or not at all.
    const std::lock_guard lock(m_lock);
    if (m_result || m_cancelRequested.load()) {
        return false;
    }
    post(markerText(StatusMarker::kCancelled), StatusMarker::kCancelled, 0, true);
    m_cancelRequested.store(true);
    return true;
}

void SendStatus::requestCancel() {
    m_cancelRequested.store(true);
}

bool SendStatus::cancelRequested() const {
    return m_cancelRequested.load();
}

} // namespace crash_mail
