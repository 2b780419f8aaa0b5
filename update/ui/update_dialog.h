#pragma once

#include <functional>
#include <memory>

#include <QDialog>
#include <QPoint>

#include "update/engine/link/socket32.h"
#include "update/engine/queue/update_controller.h"
#include "update/ui/dialog_skin.h"
#include "update/ui/merrow_task_list_view.h"
#include "update/ui/message_box_view.h"
#include "update/ui/qt_ui_host.h"

namespace update_ui {

class CMerrowDlg;
class CTransparentStatic;
class LumButton;

// What a host may change of Update's window; the defaults are the program's.
struct UpdateDialogOptions {
    // The lobby client's port; 0 takes UpdateSetPort of ./lumgame.lcf.
    int lobbyPort = 0;
    // Runs one task to its end, on the task's thread.
    update::SupervisedTask run = update::superviseTask;
    // The controller's periods: row refresh, link delay, close delay.
    update::ControllerTiming timing{};
    // Asks the system to let the user drag the window; false when it cannot (no
    // window manager), and the window then follows the mouse itself. Empty:
    // QWindow::startSystemMove.
    std::function<bool()> startSystemMove;
};

// Update's window: a frameless, skinned dialog with the download list, the close,
// minimise and cancel-all buttons and a transparent label. It hosts the engine's
// controller on the GUI thread and is its adapter: the list, the window and the
// message boxes are the controller's ports, and the buttons, keys and the close
// command are forwarded to it. Closing ends exec() with the controller's exit
// code: by the close button, Escape or the window's close command, by a
// confirmed cancel-all (the button or Enter), or a second after the last task.
//
// Construction starts Update: the trace log "output.txt" opens in the current
// directory, the lobby link (configured from "lumgame.lcf" there) connects once
// the event loop runs. GUI thread only; destroying the window waits for every
// task thread.
class CUpDateDlg : public QDialog, private update::UpdateWindow {
public:
    // The program's window: the lobby client's port from ./lumgame.lcf, tasks run
    // by the engine's supervisor, the engine's periods.
    explicit CUpDateDlg(QWidget* parent = nullptr);
    explicit CUpDateDlg(UpdateDialogOptions options, QWidget* parent = nullptr);
    ~CUpDateDlg() override;
    CUpDateDlg(const CUpDateDlg&) = delete;
    CUpDateDlg& operator=(const CUpDateDlg&) = delete;

    // The window's parts, owned by it and alive as long as it is.
    update::UpdateController& controller() { return *m_controller; }
    CMerrowDlg& list() { return *m_list; }
    LumButton& closeButton() { return *m_btnClose; }
    LumButton& minimiseButton() { return *m_btnMin; }
    LumButton& cancelAllButton() { return *m_btnCancelAll; }
    CTransparentStatic& label() { return *m_label; }
    QtMessageBoxView& messageBoxes() { return m_boxes; }
    const DialogSkin& skin() const { return m_skin; }

    // Whether Update has closed (exec() has ended or is ending).
    bool isClosed() const { return m_closed; }

    // Escape, and every other way QDialog rejects, closes as the close button does.
    void reject() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // update::UpdateWindow
    void GrowSkinByRow() override;
    void BringListToFront() override;
    void closed(int exitCode) override;

    void layOutSkin();
    void placeCancelAll();
    bool startSystemMove();

    UpdateDialogOptions m_options;
    DialogSkin m_skin;
    CMerrowDlg* m_list;
    LumButton* m_btnClose;
    LumButton* m_btnMin;
    LumButton* m_btnCancelAll;
    CTransparentStatic* m_label;
    bool m_closed = false;
    bool m_draggingByHand = false;
    QPoint m_dragOffset; // cursor minus window position, while dragging by hand

    // The controller's ports; declared before it, so that they outlive it.
    QtUiHost m_host;
    update::CSocket32 m_link;
    MerrowTaskListView m_view;
    QtMessageBoxView m_boxes;
    std::unique_ptr<update::UpdateController> m_controller;
};

} // namespace update_ui
