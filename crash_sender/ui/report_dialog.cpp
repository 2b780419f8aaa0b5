#include "report_dialog.h"

#include <QContextMenuEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>

#include "about_box.h"
#include "crash_sender/report_cleanup.h"
#include "report_dialog_layout.h"

namespace crash_sender_ui {
namespace {

constexpr const char* kCaption = "错误报告";
constexpr const char* kTitle = "LumCrashSender";
constexpr const char* kHeaderPicture = ":/crash_sender_ui/pictures/report_header.png";
constexpr const char* kSharpHeaderPicture = ":/crash_sender_ui/pictures/report_header@2x.png";
// From this device pixel ratio on the picture of twice the size is drawn: below it,
// its extra detail would be scaled away again.
constexpr qreal kSharpRatio = 1.5;
constexpr const char* kApology =
    "尊敬的用户,您好!我们的程序出现了错误,即将关闭,由此带来的不便,敬请谅解.为了更好得完善我们"
    "的产品,请将错误报告发送给我们,谢谢!";
constexpr int kTitlePixelHeight = 24;
// The dialog font's pixel height for the base units of the layout: 8 points at
// 96 dots per inch.
constexpr int kDialogFontPixelHeight = 11;

// The picture of twice the size, drawn at the size of `picture`; null when its size
// is not exactly twice.
QImage sharpTwin(const QImage& picture, const char* file) {
    QImage twin(QString::fromLatin1(file));
    if (picture.isNull() || twin.size() != picture.size() * 2) {
        return {};
    }
    twin.setDevicePixelRatio(2);
    return twin;
}

template <typename Widget>
Widget* place(Widget* widget, const char* name, DialogUnitRect rect) {
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(dialogUnitsToPixels(rect));
    return widget;
}

QFrame* etchedLine(QWidget* parent, const char* name, DialogUnitRect rect) {
    auto* line = place(new QFrame(parent), name, rect);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QLabel* label(QWidget* parent, const char* name, const char* text, DialogUnitRect rect) {
    auto* shown = place(new QLabel(QString::fromUtf8(text), parent), name, rect);
    shown->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return shown;
}

bool isEnterKey(const QKeyEvent& key) {
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

} // namespace

CLumCrashSenderDlg::CLumCrashSenderDlg(const crash_sender::ReportInputs& inputs, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_inputs(inputs)
    , m_headerPicture(QString::fromLatin1(kHeaderPicture))
    , m_sharpHeaderPicture(sharpTwin(m_headerPicture, kSharpHeaderPicture)) {
    setWindowTitle(QString::fromUtf8(kCaption));
    setFixedSize(dialogUnitsToPixels(kReportDialog).size());

    // The template's places were drawn for Windows' narrow dialog faces; Linux's
    // default DejaVu Sans is wider and cut the grey brand text.
    QFont dialogFont = font();
    dialogFont.setFamilies({QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Tahoma"),
                            QStringLiteral("WenQuanYi Micro Hei")});
    dialogFont.setPixelSize(kDialogFontPixelHeight);
    setFont(dialogFont);

    // The title's face on Windows builds was SimSun; where it is missing, a CJK
    // face of Linux desktops of about its width, so that the centred title stays
    // clear of the picture.
    m_titleFont.setFamilies(
        {QStringLiteral("SimSun"), QStringLiteral("宋体"), QStringLiteral("WenQuanYi Micro Hei")});
    m_titleFont.setPixelSize(kTitlePixelHeight);
    m_titleFont.setBold(true);

    m_sendButton =
        place(new QPushButton(QString::fromUtf8("发送错误报告"), this), "sendButton", kSendButton);
    m_sendButton->setDefault(true);
    auto* closeButton =
        place(new QPushButton(QString::fromUtf8("关闭程序"), this), "closeButton", kCloseButton);
    etchedLine(this, "footerLine", kFooterLine);
    etchedLine(this, "headerLine", kHeaderLine);
    label(this, "brandLabel", "KivCrashRpt", kBrandLabel)->setEnabled(false);
    label(this, "apologyLabel", kApology, kApologyLabel)->setWordWrap(true);
    label(this, "descriptionLabel", "错误描述:", kDescriptionLabel);
    m_description = place(new QPlainTextEdit(this), "descriptionBox", kDescriptionBox);
    m_description->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_description->installEventFilter(this);

    connect(m_sendButton, &QPushButton::clicked, this, &CLumCrashSenderDlg::send);
    connect(closeButton, &QPushButton::clicked, this, &CLumCrashSenderDlg::closeReport);
    m_description->setFocus();
}

QString CLumCrashSenderDlg::description() const {
    return m_description->toPlainText();
}

void CLumCrashSenderDlg::closeReport() {
    if (m_closed) {
        return;
    }
    m_closed = true;
    // Declining to send lets the delete flag have its way; once sent, the report
    // is the send session's: deleted after it reached the server, kept after a
    // failure.
    if (!m_sent) {
        crash_sender::DeleteReportFile(m_inputs);
    }
    hide();
    emit ended();
}

void CLumCrashSenderDlg::reject() {
    // Escape and the title bar's close are the close command, never a bare reject.
    closeReport();
}

void CLumCrashSenderDlg::send() {
    m_sent = true;
    hide();
    emit sendRequested();
}

void CLumCrashSenderDlg::showAbout() {
    showAboutBox(this);
}

void CLumCrashSenderDlg::paintEvent(QPaintEvent* event) {
    // The band is composed off-screen and copied in one piece, so it never shows
    // half drawn; at the screen's pixel ratio, so that its text and picture stay sharp.
    const qreal ratio = devicePixelRatioF();
    QImage band(QSize(width(), kHeaderBandHeight) * ratio, QImage::Format_RGB32);
    band.setDevicePixelRatio(ratio);
    band.fill(Qt::white);
    {
        QPainter painter(&band);
        const QImage& picture = ratio >= kSharpRatio && !m_sharpHeaderPicture.isNull()
                                    ? m_sharpHeaderPicture
                                    : m_headerPicture;
        if (!picture.isNull()) {
            painter.drawImage(kHeaderPicturePosition, picture);
        }
        painter.setFont(m_titleFont);
        painter.setPen(Qt::black);
        painter.drawText(kTitleRect, Qt::AlignCenter | Qt::TextSingleLine,
                         QString::fromLatin1(kTitle));
    }
    QPainter(this).drawImage(QPoint(0, 0), band);
    QDialog::paintEvent(event);
}

void CLumCrashSenderDlg::contextMenuEvent(QContextMenuEvent* event) {
    // Qt cannot add entries to the window manager's window menu, so the About
    // entry lives in the dialog's own menu.
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("reportMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(QString::fromUtf8(kAboutEntryText), this, &CLumCrashSenderDlg::showAbout);
    menu->popup(event->globalPos());
}

bool CLumCrashSenderDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_description || event->type() != QEvent::KeyPress) {
        return QDialog::eventFilter(watched, event);
    }
    const auto& key = static_cast<const QKeyEvent&>(*event);
    if (!isEnterKey(key)) {
        return false;
    }
    // The description box does not take Enter for itself: Enter presses the
    // default button, and Ctrl+Enter is how a line is broken.
    if (key.modifiers() & Qt::ControlModifier) {
        m_description->insertPlainText(QStringLiteral("\n"));
    } else {
        m_sendButton->click();
    }
    return true;
}

} // namespace crash_sender_ui
