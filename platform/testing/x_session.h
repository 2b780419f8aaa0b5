#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

#include "platform/testing/scoped_environment.h"
#include "tool_process.h"

// A real X server for tests that run our programs with their windows, and the
// tools that look at it: xdotool and x-screen-grab. The tools reach the server
// through DISPLAY, which the test sets for itself and its children.
namespace platform::testing {

// Xvfb on a display number it picks itself (-displayfd), with a 1024 x 768
// screen of depth 24 and a black root. It listens only on its abstract local
// socket, so it leaves no file in /tmp. Stopped by its pid, with SIGTERM, when
// the object goes, also when the test fails.
class XvfbServer {
public:
    // Its output lands in `folder`. display() is empty when the server was not
    // ready within the generous wait.
    explicit XvfbServer(const std::filesystem::path& folder);
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // ":N", or empty.
    const std::string& display() const { return m_display; }

private:
    update_tool_test::ToolProcess m_process;
    std::string m_display;
};

// What our programs need to open their windows on `server`, set for the test and
// the programs it starts while the object lives: DISPLAY, Qt's X platform, a
// runtime folder of their own (`runtimeFolder`, made with mode 0700) and no D-Bus
// session bus. The X session has no bus; Qt 6.4 looks for one all the same, and
// libdbus 1.14 keeps 1 KB of the failed attempt, which LeakSanitizer then reports
// as a leak of the program under test.
class XProgramEnvironment {
public:
    XProgramEnvironment(const XvfbServer& server, const std::filesystem::path& runtimeFolder);
    XProgramEnvironment(const XProgramEnvironment&) = delete;
    XProgramEnvironment& operator=(const XProgramEnvironment&) = delete;

private:
    ScopedEnvironment m_display;
    ScopedEnvironment m_platform{"QT_QPA_PLATFORM", "xcb"};
    ScopedEnvironment m_runtime;
    ScopedEnvironment m_noSessionBus{"DBUS_SESSION_BUS_ADDRESS", "disabled:"};
};

struct WindowGeometry {
    int x = 0; // from the screen's top left corner, in pixels
    int y = 0;
    int width = 0;
    int height = 0;
};

// Runs xdotool with `args` in `folder` (its output files land there). Its
// standard output, or nothing when it failed or found nothing.
std::optional<std::string> runXdotool(const std::vector<std::string>& args,
                                      const std::filesystem::path& folder);

// The visible windows of the process `pid` (by the _NET_WM_PID Qt sets), as
// xdotool's window ids; none when it has no visible window.
std::vector<std::string> visibleWindowsOf(pid_t pid, const std::filesystem::path& folder);

// Where the window is on the screen and its size; nothing when xdotool cannot tell.
std::optional<WindowGeometry> windowGeometry(const std::string& window,
                                             const std::filesystem::path& folder);

// The window's title, as its _NET_WM_NAME says; empty when it has none.
std::string windowName(const std::string& window, const std::filesystem::path& folder);

// Photographs the whole screen into `png` (8-bit RGB). True when it was written.
bool grabScreen(const std::filesystem::path& png, const std::filesystem::path& folder);

// The visible windows of the process `pid` whose title is exactly `name`.
std::vector<std::string> visibleWindowsNamed(pid_t pid, const std::string& name,
                                             const std::filesystem::path& folder);

// Gives `window` the keyboard focus and presses `key` (an xdotool key name such
// as "Return") in it. Without a window manager the X server's focus follows the
// pointer, which Qt ignores, so the focus is set on the window itself.
bool pressKeyIn(const std::string& window, const std::string& key,
                const std::filesystem::path& folder);

} // namespace platform::testing
