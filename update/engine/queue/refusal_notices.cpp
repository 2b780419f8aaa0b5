/*
 * Shows at most one notice per room and at most kMostOpen notices at once. A notice that is not
 * shown goes to the debug trace instead. Closing a notice frees its room through a weak pointer,
 * which does nothing once m_open is gone.
 */
#include "refusal_notices.h"

#include "platform/debug_trace.h"
#include "update/engine/queue/task_window.h"

namespace update {

bool RefusalNotices::refuse(std::int32_t room, const std::string& text) {
    // The room is checked first. A room with an open box reports that reason even when the limit
    // is also reached.
    const char* const notShown = m_open->contains(room)        ? "a box for this game is open"
                                 : m_open->size() >= kMostOpen ? "too many boxes are open"
                                                               : nullptr;
    if (notShown) {
        platform::debugTrace("qel: CUpDateDlg::OnSocketReceive: " + text +
                             " (not shown: " + notShown + ")");
        return false;
    }
    m_open->insert(room);
    m_window.showNotice(text, [open = std::weak_ptr(m_open), room] {
        if (const auto rooms = open.lock()) {
            rooms->erase(room);
        }
    });
    return true;
}

} // namespace update
