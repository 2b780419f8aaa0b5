#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStringList>

#include "crash_sender/mail/send_result.h"
#include "crash_sender/mail/send_status.h"
#include "crash_sender/ui/progress_dialog.h"
#include "python_server.h"

namespace crash_sender_ui::testing {

// What the progress dialog did with its notification-area icon.
struct TrayRecord {
    QString tip;
    QString balloonTitle;
    QString balloonText;
    int balloonSeconds = 0;
    bool shown = false;
    bool hidden = false;
    std::function<void()> leftClick;
    // Runs when the dialog hides the icon, as the program ends; may be empty.
    std::function<void()> onHide;
};

// A notification area that records what it is asked to do.
class FakeTray final : public TrayIcon {
public:
    explicit FakeTray(std::shared_ptr<TrayRecord> record)
        : m_record(std::move(record)) {}
    void show(const QString& tip, std::function<void()> onLeftClick) override;
    void showBalloon(const QString& title, const QString& text, int seconds) override;
    void hide() override;

private:
    std::shared_ptr<TrayRecord> m_record;
};

// A send the test steers in place of the SMTP client: it posts what the test posts
// and ends when the test finishes it, or as failed once cancellation is requested.
class HeldSend {
public:
    // The send for the dialog's session; runs on the session's thread.
    crash_sender::MailSend port() const;

    // Post through the running send's status channel, once the send has started.
    void post(std::string_view line, int amount, bool relative);
    void postMarker(crash_mail::StatusMarker marker, int amount, bool relative);
    // Ends the send with `result`.
    void finish(crash_mail::SendResult result);
    // Whether the session has asked the send to stop.
    bool cancelRequested();

private:
    struct State {
        std::mutex lock;
        std::condition_variable changed;
        crash_mail::SendStatus* status = nullptr; // the running send's, once it started
        std::optional<crash_mail::SendResult> result;
    };
    crash_mail::SendStatus& startedStatus();

    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// One progress dialog with a report file in a scratch folder of its own, a tray
// (or none), and a record of the program's end. Its destructor closes the dialog,
// whose session stops a send that still runs, and then stops the test server.
class ProgressRig {
public:
    explicit ProgressRig(bool withTray = true);
    ~ProgressRig();
    ProgressRig(const ProgressRig&) = delete;
    ProgressRig& operator=(const ProgressRig&) = delete;

    // Replaces the report file by one of `size` bytes.
    void writeReport(std::size_t size);
    const std::filesystem::path& report() const { return m_report; }

    // Opens the dialog sending through scripted_smtp_server.py playing `script`.
    void startWithScript(const std::string& script, const std::string& deleteFlag = "0",
                         const std::string& description = "");
    // Opens the dialog sending through a HeldSend, which the test steers.
    HeldSend& startHeld(const std::string& deleteFlag = "0");

    LumCrashMailSender& dialog() { return *m_dialog; }
    QStringList lines() const;
    QPushButton& cancelButton() const;
    QProgressBar& bar() const;
    QLabel& label() const;
    QTimer& timer(const char* name) const;

    // Pumps events until the program ended; false after `timeout`.
    bool waitEnded(std::chrono::milliseconds timeout = std::chrono::seconds(15));
    // Pumps events until the list holds `line`; false after `timeout`.
    bool waitLine(const QString& line,
                  std::chrono::milliseconds timeout = std::chrono::seconds(15));
    bool ended() const { return m_endedAt.has_value(); }
    std::chrono::steady_clock::time_point endedAt() const { return *m_endedAt; }
    // Every byte the scripted server received so far.
    std::string transcript() const;

    std::shared_ptr<TrayRecord> tray; // null without a tray

private:
    void open(const std::string& server, const std::string& deleteFlag,
              const std::string& description, crash_sender::MailSend send);

    crash_mail::testing::ScratchDirectory m_scratch;
    std::filesystem::path m_report;
    std::unique_ptr<crash_mail::testing::PythonServer> m_server;
    HeldSend m_held;
    std::optional<std::chrono::steady_clock::time_point> m_endedAt;
    std::unique_ptr<LumCrashMailSender> m_dialog;
};

} // namespace crash_sender_ui::testing
