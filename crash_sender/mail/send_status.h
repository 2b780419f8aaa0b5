#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "send_result.h"

namespace crash_mail {

// The markers that steer the progress display. They travel beside the status
// lines, never inside them, so that no text a server sends can pass for one.
enum class StatusMarker {
    kNone,               // a plain status line
    kSendingAttachments, // the client starts sending the attachments
    kCancelled,          // the user asked to cancel
    kEnd,                // the send has ended; StatusUpdate::result says how
};

// What TakeStatus hands the progress display: the lines posted since the last call,
// oldest first, `markers[i]` telling what `lines[i]` is, and the current percentage.
// A marker's line is the marker's text (markerText, endMarkerText for the end).
struct StatusUpdate {
    std::vector<std::string> lines;
    std::vector<StatusMarker> markers;
    int progress = 0;
    // How the send ended, in the one update whose lines hold the end marker.
    std::optional<SendResult> result;
};

// The channel through which the send's thread reports to the display. Posting
// and taking may happen on any threads.
//
// m_lock guards the lines, the percentage, the end and the cancellation; it is
// never held during a network call or a wait of a caller.
class SendStatus {
public:
    SendStatus() = default;
    SendStatus(const SendStatus&) = delete;
    SendStatus& operator=(const SendStatus&) = delete;

    // Appends `text` to the lines. With `relative` adds `amount` to the percentage,
    // which stops at 100; otherwise sets it to `amount`.
    // The line is a plain one (StatusMarker::kNone), whatever its text says.
    void PostStatus(std::string_view text, int amount, bool relative);

    // Posts `marker` as PostStatus posts a line, its text being markerText(marker).
    // Not for StatusMarker::kEnd: PostEnd posts that.
    void PostMarker(StatusMarker marker, int amount, bool relative);

    // The send's end: posts endMarkerText(result) as StatusMarker::kEnd, amount 0,
    // relative, and keeps `result` for the update that takes it. The last line of a
    // send: a later cancelSend posts nothing.
    void PostEnd(SendResult result);

    // Moves every line posted so far out of the channel and reads the percentage.
    StatusUpdate TakeStatus();

    // The user's cancellation: before the end, and only the first time, posts the
    // cancel marker (amount 0, relative) and requests cancellation. True when it did.
    bool cancelSend();

    // The bare cancellation request, without a line: once made it stays made for
    // every later test.
    void requestCancel();
    bool cancelRequested() const;

private:
    // With m_lock held.
    void post(std::string_view text, StatusMarker marker, int amount, bool relative);

    mutable std::mutex m_lock;
    std::vector<std::string> m_lines;
    std::vector<StatusMarker> m_markers;
    int m_progress = 0;
    std::optional<SendResult> m_result; // set by PostEnd
    std::atomic<bool> m_cancelRequested{false};
};

} // namespace crash_mail
