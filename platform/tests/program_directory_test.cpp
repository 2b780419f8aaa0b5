// The program directory as a program started through a link sees it: the link's
// folder, when argv[0] names the path it was started through; the executable's
// own folder when argv[0] tells nothing true about it.
#include <cstdio>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/testing/test_files.h"

namespace {

namespace fs = std::filesystem;

// Starts `program` in `directory` with `argv0` as its argv[0]; what it printed,
// without the line end, or "(failed)".
std::string directoryPrintedBy(const fs::path& program, const std::string& argv0,
                               const fs::path& directory) {
    const fs::path output = directory.parent_path() / "printed.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::string name = argv0;
    char* argv[] = {name.data(), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return "(failed)";
    }
    std::string printed = platform::testing::readFile(output);
    fs::remove(output);
    if (!printed.empty() && printed.back() == '\n') {
        printed.pop_back();
    }
    return printed;
}

struct StartCase {
    const char* argv0;     // "@" stands for the scratch folder
    const char* startedIn; // relative to the scratch folder
    const char* expected;  // "game" (the link's folder) or "real" (the executable's)
};

TEST(ProgramDirectory, IsTheFolderOfTheLinkItWasStartedThroughWhenArgv0NamesIt) {
    const platform::testing::ScratchDirectory scratch;
    // As the kernel tells the current folder: without links.
    const fs::path root = fs::canonical(scratch.path());
    const fs::path real = root / "real";
    const fs::path game = root / "game";
    fs::create_directories(real);
    fs::create_directories(game);
    fs::create_directories(root / "elsewhere");
    fs::copy_file(PROBE, real / "probe");
    fs::create_symlink(real / "probe", game / "probe");
    platform::testing::writeFile(root / "elsewhere" / "probe", "not the program");

    const StartCase cases[] = {
        {"@/game/probe", ".", "game"},
        {"./probe", "game", "game"},
        {"game/./probe", ".", "game"},
        {"../game/probe", "real", "game"},
        {"@/real/probe", "game", "real"},
        // No '/': found through PATH by a shell, so argv[0] names no path.
        {"probe", "game", "real"},
        // argv[0] is whatever the starter chose: a path to something else is not taken.
        {"@/nowhere/probe", "game", "real"},
        {"@/elsewhere/probe", "game", "real"},
        {"elsewhere/probe", ".", "real"},
    };
    for (const StartCase& c : cases) {
        std::string argv0 = c.argv0;
        if (argv0.starts_with('@')) {
            argv0.replace(0, 1, root.string());
        }
        SCOPED_TRACE(argv0 + " started in " + c.startedIn);
        EXPECT_EQ(directoryPrintedBy(game / "probe", argv0, root / c.startedIn),
                  (root / c.expected).string());
    }
}

} // namespace
