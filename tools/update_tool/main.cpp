// update-tool: Update's engine without its window, one subcommand per job.
#include <vector>

#include "command_line.h"
#include "commands.h"
#include "platform/debug_trace.h"

namespace {

constexpr const char* kFooter =
    "Files it writes:\n"
    "  output.txt in the folder it starts in: Update's trace log (GBK), begun afresh\n"
    "    by run and serve as they start, and by check once it has the index file\n"
    "  .NAME.part-XXXXXX beside each file being downloaded, renamed into place when\n"
    "    complete and removed when not\n"
    "  index and list files and their .sig in $TMPDIR (/tmp when unset), removed once\n"
    "    read\n"
    "  keygen writes KEYFILE and KEYFILE.pub; sign rewrites the [meta] of each FILE\n"
    "    and writes FILE.sig beside it\n"
    "  .update-serials in Update's directory: run and serve, with UpdateListKey, keep\n"
    "    the last serial accepted for each index URL there\n"
    "  run and serve install into --dir, else beside the program when the unpacking\n"
    "    library is there (build/bin); never into the suite's shared copy of Update\n"
    "Messages of the engine come on standard error as \"[caption] text\" lines.\n"
    "Exit status: 0 done, 1 failed, 2 wrong command line; unpack also 3 and\n"
    "128+N (see update-tool unpack --help).\n";

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"", "update-tool"};
    tool_cli::describe(app, "Update's engine without its window, one subcommand per job.", kFooter);
    bool trace = false;
    app.add_flag("--trace", trace, "write the debug trace to standard error (before SUBCOMMAND)");
    app.require_subcommand(1);
    // In the order the subcommands are added, which is the order CLI11 lists them.
    const std::vector<update_tool::CommandWork> works = {
        update_tool::addFetch(app),  update_tool::addCheck(app), update_tool::addRun(app),
        update_tool::addUnpack(app), update_tool::addServe(app), update_tool::addKeygen(app),
        update_tool::addSign(app)};
    if (const int code = tool_cli::parseOrAnswer(app, argc, argv); code >= 0) {
        return code;
    }
    // The debug trace follows the engine's control flow for whoever debugs it; a
    // person running a command wants its messages and progress only.
    if (!trace) {
        platform::setDebugTraceSink(nullptr);
    }
    const auto subcommands = app.get_subcommands({});
    for (std::size_t i = 0; i < subcommands.size(); ++i) {
        if (subcommands[i]->parsed()) {
            return works[i]();
        }
    }
    return tool_cli::kExitUsage;
}
