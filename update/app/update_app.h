#pragma once

#include <functional>

namespace update {
class SocketLibrary;
}

namespace update_app {

// Makes Update's window and runs it modally until it has closed. The program's
// is runUpdateDialog(); tests put their own in its place.
using DialogRunner = std::function<void()>;

// The message shown when socket support cannot be started.
inline constexpr const char* kSocketStartFailed = "Windows 套接字初始化失败。";

// Update's application object. The program makes it once the QApplication
// exists and Update's directory is the current one.
class CUpDateApp {
public:
    // `sockets` must outlive InitInstance.
    CUpDateApp(update::SocketLibrary& sockets, DialogRunner runDialog);

    // Start-up. When the socket library cannot be started, shows
    // kSocketStartFailed in a message box with an OK button and makes no window.
    // Otherwise asks for the debug privilege (Update runs the same without it)
    // and runs the window until it has closed. Returns false, always: the
    // program then ends, with exitCode(), instead of running an event loop of
    // its own. GUI thread, once.
    bool InitInstance();

    // The program's exit status after InitInstance: 0 when the window ran, 1 when
    // socket support was missing.
    int exitCode() const { return m_exitCode; }

private:
    update::SocketLibrary& m_sockets;
    DialogRunner m_runDialog;
    int m_exitCode = 0;
};

} // namespace update_app
