/*
 * Shows the report's send in a fixed-size dialog. The constructor starts a 200 ms poll timer and
 * the session; each poll moves the session's progress and lines into the bar and list and acts on
 * each line's marker. The attachments marker starts a creep timer that adds one step up to 95. The
 * end marker either ends the program after a sent result or shows the failure and where the report
 * was kept. With a notification area the dialog hides itself after 2 s and closing only hides it;
 * endProgram runs at most once.
 */
#include "progress_dialog.h"

#include <algorithm>
#include <utility>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

#include "crash_sender/mail/send_result.h"
#include "creep_period.h"
#include "dialog_units.h"

namespace crash_sender_ui {
namespace {

constexpr int kHidePeriodMs = 2000;
constexpr int kPollPeriodMs = 200;
constexpr int kCreepLimit = 95;
constexpr int kBalloonSeconds = 5;

// The dialog and its controls, in dialog units.
constexpr int kDialogWidth = 266;
constexpr int kDialogHeight = 111;

// The explicit length means the view needs no terminating NUL.
QString text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

const char* const kTitle = "发送错误报告";
const char* const kCancelText = "取消发送";
const char* const kSendingText = "请稍候,错误报告正在发送中...";
const char* const kFailedText = "邮件发送失败!";
const char* const kTrayTip = "LumCrashSender";
const char* const kBalloonTitle = "LumCrashSender";
const char* const kBalloonText = "正在发送错误报告，请稍后...   ";
const char* const kReportKeptText = "错误报告保存在: %1";

void setElidedText(QLabel& label, const QString& full) {
    label.setText(label.fontMetrics().elidedText(full, Qt::ElideRight, label.width()));
    label.setToolTip(full);
}

ProgressDialogPorts withDefaults(ProgressDialogPorts ports) {
    if (!ports.endProgram) {
        ports.endProgram = [] { QCoreApplication::exit(0); };
    }
    return ports;
}

} // namespace

LumCrashMailSender::LumCrashMailSender(crash_sender::ReportInputs inputs, crash_mail::MailJob job,
                                       QWidget* parent)
    : LumCrashMailSender(std::move(inputs), std::move(job), ProgressDialogPorts{}, parent) {}

// m_ports has to be declared before m_session, since members are built in declaration order and
// the session is given m_ports.send after withDefaults.
LumCrashMailSender::LumCrashMailSender(crash_sender::ReportInputs inputs, crash_mail::MailJob job,
                                       ProgressDialogPorts ports, QWidget* parent)
    : QDialog(parent)
    , m_ports(withDefaults(std::move(ports)))
    , m_session(std::move(inputs), std::move(job), m_ports.send)
    , m_hideTimer(this)
    , m_pollTimer(this)
    , m_creepTimer(this) {
    setWindowTitle(text(kTitle));
    // 266 × 111 units give mulDiv(266, 6, 4) = (1596 + 2) / 4 = 399 and mulDiv(111, 13, 8) = (1443
    // + 4) / 8 = 180 pixels.
    setFixedSize(dialogX(kDialogWidth), dialogY(kDialogHeight));
    buildControls();
    startTray();

    m_hideTimer.setObjectName(QStringLiteral("hideTimer"));
    m_pollTimer.setObjectName(QStringLiteral("pollTimer"));
    m_creepTimer.setObjectName(QStringLiteral("creepTimer"));
    m_hideTimer.setSingleShot(true);
    m_pollTimer.setInterval(kPollPeriodMs);
    connect(&m_hideTimer, &QTimer::timeout, this, [this] { hide(); });
    connect(&m_pollTimer, &QTimer::timeout, this, [this] { poll(); });
    connect(&m_creepTimer, &QTimer::timeout, this, [this] { creep(); });
    // Without a notification area a hidden dialog could not be brought back.
    if (m_ports.tray) {
        m_hideTimer.start(kHidePeriodMs);
    }

    m_pollTimer.start();
    m_session.start();
}

// The tray port is told to hide when the dialog goes.
LumCrashMailSender::~LumCrashMailSender() {
    if (m_ports.tray) {
        m_ports.tray->hide();
    }
}

void LumCrashMailSender::buildControls() {
    m_cancelButton = new QPushButton(text(kCancelText), this);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_cancelButton->setGeometry(dialogUnitsToPixels({7, 94, 50, 14}));
    // Not an auto default, so Enter in the dialog does not press Cancel.
    m_cancelButton->setAutoDefault(false);
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { cancelCommand(); });

    m_progressBar = new QProgressBar(this);
    m_progressBar->setObjectName(QStringLiteral("progressBar"));
    m_progressBar->setGeometry(dialogUnitsToPixels({7, 20, 252, 9}));
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    m_progressBar->setTextVisible(false);

    m_statusLabel = new QLabel(this);
    m_statusLabel->setObjectName(QStringLiteral("statusLabel"));
    m_statusLabel->setGeometry(dialogUnitsToPixels({7, 7, 252, 8}));
    // The geometry is set just before because eliding uses the label's width.
    setElidedText(*m_statusLabel, text(kSendingText));

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("statusList"));
    m_list->setGeometry(dialogUnitsToPixels({7, 33, 252, 56}));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
}

void LumCrashMailSender::startTray() {
    if (!m_ports.tray) {
        return;
    }
    // The callback given to the tray brings the dialog back; the balloon asks for 5 seconds.
    m_ports.tray->show(text(kTrayTip), [this] { bringToFront(); });
    m_ports.tray->showBalloon(text(kBalloonTitle), text(kBalloonText), kBalloonSeconds);
}

void LumCrashMailSender::poll() {
    const auto update = m_session.takeStatus();
    m_progressBar->setValue(std::clamp(update.progress, 0, 100));
    // markers[i] belongs to lines[i], so the update must carry both lists at the same length.
    for (std::size_t i = 0; i < update.lines.size(); ++i) {
        auto* item = new QListWidgetItem(QString::fromStdString(update.lines[i]), m_list);
        m_list->scrollToItem(item);
        switch (update.markers[i]) {
        case crash_mail::StatusMarker::kEnd:
            m_finished = true;
            // After a sent result the program ends and the rest of this update is dropped; after
            // any other result the failure is shown and later lines are still added.
            if (update.result == crash_mail::SendResult::kSent) {
                endProgram();
                return;
            }
            handleFailure();
            break;
        case crash_mail::StatusMarker::kSendingAttachments:
            // creepPeriod gives 0 for a job without a usable attachment; the 10 ms floor turns
            // that into 10.
            m_creepTimer.start(std::max(creepPeriod(m_session.job()), kShortestCreepPeriod));
            break;
        case crash_mail::StatusMarker::kNone:
        case crash_mail::StatusMarker::kCancelled:
            break;
        }
    }
}

void LumCrashMailSender::creep() {
    const int position = m_progressBar->value();
    // Stopping at 95 keeps creeping alone from filling the bar; only the session's progress can.
    if (position >= kCreepLimit) {
        m_creepTimer.stop();
        return;
    }
    m_progressBar->setValue(position + 1);
    m_progressBar->repaint();
}

void LumCrashMailSender::handleFailure() {
    m_pollTimer.stop();
    // A failure within the first two seconds would otherwise be hidden right after
    // it was brought to the front.
    m_hideTimer.stop();
    // Re-enabled because after the end the button closes the program through cancelCommand.
    m_cancelButton->setEnabled(true);
    setElidedText(*m_statusLabel, text(kFailedText));
    // A report that never reached the server is kept, whatever the delete flag
    // says; the user is told where, to send it another way.
    const auto& attachments = m_session.job().attachments;
    if (!attachments.empty()) {
        auto* kept = new QListWidgetItem(
            text(kReportKeptText).arg(QString::fromStdString(*attachments.begin())), m_list);
        m_list->scrollToItem(kept);
    }
    bringToFront();
}

void LumCrashMailSender::bringToFront() {
    showNormal();
    raise();
    activateWindow();
}

void LumCrashMailSender::putAway() {
    if (m_ports.tray) {
        hide();
    } else {
        showMinimized();
    }
}

void LumCrashMailSender::cancelCommand() {
    if (m_finished) {
        // The base class's reject closes the dialog; calling this class's reject would come back
        // here.
        QDialog::reject();
        endProgram();
        return;
    }
    // The session takes a cancellation once; Escape after the button adds nothing.
    m_session.cancel();
    m_cancelButton->setEnabled(false);
}

// Escape reaches here, so it cancels like the button instead of closing the dialog.
void LumCrashMailSender::reject() {
    cancelCommand();
}

void LumCrashMailSender::closeEvent(QCloseEvent* event) {
    // Ignored so Qt never closes the dialog itself; the hide timer is stopped so it cannot fire
    // after this.
    event->ignore();
    m_hideTimer.stop();
    if (m_finished) {
        endProgram();
        return;
    }
    putAway();
}

void LumCrashMailSender::endProgram() {
    // poll, cancelCommand and closeEvent can all get here; the flag makes the port's endProgram
    // run once.
    if (m_ended) {
        return;
    }
    m_ended = true;
    m_pollTimer.stop();
    m_creepTimer.stop();
    hide();
    if (m_ports.tray) {
        m_ports.tray->hide();
    }
    m_ports.endProgram();
}

} // namespace crash_sender_ui
