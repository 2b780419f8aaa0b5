#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "crash_sender/report_inputs.h"

namespace crash_sender_ui {
class CLumCrashSenderDlg;
class LumCrashMailSender;
} // namespace crash_sender_ui

namespace crash_sender_app {

// The environment variable through which the user lets LumCrashSender send the
// login over a connection without TLS. The permission cannot come from the command
// line: the crashed program writes that.
constexpr const char* kPlaintextLoginVariable = "LOBBY_CRASH_ALLOW_PLAINTEXT_LOGIN";

// Whether `value`, the variable's value (null when it is not set), gives the
// permission: "1" does, anything else does not.
bool plaintextLoginAllowed(const char* value);

// The line written to the error stream when the command line does not hold
// exactly seven fields; `fieldCount` is how many it held.
std::string badCommandLineMessage(std::size_t fieldCount);

// What --help prints on standard output: what the program does, its command line
// and its exit status.
std::string usageText();

// True when `arguments` (without the program's name) are --help or -h alone: no
// caller's seven fields look like that, since they hold six '#'.
bool asksForHelp(std::span<char* const> arguments);

// The first step of start-up, with the command-line tail (the arguments after the
// program's name, joined by blanks): the accepted fields, or, without exactly
// seven '#'-separated fields, nothing, after writing badCommandLineMessage() and a
// line end to `errors`; the program then ends at once, sending and deleting
// nothing. Needs no Qt: the program runs it before its QApplication exists, so a
// bad command line ends it before Qt even looks for a display.
std::optional<crash_sender::ReportInputs> acceptStartCommandLine(std::string_view tail,
                                                                 std::ostream& errors);

// The crash sender's application object, made with an accepted command line: it
// shows the report dialog and, when the user sends, the progress dialog, which
// starts the mail.
// The program ends through `quit`, never because Qt saw its last window close:
// sending hides the report dialog, and the progress dialog hides itself too.
class CLumCrashSenderApp {
public:
    // `inputs` as acceptStartCommandLine gave them; `quit` ends the event loop;
    // `allowPlaintextLogin` as plaintextLoginAllowed read the environment.
    CLumCrashSenderApp(crash_sender::ReportInputs inputs, std::function<void()> quit,
                       bool allowPlaintextLogin);
    ~CLumCrashSenderApp();
    CLumCrashSenderApp(const CLumCrashSenderApp&) = delete;
    CLumCrashSenderApp& operator=(const CLumCrashSenderApp&) = delete;

    // Sets the application's icon and shows the report dialog; the program then runs its event loop
    // until `quit`. GUI thread, once, with the QApplication made.
    void InitInstance();

    // The report dialog after InitInstance; null before.
    crash_sender_ui::CLumCrashSenderDlg* reportDialog() const { return m_reportDialog.get(); }
    // The progress dialog once the user has sent the report; null before.
    crash_sender_ui::LumCrashMailSender* progressDialog() const { return m_progressDialog.get(); }

private:
    void startSending();

    crash_sender::ReportInputs m_inputs;
    std::function<void()> m_quit;
    const bool m_allowPlaintextLogin;
    std::unique_ptr<crash_sender_ui::CLumCrashSenderDlg> m_reportDialog;
    // Made when the user sends the report; its session stops a send that still runs.
    std::unique_ptr<crash_sender_ui::LumCrashMailSender> m_progressDialog;
};

} // namespace crash_sender_app
