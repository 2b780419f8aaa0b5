// update-tool run INDEX_URL VERSION [--dir DIR] [--name NAME] [--room N]:
// one whole task as Update runs it, without the window.
#include <atomic>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "command_options.h"
#include "commands.h"
#include "platform/termination_signals.h"
#include "task_fields.h"
#include "task_status_view.h"
#include "update/engine/event_loop_host.h"
#include "update/engine/lobby_link.h"
#include "update/engine/record_check.h"
#include "update/engine/task_record.h"
#include "update/engine/update_controller.h"
#include "update_directory.h"

namespace update_tool {
namespace {

constexpr const char* kUsage =
    "usage: update-tool run INDEX_URL VERSION [--dir DIR] [--name NAME] [--room N]\n";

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

} // namespace

int runRun(std::span<char*> args) {
    CommandOptions options(args, {"--dir", "--name", "--room"});
    int room = 1;
    if (!options.valid() || options.positional().size() != 2 || !options.integer("--room", room)) {
        std::fputs(options.error().empty() ? kUsage : (options.error() + "\n" + kUsage).c_str(),
                   stderr);
        return 2;
    }
    update::TaskWireImage image{};
    image.nRoomID = room;
    if (!fillTaskField(image.g_GameName, options.value("--name", "game"), "run", "NAME") ||
        !fillTaskField(image.g_url, options.positional()[0], "run", "INDEX_URL") ||
        !fillTaskField(image.g_ver, options.positional()[1], "run", "VERSION")) {
        return 2;
    }
    if (!enterUpdateDirectory("run", options.value("--dir", ""))) {
        return 2;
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

} // namespace update_tool
