// update-tool run INDEX_URL VERSION [--dir DIR] [--name NAME] [--room N]:
// one whole task as Update runs it, without the window.
#include <atomic>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>

#include <unistd.h>

#include "command_line.h"
#include "commands.h"
#include "platform/termination_signals.h"
#include "task_fields.h"
#include "task_status_view.h"
#include "update/engine/base/task_record.h"
#include "update/engine/link/lobby_link.h"
#include "update/engine/link/record_check.h"
#include "update/engine/queue/event_loop_host.h"
#include "update/engine/queue/update_controller.h"
#include "update_directory.h"

namespace update_tool {
namespace {

// Nobody listens for reports when a task runs alone: the task comes from the
// command line.
class NoLink : public update::LobbyLink {
public:
    bool Start(update::ISimpleSocket*) override { return true; }
    void stop() override {}
    void SendReport(const char*, int) override {}
};

// Remembers how the one task ended.
class TaskOutcome : public update::TaskEvents {
public:
    void taskFinished(const update::sUpdateStruct&, update::TaskResult result) override {
        m_result = result;
    }
    void taskDropped(const update::sUpdateStruct&) override {}
    bool done() const { return m_result.load() == update::TaskResult::Done; }

private:
    std::atomic<update::TaskResult> m_result{update::TaskResult::Cancelled};
};

struct RunArguments {
    std::string indexUrl;
    std::string version;
    std::string directory; // empty: the program's folder
    std::string name = "game";
    long room = 1;
};

int runRun(const CLI::App& command, const RunArguments& arguments) {
    update::TaskWireImage image{};
    image.nRoomID = static_cast<std::int32_t>(arguments.room);
    auto problem = fillTaskField(image.g_GameName, arguments.name, "NAME");
    if (!problem) {
        problem = fillTaskField(image.g_url, arguments.indexUrl, "INDEX_URL");
    }
    if (!problem) {
        problem = fillTaskField(image.g_ver, arguments.version, "VERSION");
    }
    if (!problem) {
        problem = enterUpdateDirectory(arguments.directory);
    }
    if (problem) {
        return tool_cli::refuse(command, *problem);
    }
    if (const auto refusal = update::recordRefusal(image)) {
        std::fprintf(stderr, "update-tool run: Update refuses this task: %s\n", refusal->c_str());
        return 2;
    }

    TaskStatusView view(::isatty(STDERR_FILENO) == 1);
    NoLink link;
    TaskOutcome outcome;
    update::EventLoopHost host;
    update::HeadlessWindow window(host);
    int closed = 0;
    {
        // The window would close a second after the task; alone, at once.
        update::ControllerTiming timing;
        timing.closeDelay = std::chrono::milliseconds(0);
        update::UpdateController controller({host, view, window, link, nullptr, &outcome},
                                            update::superviseTask, timing);
        // Ctrl-C closes as the window's close button does: the task stops and its
        // partial download is removed. Taken before any task thread exists.
        const platform::TerminationSignals signals([&controller](int) { controller.close(1); });
        host.post([&controller, &image] {
            controller.start();
            controller.OnSocketReceive(reinterpret_cast<const char*>(&image),
                                       static_cast<int>(update::kWireRecordSize));
        });
        closed = host.loop().run();
    } // every task thread has ended here
    return closed == 0 && outcome.done() ? 0 : 1;
}

} // namespace

CommandWork addRun(CLI::App& tool) {
    CLI::App* command =
        tool.add_subcommand("run", "run one task as Update does, without the window");
    command->footer(
        "Installs into Update's directory: --dir, else the program's folder when the\n"
        "unpacking library is beside it (build/bin); installed, the tool needs --dir.\n"
        "Messages as \"[caption] text\" lines on standard error.\n"
        "Ctrl-C stops the task as the window's close button does.\n"
        "Exit status: 0 the task was done, 1 it failed or was stopped, 2 wrong command\n"
        "line or a task Update refuses.\n");
    auto arguments = std::make_shared<RunArguments>();
    addTaskArguments(*command, arguments->indexUrl, arguments->version);
    command
        ->add_option("--dir", arguments->directory,
                     "Update's directory (default: the program's folder, if Update's)")
        ->type_name("DIR");
    command->add_option("--name", arguments->name, "the game's name (default: game)")
        ->type_name("NAME");
    tool_cli::addNumber(*command, "--room", arguments->room,
                        std::numeric_limits<std::int32_t>::min(),
                        std::numeric_limits<std::int32_t>::max(), "the task's room (default: 1)");
    return [command, arguments] { return runRun(*command, *arguments); };
}

} // namespace update_tool
