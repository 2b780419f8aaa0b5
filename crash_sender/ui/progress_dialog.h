#pragma once

#include <functional>
#include <memory>

#include <QDialog>
#include <QTimer>

#include "crash_sender/mail/mail_job.h"
#include "crash_sender/mail/send_status.h"
#include "crash_sender/report_inputs.h"
#include "tray_icon.h"

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace crash_sender {

// What the progress dialog talks to besides its own window. The defaults are the
// real ones; tests replace them.
struct ProgressDialogPorts {
    // The notification-area icon; nullptr: the desktop has none.
    std::unique_ptr<TrayIcon> tray = makeSystemTrayIcon();
    // Starts the send: by default StartSendSupervisor, which ends in a final marker.
    std::function<void(std::shared_ptr<const crash_mail::MailJob>,
                       std::shared_ptr<crash_mail::SendStatus>)>
        startSend;
    // Ends the program, after the dialog has done its cleanup; by default
    // QCoreApplication::exit(0).
    std::function<void()> endProgram;
};

// The progress dialog of a crash mail: a list of the status lines, a progress bar,
// and a cancel button, with an icon in the notification area. Construction starts
// the send; show() it. On success it deletes the report (with the delete flag),
// once, and ends the program; on failure it keeps the report whatever the flag
// says, lists where it is, comes to the front and waits for the user, whose cancel
// or close then ends the program. It never ends the program
// while the send goes on, so the application must not quit on its last window
// closing (QGuiApplication::setQuitOnLastWindowClosed(false)).
class LumCrashMailSender : public QDialog {
public:
    // `inputs` as FillMailJob left them, `job` as FillMailJob made it.
    LumCrashMailSender(ReportInputs inputs, crash_mail::MailJob job, QWidget* parent = nullptr);
    LumCrashMailSender(ReportInputs inputs, crash_mail::MailJob job, ProgressDialogPorts ports,
                       QWidget* parent = nullptr);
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

    ReportInputs m_inputs;
    std::shared_ptr<const crash_mail::MailJob> m_job;
    std::shared_ptr<crash_mail::SendStatus> m_status;
    ProgressDialogPorts m_ports;
    bool m_finished = false;
    bool m_ended = false;

    QPushButton* m_cancelButton = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QLabel* m_statusLabel = nullptr;
    QListWidget* m_list = nullptr;
    QTimer m_hideTimer;  // hides the dialog once, two seconds after it opened
    QTimer m_pollTimer;  // takes the status lines
    QTimer m_creepTimer; // moves the bar on while the attachments are sent
};

} // namespace crash_sender
