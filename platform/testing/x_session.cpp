/*
 * Helpers for tests that drive real windows. XvfbServer starts a virtual X server and learns its
 * display, and XProgramEnvironment sets DISPLAY and XDG_RUNTIME_DIR for what the test starts. The
 * free functions query and drive windows through xdotool or photograph the screen. Each tool run
 * gets the caller's folder, and any nonzero exit counts as a failed run.
 */
#include "platform/testing/x_session.h"

#include <csignal>
#include <sstream>

#include "platform/testing/test_files.h"
#include "platform/testing/wait_until.h"

namespace platform::testing {
namespace {

constexpr const char* kXvfb = "/usr/bin/Xvfb";
constexpr const char* kXdotool = "/usr/bin/xdotool";
constexpr int kStopSeconds = 5;

std::vector<std::string> wordsOf(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

} // namespace

// With -displayfd 1, Xvfb prints its display number on standard output, which is read back here
// from tool-stdout.txt in folder.
XvfbServer::XvfbServer(const std::filesystem::path& folder)
    : m_process(kXvfb,
                {"-displayfd", "1", "-screen", "0", "1024x768x24", "-br", "-nolisten", "tcp",
                 "-nolisten", "unix"},
                folder) {
    // Xvfb writes its display number to the descriptor once it takes clients.
    std::string written;
    const auto ready = [&] {
        written = readFile(folder / "tool-stdout.txt");
        // Only a full line counts, so a number still being written is not taken; "99\n" gives
        // ":99". When the start fails or the wait runs out, m_display keeps its initial value.
        return !written.empty() && written.back() == '\n';
    };
    if (m_process.started() && waitUntil(ready)) {
        m_display = ":" + written.substr(0, written.size() - 1);
    }
}

XvfbServer::~XvfbServer() {
    // SIGTERM lets it remove what it made; wait() kills it if it does not end.
    m_process.signal(SIGTERM);
    m_process.wait(kStopSeconds);
}

namespace {

// Creates the folder if needed and sets its mode to exactly owner read, write and search, as Qt
// wants of a runtime folder. Errors throw std::filesystem::filesystem_error.
std::string privateFolder(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    return folder.string();
}

} // namespace

XProgramEnvironment::XProgramEnvironment(const XvfbServer& server,
                                         const std::filesystem::path& runtimeFolder)
    : m_display("DISPLAY", server.display())
    , m_runtime("XDG_RUNTIME_DIR", privateFolder(runtimeFolder)) {}

std::optional<std::string> runXdotool(const std::vector<std::string>& args,
                                      const std::filesystem::path& folder) {
    const update_tool_test::ToolRun run = update_tool_test::runTool(kXdotool, args, folder);
    if (run.exitCode != 0) {
        return std::nullopt;
    }
    return run.stdoutText;
}

// Window ids are the words of xdotool's output; a failed run gives an empty list.
std::vector<std::string> visibleWindowsOf(pid_t pid, const std::filesystem::path& folder) {
    const auto found =
        runXdotool({"search", "--onlyvisible", "--pid", std::to_string(pid)}, folder);
    return found ? wordsOf(*found) : std::vector<std::string>{};
}

std::optional<WindowGeometry> windowGeometry(const std::string& window,
                                             const std::filesystem::path& folder) {
    const auto shell = runXdotool({"getwindowgeometry", "--shell", window}, folder);
    if (!shell) {
        return std::nullopt;
    }
    // Lines NAME=VALUE: WINDOW, X, Y, WIDTH, HEIGHT, SCREEN.
    WindowGeometry geometry;
    // Counts the four wanted names; WINDOW and SCREEN are skipped, and a value std::stoi cannot
    // read throws. "X=10 Y=20 WIDTH=300 HEIGHT=200" gives found 4.
    int found = 0;
    for (const std::string& line : wordsOf(*shell)) {
        const auto equals = line.find('=');
        if (equals == std::string::npos) {
            continue;
        }
        const std::string name = line.substr(0, equals);
        int* field = name == "X"        ? &geometry.x
                     : name == "Y"      ? &geometry.y
                     : name == "WIDTH"  ? &geometry.width
                     : name == "HEIGHT" ? &geometry.height
                                        : nullptr;
        if (field) {
            *field = std::stoi(line.substr(equals + 1));
            ++found;
        }
    }
    return found == 4 ? std::optional(geometry) : std::nullopt;
}

std::string windowName(const std::string& window, const std::filesystem::path& folder) {
    // A failed run gives an empty name, and the trailing newline of xdotool's output is dropped.
    std::string name = runXdotool({"getwindowname", window}, folder).value_or("");
    while (!name.empty() && name.back() == '\n') {
        name.pop_back();
    }
    return name;
}

bool grabScreen(const std::filesystem::path& png, const std::filesystem::path& folder) {
    // Only the PNG path is passed, so no single window is asked for.
    return update_tool_test::runTool(X_SCREEN_GRAB, {png.string()}, folder).exitCode == 0;
}

std::vector<std::string> visibleWindowsNamed(pid_t pid, const std::string& name,
                                             const std::filesystem::path& folder) {
    std::vector<std::string> named;
    for (const std::string& window : visibleWindowsOf(pid, folder)) {
        // xdotool is asked once per visible window, and a name must match exactly.
        if (windowName(window, folder) == name) {
            named.push_back(window);
        }
    }
    return named;
}

bool pressKeyIn(const std::string& window, const std::string& key,
                const std::filesystem::path& folder) {
    // --sync waits until the window has focus, so the key goes to it. && skips the key when
    // focusing fails.
    return runXdotool({"windowfocus", "--sync", window}, folder) &&
           runXdotool({"key", key}, folder);
}

} // namespace platform::testing
