#include "crash_sender_app.h"

#include <utility>

#include "crash_sender/ui/progress_dialog.h"
#include "crash_sender/ui/report_dialog.h"

namespace crash_sender_app {

std::string badCommandLineMessage(std::size_t fieldCount) {
    return "LumCrashSender: the command line must be seven fields joined by '#' "
           "(from#to#report file#delete flag#server#user#password), not " +
           std::to_string(fieldCount) + "; nothing is sent.";
}

CLumCrashSenderApp::CLumCrashSenderApp(std::function<void()> quit, std::ostream& errors)
    : m_quit(std::move(quit))
    , m_errors(errors) {}

CLumCrashSenderApp::~CLumCrashSenderApp() = default;

bool CLumCrashSenderApp::InitInstance(std::string_view tail) {
    if (!crash_sender::acceptCommandLine(m_inputs, tail)) {
        m_errors << badCommandLineMessage(m_inputs.commandFields.size()) << '\n' << std::flush;
        return false;
    }
    m_reportDialog = std::make_unique<crash_sender_ui::CLumCrashSenderDlg>(m_inputs);
    QObject::connect(m_reportDialog.get(), &crash_sender_ui::CLumCrashSenderDlg::sendRequested,
                     [this] { startSending(); });
    QObject::connect(m_reportDialog.get(), &crash_sender_ui::CLumCrashSenderDlg::ended,
                     [this] { m_quit(); });
    m_reportDialog->show();
    return true;
}

void CLumCrashSenderApp::startSending() {
    crash_mail::MailJob job =
        crash_sender::FillMailJob(m_inputs, m_reportDialog->description().toStdString());
    crash_sender::ProgressDialogPorts ports;
    // The end of a send closes the report dialog, as every end of the program
    // does: its cleanup runs (again) and it quits.
    ports.endProgram = [this] { m_reportDialog->closeReport(); };
    m_progressDialog = std::make_unique<crash_sender::LumCrashMailSender>(m_inputs, std::move(job),
                                                                          std::move(ports));
    m_progressDialog->show();
}

} // namespace crash_sender_app
