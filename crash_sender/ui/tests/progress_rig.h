#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStringList>

#include "crash_sender/ui/progress_dialog.h"
#include "python_server.h"

namespace crash_sender::testing {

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

// One progress dialog with a report file in a scratch folder of its own, a tray
// (or none), and a record of the program's end. Its destructor cancels a send that
// still runs and waits for the worker, and stops the test server.
class ProgressRig {
public:
    using StartSend = decltype(ProgressDialogPorts::startSend);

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
    // Opens the dialog with `startSend` in place of the supervisor; the test waits
    // for whatever it starts.
    void startWith(StartSend startSend, const std::string& deleteFlag = "0");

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
              const std::string& description, StartSend startSend);

    crash_mail::testing::ScratchDirectory m_scratch;
    std::filesystem::path m_report;
    std::unique_ptr<crash_mail::testing::PythonServer> m_server;
    std::shared_ptr<crash_mail::SendStatus> m_status; // of a send through the server
    std::optional<std::chrono::steady_clock::time_point> m_endedAt;
    std::unique_ptr<LumCrashMailSender> m_dialog;
};

} // namespace crash_sender::testing
