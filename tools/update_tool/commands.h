#pragma once

#include <functional>

namespace CLI {
class App;
}

namespace update_tool {

// The work of a subcommand, done once the command line has been parsed; it
// returns the exit code.
using CommandWork = std::function<int()>;

// Each adds its subcommand, with its arguments and usage, to update-tool's
// application and returns the work it does when chosen.
CommandWork addFetch(CLI::App& tool);
CommandWork addCheck(CLI::App& tool);
CommandWork addRun(CLI::App& tool);
CommandWork addUnpack(CLI::App& tool);
CommandWork addServe(CLI::App& tool);
CommandWork addKeygen(CLI::App& tool);
CommandWork addSign(CLI::App& tool);

} // namespace update_tool
