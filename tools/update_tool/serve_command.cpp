// update-tool serve [--dir DIR] [--port N]: Update without its window. It
// connects to the lobby client, runs the tasks it sends one at a time and sends
// each back when it has ended, and ends one second after the last task.
#include <cstdio>
#include <memory>
#include <string>

#include "command_line.h"
#include "commands.h"
#include "platform/termination_signals.h"
#include "serve_status_view.h"
#include "update/engine/link/socket32.h"
#include "update/engine/queue/event_loop_host.h"
#include "update/engine/queue/update_controller.h"
#include "update_directory.h"

namespace update_tool {
namespace {

struct ServeArguments {
    std::string directory; // empty: the program's folder
    long port = 0;         // 0: UpdateSetPort of ./lumgame.lcf
};

int runServe(const CLI::App& command, const ServeArguments& arguments) {
    if (const auto problem = enterUpdateDirectory(arguments.directory)) {
        return tool_cli::refuse(command, *problem);
    }

    // The lobby client's configuration is read here, in the starting folder,
    // before any task makes Update's directory the current one.
    update::CSocket32 link;
    if (arguments.port != 0) {
        link.setPort(static_cast<int>(arguments.port));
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

} // namespace

CommandWork addServe(CLI::App& tool) {
    CLI::App* command = tool.add_subcommand("serve", "take tasks from the lobby client until idle");
    command->footer("Connects to the lobby client on 127.0.0.1, runs the tasks it sends one at a\n"
                    "time, reports each back, and ends a second after the last one. Tasks install\n"
                    "into --dir, else the program's folder (build/bin). Messages as \"[caption]\n"
                    "text\" lines on standard error. Exit status: 0, or 1 when closed by Ctrl-C\n"
                    "or SIGTERM; 2 wrong command line.\n");
    auto arguments = std::make_shared<ServeArguments>();
    command
        ->add_option("--dir", arguments->directory,
                     "where tasks install (default: the program's folder, if Update's)")
        ->type_name("DIR");
    tool_cli::addNumber(*command, "--port", arguments->port, 1, 65535,
                        "the lobby client's port, instead of UpdateSetPort in ./lumgame.lcf",
                        "a TCP port");
    return [command, arguments] { return runServe(*command, *arguments); };
}

} // namespace update_tool
