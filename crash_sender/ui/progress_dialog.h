#pragma once

#include <functional>
#include <memory>

#include <QDialog>
#include <QTimer>

#include "crash_sender/mail/mail_job.h"
#include "crash_sender/report_inputs.h"
#include "crash_sender/session/send_session.h"
#include "tray_icon.h"

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace crash_sender_ui {

// What the progress dialog talks to besides its own window. The defaults are the
// real ones; tests replace them.
struct ProgressDialogPorts {
    // The notification-area icon; nullptr: the desktop has none.
    std::unique_ptr<TrayIcon> tray = makeSystemTrayIcon();
    // How the session sends the mail (see crash_sender::MailSend); empty: through
    // the job's SMTP server.
    crash_sender::MailSend send;
    // Ends the program, after the dialog has done its cleanup; by default
    // QCoreApplication::exit(0).
    std::function<void()> endProgram;
};

// The progress dialog of a crash mail: a list of the status lines, a progress bar,
// and a cancel button, with an icon in the notification area. It shows a
// crash_sender::SendSession, which sends, cancels and cleans up the report.
// Construction starts the send; show() it. On success (the report already deleted
// by the session, with the delete flag) it ends the program; on failure (the report
// kept) it lists where the report is, comes to the front and waits for the user,
// whose cancel or close then ends the program. GUI thread only. It never ends the
// program while the send goes on, so the application must not quit on its last
// window closing (QGuiApplication::setQuitOnLastWindowClosed(false)).
class LumCrashMailSender : public QDialog {
public:
    // `inputs` as FillMailJob left them, `job` as FillMailJob made it.
    LumCrashMailSender(crash_sender::ReportInputs inputs, crash_mail::MailJob job,
                       QWidget* parent = nullptr);
    LumCrashMailSender(crash_sender::ReportInputs inputs, crash_mail::MailJob job,
                       ProgressDialogPorts ports, QWidget* parent = nullptr);
    // Stops a send that still runs (see ~SendSession).
    ~LumCrashMailSender() override;

    // The cancel button (also Escape): asks the send to stop, or, once it has
    // failed, ends the program.
    void cancelCommand();

    // Escape: the cancel button's command rather than a plain reject.
    void reject() override;

protected:
    // Closing never ends a running send: the dialog only hides (minimises when there
    // is no tray). After a failure, closing ends the program.
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void startTray();
    void poll();
    void creep();
    void handleFailure();
    void bringToFront();
    void putAway();
    void endProgram();

    ProgressDialogPorts m_ports;
    crash_sender::SendSession m_session;
    bool m_finished = false; // the send has ended
    bool m_ended = false;

    QPushButton* m_cancelButton = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QLabel* m_statusLabel = nullptr;
    QListWidget* m_list = nullptr;
    QTimer m_hideTimer;  // hides the dialog once, two seconds after it opened
    QTimer m_pollTimer;  // takes the status lines
    QTimer m_creepTimer; // moves the bar on while the attachments are sent
};

} // namespace crash_sender_ui
