/*
 * Starts Update: it brings up the socket library and, if that fails, shows a warning box and
 * records exit code 1; otherwise it asks for the debug privilege, runs the window through the
 * injected DialogRunner and records 0.
 */
#include "update/app/update_app.h"

#include <utility>

#include <QApplication>
#include <QMessageBox>

#include "update/app/enable_privilege.h"
#include "update/engine/link/socket_library.h"

namespace update_app {

CUpDateApp::CUpDateApp(update::SocketLibrary& sockets, DialogRunner runDialog)
    : m_sockets(sockets)
    , m_runDialog(std::move(runDialog)) {}

bool CUpDateApp::InitInstance() {
    if (!m_sockets.start()) {
        // No window exists yet: the box has no owner and the program's caption.
        QMessageBox box(QMessageBox::Warning, QApplication::applicationName(),
                        QString::fromUtf8(kSocketStartFailed), QMessageBox::Ok);
        box.exec();
        m_exitCode = 1;
        return false;
    }
    // The result is not checked: the window runs whether or not the privilege was granted.
    EnablePrivilege("SeDebugPrivilege");
    m_runDialog();
    m_exitCode = 0;
    return false;
}

} // namespace update_app
