/*
 * Routes every engine message box through one process-wide presenter pointer, which falls back to
 * a static stderr printer; showError and showNotice build a Message and hand it on. The pointer is
 * atomic so task threads can call showMessage while the window swaps presenters.
 */
#include "message_presenter.h"

#include <atomic>

#include <unistd.h>

#include "platform/terminal_text.h"
#include "update/engine/base/update_messages.h"

namespace update {
namespace {

StderrMessagePresenter g_stderrPresenter;
// Points at the stderr presenter from the start, so messages shown before any setMessagePresenter
// still print.
std::atomic<MessagePresenter*> g_presenter{&g_stderrPresenter};

} // namespace

MessageAnswer StderrMessagePresenter::show(const Message& message) {
    // Texts come from servers and lists as well: nothing in them may drive the terminal.
    const std::string line =
        "[" + platform::terminalSafe(message.caption, platform::LineBreaks::Replace) + "] " +
        platform::terminalSafe(message.text, platform::LineBreaks::Keep) + "\n";
    // A failed write is ignored; the answer stays the same.
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
    // Answers as if the first button were pressed: Ok for an OK box, Yes for YesNoCancel.
    return message.buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Yes;
}

void setMessagePresenter(MessagePresenter* presenter) {
    // Null restores the stderr presenter, so showMessage never dereferences null.
    g_presenter.store(presenter ? presenter : &g_stderrPresenter);
}

MessageAnswer showMessage(const Message& message) {
    return g_presenter.load()->show(message);
}

void showError(std::string_view text) {
    showMessage({std::string(text), std::string(messages::kErrorCaption), MessageIcon::Error,
                 MessageButtons::Ok});
}

void showNotice(std::string_view text) {
    showMessage({std::string(text), std::string(messages::kNoticeCaption), MessageIcon::None,
                 MessageButtons::Ok});
}

} // namespace update
