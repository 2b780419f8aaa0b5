/*
 * Drives one progress dialog under test, sending either through a scripted SMTP server process or
 * through a HeldSend that the test steers from its own thread. The held send publishes its status
 * pointer under the shared mutex and then waits until finish stores a result or cancellation is
 * asked. Each HeldSend call first blocks in startedStatus until that pointer appears, so a test
 * may call one right after startHeld. ProgressRig builds the inputs, mail job and ports in open,
 * and reads the dialog back through its named child widgets.
 */
#include "progress_rig.h"

#include <stdexcept>

#include <QTest>

#include <gtest/gtest.h>

namespace crash_sender_ui::testing {

namespace fs = std::filesystem;

crash_sender::MailSend HeldSend::port() const {
    // The lambda copies the shared_ptr rather than capturing this, so State stays alive for as
    // long as the session's thread is still inside the send.
    return [state = m_state](const crash_mail::MailJob&, crash_mail::SendStatus& status) {
        std::unique_lock lock(state->lock);
        state->status = &status;
        state->changed.notify_all();
        // The session asks through the status, which notifies nobody: look often.
        while (!state->result && !status.cancelRequested()) {
            state->changed.wait_for(lock, std::chrono::milliseconds(10));
        }
        // No result means the loop left on cancellation, which the send reports as kFailed.
        return state->result.value_or(crash_mail::SendResult::kFailed);
    };
}

crash_mail::SendStatus& HeldSend::startedStatus() {
    std::unique_lock lock(m_state->lock);
    // The predicate makes the wait return at once if the send started before this call, and
    // ignores spurious wakeups.
    if (!m_state->changed.wait_for(lock, std::chrono::seconds(15),
                                   [this] { return m_state->status != nullptr; })) {
        throw std::runtime_error("the session did not start its send");
    }
    return *m_state->status;
}

void HeldSend::post(std::string_view line, int amount, bool relative) {
    startedStatus().PostStatus(line, amount, relative);
}

void HeldSend::postMarker(crash_mail::StatusMarker marker, int amount, bool relative) {
    startedStatus().PostMarker(marker, amount, relative);
}

void HeldSend::finish(crash_mail::SendResult result) {
    // Called only for its wait, so a finish throws after 15 seconds if the session never starts
    // its send.
    startedStatus();
    {
        const std::lock_guard lock(m_state->lock);
        m_state->result = result;
    }
    // Notifying after the lock is released lets the woken send take it at once.
    m_state->changed.notify_all();
}

bool HeldSend::cancelRequested() {
    return startedStatus().cancelRequested();
}

void FakeTray::show(const QString& tip, std::function<void()> onLeftClick) {
    m_record->tip = tip;
    m_record->leftClick = std::move(onLeftClick);
    m_record->shown = true;
}

void FakeTray::showBalloon(const QString& title, const QString& text, int seconds) {
    m_record->balloonTitle = title;
    m_record->balloonText = text;
    m_record->balloonSeconds = seconds;
}

void FakeTray::hide() {
    m_record->hidden = true;
    // onHide may be empty; a test sets it to act at the moment the dialog hides the icon.
    if (m_record->onHide) {
        m_record->onHide();
    }
}

ProgressRig::ProgressRig(bool withTray)
    : m_report(m_scratch.path() / "crash" / "report.dmp") {
    if (withTray) {
        tray = std::make_shared<TrayRecord>();
    }
    // Each rig starts with a 100-byte report; a test calls writeReport again before opening to use
    // another size.
    writeReport(100);
}

ProgressRig::~ProgressRig() {
    // The dialog goes first so its session can stop a running send while the scripted server still
    // answers.
    m_dialog.reset();
    m_server.reset();
}

void ProgressRig::writeReport(std::size_t size) {
    crash_mail::testing::writeFile(m_report, crash_mail::testing::binaryBytes(size, 7));
}

void ProgressRig::startWithScript(const std::string& script, const std::string& deleteFlag,
                                  const std::string& description) {
    const auto scriptPath = m_scratch.path() / "script.txt";
    crash_mail::testing::writeFile(scriptPath, script);
    // The transcript file exists before the server starts, so transcript() can read it even when
    // nothing arrived.
    crash_mail::testing::writeFile(m_scratch.path() / "transcript.bin", "");
    m_server = std::make_unique<crash_mail::testing::PythonServer>(
        "scripted_smtp_server.py",
        std::vector<std::string>{scriptPath.string(),
                                 (m_scratch.path() / "transcript.bin").string()});
    // ASSERT_ returns from this void function only: a server without a port skips open and leaves
    // m_dialog null.
    ASSERT_NE(m_server->port(), 0);
    open("127.0.0.1:" + std::to_string(m_server->port()), deleteFlag, description, {});
}

HeldSend& ProgressRig::startHeld(const std::string& deleteFlag) {
    // The held send fills the send port, so this address only has to parse.
    open("127.0.0.1:25", deleteFlag, "", m_held.port());
    return m_held;
}

void ProgressRig::open(const std::string& server, const std::string& deleteFlag,
                       const std::string& description, crash_sender::MailSend send) {
    crash_sender::ReportInputs inputs;
    // Fields are joined with '#': sender, recipient, report path, delete flag, server, then two
    // more fields.
    ASSERT_TRUE(crash_sender::acceptCommandLine(inputs, "crash@sender.test#support@lobby.test#" +
                                                            m_report.string() + "#" + deleteFlag +
                                                            "#" + server + "#crash#secret"));
    auto job = crash_sender::FillMailJob(inputs, description);
    job.connectTimeout = std::chrono::seconds(5);
    job.replyTimeout = std::chrono::seconds(10);
    job.allowPlaintextLogin = true; // the scripted server speaks no TLS
    ProgressDialogPorts ports;
    ports.tray = tray ? std::make_unique<FakeTray>(tray) : nullptr;
    ports.send = std::move(send);
    // endProgram only records the time, so the test process keeps running and ended() and
    // endedAt() show when the dialog would have quit.
    ports.endProgram = [this] { m_endedAt = std::chrono::steady_clock::now(); };
    m_dialog = std::make_unique<LumCrashMailSender>(inputs, job, std::move(ports));
    m_dialog->show();
}

QStringList ProgressRig::lines() const {
    QStringList texts;
    const auto* list = m_dialog->findChild<QListWidget*>(QStringLiteral("statusList"));
    for (int row = 0; row < list->count(); ++row) {
        texts << list->item(row)->text();
    }
    return texts;
}

QPushButton& ProgressRig::cancelButton() const {
    return *m_dialog->findChild<QPushButton*>(QStringLiteral("cancelButton"));
}

QProgressBar& ProgressRig::bar() const {
    return *m_dialog->findChild<QProgressBar*>(QStringLiteral("progressBar"));
}

QLabel& ProgressRig::label() const {
    return *m_dialog->findChild<QLabel*>(QStringLiteral("statusLabel"));
}

QTimer& ProgressRig::timer(const char* name) const {
    return *m_dialog->findChild<QTimer*>(QString::fromLatin1(name));
}

bool ProgressRig::waitEnded(std::chrono::milliseconds timeout) {
    // qWaitFor processes events between checks, so the dialog's timers and queued signals keep
    // running while the test waits.
    return QTest::qWaitFor([this] { return ended(); }, static_cast<int>(timeout.count()));
}

bool ProgressRig::waitLine(const QString& line, std::chrono::milliseconds timeout) {
    return QTest::qWaitFor([&] { return lines().contains(line); },
                           static_cast<int>(timeout.count()));
}

std::string ProgressRig::transcript() const {
    return crash_mail::testing::readFile(m_scratch.path() / "transcript.bin");
}

} // namespace crash_sender_ui::testing
