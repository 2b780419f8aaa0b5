// update-tool serve [--dir DIR] [--port N]: Update without its window. It
// connects to the lobby client, runs the tasks it sends one at a time and sends
// each back when it has ended, and ends one second after the last task.
#include <cstdio>
#include <string>

#include "command_options.h"
#include "commands.h"
#include "platform/termination_signals.h"
#include "serve_status_view.h"
#include "update/engine/event_loop_host.h"
#include "update/engine/socket32.h"
#include "update/engine/update_controller.h"
#include "update_directory.h"

namespace update_tool {
namespace {

constexpr const char* kUsage = "usage: update-tool serve [--dir DIR] [--port N]\n"
                               "  --dir DIR   Update's directory: tasks install there "
                               "(default: the tool's folder)\n"
                               "  --port N    the lobby client's port, instead of UpdateSetPort "
                               "in ./lumgame.lcf\n";

int usageError(const std::string& error) {
    std::fputs((error.empty() ? std::string(kUsage) : error + "\n" + kUsage).c_str(), stderr);
    return 2;
}

} // namespace

int runServe(std::span<char*> args) {
    CommandOptions options(args, {"--dir", "--port"});
    int port = 0;
    if (!options.valid() || !options.positional().empty() || !options.integer("--port", port)) {
        return usageError(options.error());
    }
    if (options.has("--port") && (port < 1 || port > 65535)) {
        return usageError("--port takes a TCP port (1 to 65535)");
    }
    if (!enterUpdateDirectory("serve", options.value("--dir", ""))) {
        return 2;
    }

    // The lobby client's configuration is read here, in the starting folder,
    // before any task makes Update's directory the current one.
    update::CSocket32 link;
    if (options.has("--port")) {
        link.setPort(port);
    }
    std::fprintf(stderr, "update-tool serve: lobby client at 127.0.0.1:%d\n", link.port());

    ServeStatusView view;
    update::EventLoopHost host;
    update::HeadlessWindow window(host);
    int closed = 0;
    {
        update::UpdateController controller({host, view, window, link, nullptr, &view},
                                            update::superviseTask, {});
        // SIGINT and SIGTERM close as the window's close button does: the link
        // stops, the running task stops, the waiting ones are dropped. Taken
        // before any other thread exists.
        const platform::TerminationSignals signals([&controller](int) { controller.close(1); });
        host.post([&controller] { controller.start(); });
        closed = host.loop().run();
    } // every task thread has ended here
    return closed;
}

} // namespace update_tool
