/*
 * Starts the crash sender: checks the command line, then drives two dialogs in turn.
 * acceptStartCommandLine turns the '#'-joined tail into ReportInputs or writes an error naming the
 * field count. The app object shows the report dialog; its send request builds a mail job from the
 * inputs and the user's description and hands it to the progress dialog, and its end calls the
 * quit callback. The caller supplies the quit callback and the plaintext-login switch.
 */
#include "crash_sender_app.h"

#include <utility>

#include <QApplication>

#include "crash_sender/ui/application_icon.h"
#include "crash_sender/ui/progress_dialog.h"
#include "crash_sender/ui/report_dialog.h"

namespace crash_sender_app {

// Only the exact text "1" allows it; null, empty or any other value does not.
bool plaintextLoginAllowed(const char* value) {
    return value != nullptr && std::string_view(value) == "1";
}

std::string badCommandLineMessage(std::size_t fieldCount) {
    return "LumCrashSender: the command line must be seven fields joined by '#' "
           "(from#to#report file#delete flag#server#user#password), not " +
           std::to_string(fieldCount) + "; nothing is sent.";
}

std::string usageText() {
    return "Started by a program after a crash: asks the user to describe what happened\n"
           "and mails the crash report through an SMTP server, showing its progress in a\n"
           "window and a notification-area icon.\n"
           "usage: LumCrashSender FROM#TO#REPORT#DELETE#SERVER#USER#PASSWORD\n"
           "\n"
           "The one argument holds seven fields separated by '#' (several arguments are\n"
           "joined by blanks first): the sender's and the recipient's addresses, the\n"
           "crash report file, sent as the mail's attachment, the delete flag, the SMTP\n"
           "server (HOST or HOST:PORT), the user name and the password.\n"
           "With a delete flag above 0 the report file, and then its folder when that is\n"
           "empty, is deleted when the program ends, sent or not. It writes no file.\n"
           "Exit status: 0 the user closed the window, sent or not; 2 wrong command line\n"
           "(nothing is sent or deleted).\n";
}

// Help is recognised only as the sole argument, so "-h" next to other arguments is not a help
// request.
bool asksForHelp(std::span<char* const> arguments) {
    if (arguments.size() != 1) {
        return false;
    }
    const std::string_view argument = arguments.front();
    return argument == "--help" || argument == "-h";
}

std::optional<crash_sender::ReportInputs> acceptStartCommandLine(std::string_view tail,
                                                                 std::ostream& errors) {
    crash_sender::ReportInputs inputs;
    // On failure the message reports how many fields acceptCommandLine left in
    // inputs.commandFields, so inputs is read even though it is not returned.
    if (!crash_sender::acceptCommandLine(inputs, tail)) {
        errors << badCommandLineMessage(inputs.commandFields.size()) << '\n' << std::flush;
        return std::nullopt;
    }
    return inputs;
}

CLumCrashSenderApp::CLumCrashSenderApp(crash_sender::ReportInputs inputs,
                                       std::function<void()> quit, bool allowPlaintextLogin)
    : m_inputs(std::move(inputs))
    , m_quit(std::move(quit))
    , m_allowPlaintextLogin(allowPlaintextLogin) {}

CLumCrashSenderApp::~CLumCrashSenderApp() = default;

void CLumCrashSenderApp::InitInstance() {
    // Every window takes it, and so does the notification-area icon.
    QApplication::setWindowIcon(crash_sender_ui::applicationIcon());
    m_reportDialog = std::make_unique<crash_sender_ui::CLumCrashSenderDlg>(m_inputs);
    QObject::connect(m_reportDialog.get(), &crash_sender_ui::CLumCrashSenderDlg::sendRequested,
                     [this] { startSending(); });
    QObject::connect(m_reportDialog.get(), &crash_sender_ui::CLumCrashSenderDlg::ended,
                     [this] { m_quit(); });
    m_reportDialog->show();
}

void CLumCrashSenderApp::startSending() {
    // The description is read from the report dialog when the send starts, so that dialog must
    // still exist at this point.
    crash_mail::MailJob job =
        crash_sender::FillMailJob(m_inputs, m_reportDialog->description().toStdString());
    // The plaintext-login choice is set on the job after FillMailJob builds it.
    job.allowPlaintextLogin = m_allowPlaintextLogin;
    crash_sender_ui::ProgressDialogPorts ports;
    // The end of a send quits; the report is the send session's to delete or keep,
    // and the report dialog, hidden since the send began, has nothing left to do.
    ports.endProgram = [this] { m_quit(); };
    // Holding the progress dialog in m_progressDialog keeps it alive through the send; a second
    // call would destroy the previous one.
    m_progressDialog = std::make_unique<crash_sender_ui::LumCrashMailSender>(
        m_inputs, std::move(job), std::move(ports));
    m_progressDialog->show();
}

} // namespace crash_sender_app
