#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "crash_sender/report_inputs.h"

namespace crash_sender {
class LumCrashMailSender;
}
namespace crash_sender_ui {
class CLumCrashSenderDlg;
}

namespace crash_sender_app {

// The line written to the error stream when the command line does not hold
// exactly seven fields; `fieldCount` is how many it held.
std::string badCommandLineMessage(std::size_t fieldCount);

// The crash sender's application object: checks the command line before any
// window exists, then shows the report dialog and, when the user sends, the
// progress dialog, which starts the mail.
// The program ends through `quit`, never because Qt saw its last window close:
// sending hides the report dialog, and the progress dialog hides itself too.
class CLumCrashSenderApp {
public:
    // `quit` ends the event loop; `errors` takes the line about a bad command line
    // and must outlive the object.
    CLumCrashSenderApp(std::function<void()> quit, std::ostream& errors);
    ~CLumCrashSenderApp();
    CLumCrashSenderApp(const CLumCrashSenderApp&) = delete;
    CLumCrashSenderApp& operator=(const CLumCrashSenderApp&) = delete;

    // Start-up with the command-line tail (the arguments after the program's
    // name, joined by blanks). Without exactly seven '#'-separated fields writes
    // badCommandLineMessage() to `errors`, makes no window and returns false: the
    // program ends at once, sending and deleting nothing. Otherwise shows the
    // report dialog and returns true: the program runs its event loop until
    // `quit`. GUI thread, once.
    bool InitInstance(std::string_view tail);

    // The report dialog after a successful InitInstance; null before or without one.
    crash_sender_ui::CLumCrashSenderDlg* reportDialog() const { return m_reportDialog.get(); }
    // The progress dialog once the user has sent the report; null before.
    crash_sender::LumCrashMailSender* progressDialog() const { return m_progressDialog.get(); }

private:
    void startSending();

    std::function<void()> m_quit;
    std::ostream& m_errors;
    crash_sender::ReportInputs m_inputs;
    std::unique_ptr<crash_sender_ui::CLumCrashSenderDlg> m_reportDialog;
    // Goes before the report dialog, whose close it may call while it ends.
    std::unique_ptr<crash_sender::LumCrashMailSender> m_progressDialog;
};

} // namespace crash_sender_app
