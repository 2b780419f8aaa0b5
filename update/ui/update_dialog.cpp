#include "update/ui/update_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

#include "update/ui/download_list_config.h"
#include "update/ui/lum_button.h"
#include "update/ui/merrow_list.h"
#include "update/ui/skin_bitmaps.h"
#include "update/ui/transparent_static.h"
#include "update/ui/window_region.h"

namespace update_ui {
namespace {

constexpr int kListHeight = 80;     // pixels, before any growth
constexpr int kDragBandHeight = 40; // a press this near the top drags the window
// The label carries no text in Update; it sits in the title band, where a click
// that passes through it drags the window.
constexpr QRect kLabelPlace(70, 10, 270, 14);

} // namespace

CUpDateDlg::CUpDateDlg(QWidget* parent)
    : CUpDateDlg(UpdateDialogOptions{}, parent) {}

CUpDateDlg::CUpDateDlg(UpdateDialogOptions options, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint)
    , m_options(std::move(options))
    , m_list(new CMerrowDlg(this))
    , m_btnClose(new LumButton(this))
    , m_btnMin(new LumButton(this))
    , m_btnCancelAll(new LumButton(this))
    , m_label(new CTransparentStatic(this))
    , m_view(*m_list)
    , m_boxes(*this) {
    // The clipped corners stay see-through where a window manager cannot shape
    // the window.
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(QStringLiteral("游戏更新"));
    setWindowIcon(QIcon(QPixmap::fromImage(loadSkinBitmap(128))));
    if (m_options.lobbyPort != 0) {
        m_link.setPort(m_options.lobbyPort);
    }
    m_label->setGeometry(kLabelPlace);
    configureDownloadList(*m_list);
    layOutSkin();

    m_controller = std::make_unique<update::UpdateController>(
        update::ControllerPorts{m_host, m_view, *this, m_link, &m_boxes}, m_options.run,
        m_options.timing);
    m_list->setNotifyWindow(m_controller.get());
    if (m_skin.complete()) {
        m_controller->setSkinHeights({height(), m_skin.grownHeight()});
    }
    connect(m_btnClose, &LumButton::clicked, this, [this] { m_controller->close(0); });
    connect(m_btnMin, &LumButton::clicked, this, &QWidget::showMinimized);
    connect(m_btnCancelAll, &LumButton::clicked, this,
            [this] { m_controller->requestCancelAll(); });
    m_controller->start();
}

CUpDateDlg::~CUpDateDlg() {
    // Closes, if that has not happened, and waits for every task thread while the
    // list, the boxes and the link are still there.
    m_controller.reset();
}

void CUpDateDlg::layOutSkin() {
    if (m_skin.complete()) {
        resize(m_skin.windowSize(kListHeight));
        if (const QScreen* screen = this->screen()) {
            move(screen->availableGeometry().center() - rect().center());
        }
    }
    m_btnClose->SetStripBitmap(133);
    m_btnClose->MoveTo(400, 1);
    m_btnCancelAll->SetStripBitmap(132);
    m_btnMin->SetStripBitmap(136);
    m_btnMin->MoveTo(371, 1);
    SetCornerRegion(*this);
    m_list->setGeometry(m_skin.listGeometry(kListHeight));
    m_skin.placeAround(m_list->height());
    placeCancelAll();
}

void CUpDateDlg::placeCancelAll() {
    m_btnCancelAll->MoveTo(350, m_skin.titleHeight() + m_list->height() + 10);
}

void CUpDateDlg::GrowSkinByRow() {
    const int listHeight = m_list->height() + DialogSkin::kRowGrowth;
    if (m_skin.complete()) {
        resize(m_skin.windowSize(listHeight));
    }
    m_list->setGeometry(m_skin.listGeometry(listHeight));
    m_skin.placeAround(listHeight);
    placeCancelAll();
    SetCornerRegion(*this);
    update();
}

void CUpDateDlg::BringListToFront() {
    const int rows = m_list->rowCount();
    if (rows > 0) {
        m_list->EnsureRowVisible(rows - 1);
    }
    // Raised without touching the window flags: changing them hides the window,
    // and a dialog hidden inside exec() ends it. Where the system refuses the
    // focus, the task-bar entry asks for attention instead.
    raise();
    activateWindow();
    QApplication::alert(this);
}

void CUpDateDlg::closed(int exitCode) {
    m_closed = true;
    done(exitCode);
}

void CUpDateDlg::reject() {
    m_controller->close(0);
}

void CUpDateDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!m_skin.complete()) {
        painter.fillRect(rect(), palette().window());
        return;
    }
    // Outside the outline nothing is painted: the corners stay transparent.
    if (!mask().isEmpty()) {
        painter.setClipRegion(mask());
    }
    // The window is see-through for its corners' sake, so whatever the pictures
    // and the controls leave unpainted would show the desktop (black on a plain X
    // server): the whole client area starts white.
    painter.fillRect(rect(), Qt::white);
    m_skin.paint(painter);
}

void CUpDateDlg::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        m_controller->requestCancelAll();
        return;
    case Qt::Key_Escape:
        reject();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void CUpDateDlg::closeEvent(QCloseEvent* event) {
    if (m_closed) {
        QDialog::closeEvent(event);
        return;
    }
    // The window's close command closes as the close button does; the controller
    // ends exec() once it has closed.
    event->ignore();
    m_controller->close(0);
}

bool CUpDateDlg::startSystemMove() {
    if (m_options.startSystemMove) {
        return m_options.startSystemMove();
    }
    QWindow* window = windowHandle();
    return window && window->startSystemMove();
}

void CUpDateDlg::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && event->position().y() < kDragBandHeight) {
        // Without a window manager (bare X servers, offscreen) the window follows
        // the mouse itself.
        m_draggingByHand = !startSystemMove();
        m_dragOffset = event->globalPosition().toPoint() - pos();
        event->accept();
        return;
    }
    QDialog::mousePressEvent(event);
}

void CUpDateDlg::mouseMoveEvent(QMouseEvent* event) {
    if (m_draggingByHand && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - m_dragOffset);
        event->accept();
        return;
    }
    QDialog::mouseMoveEvent(event);
}

void CUpDateDlg::mouseReleaseEvent(QMouseEvent* event) {
    m_draggingByHand = false;
    QDialog::mouseReleaseEvent(event);
}

} // namespace update_ui
