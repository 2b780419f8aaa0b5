// lobby-sim: a stand-in for the lobby client that hands Update its tasks, for
// tests, demonstrations and debugging the link. See --help.
#include <span>

#include "lobby_session.h"
#include "sim_script.h"
#include "update/engine/link/lobby_port.h"

int main(int argc, char** argv) {
    const lobby_sim::ParsedArguments parsed = lobby_sim::parseArguments(
        std::span<char*>(argv + 1, argc > 0 ? static_cast<std::size_t>(argc - 1) : 0));
    if (parsed.commandLine.outcome != tool_cli::ParseOutcome::Proceed) {
        return tool_cli::answer("lobby-sim", parsed.commandLine);
    }
    const int port = parsed.options.port ? *parsed.options.port
                                         : update::readLobbyPort(update::kLobbyConfigFile);
    lobby_sim::LobbySession session(parsed.options, port);
    return session.run();
}
