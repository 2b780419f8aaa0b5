/*
 * Starts a program with posix_spawn in a given folder, with standard input from /dev/null and
 * standard output and error written to tool-stdout.txt and tool-stderr.txt in that folder. wait
 * polls the child every 10 ms until it exits or a deadline passes, kills it on timeout, then reads
 * both files back into a ToolRun. m_pid is the shared state: positive while a child is unreaped,
 * -1 after a failed spawn or after wait, so signal, the destructor and a second wait then do
 * nothing. linesOf filters captured text by prefix, and runTool is a start followed by a 30-second
 * wait.
 */
#include "tool_process.h"

#include <chrono>
#include <csignal>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/testing/test_files.h"

namespace update_tool_test {

ToolProcess::ToolProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                         const std::filesystem::path& directory)
    : m_directory(directory) {
    // argv[0] is the program path, followed by the args; argv points into the strings of `words`,
    // so `words` must stay alive until posix_spawn has returned.
    std::vector<std::string> words{program.string()};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    // posix_spawn needs the argument array to end with a null pointer.
    argv.push_back(nullptr);
    const std::string out = (directory / "tool-stdout.txt").string();
    const std::string err = (directory / "tool-stderr.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child starts in `directory`, so the program runs there rather than in the test's own
    // current folder.
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    // Standard input comes from /dev/null, so the child never waits on input from the test's
    // terminal.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // O_TRUNC makes each run's files hold only that run's output.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // A test runs with its signals at their defaults, whatever its runner blocked.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    // posix_spawn takes argv[0] as a path and does not search PATH; on failure m_pid is set to -1,
    // so started() is false and wait returns "(not started)".
    if (posix_spawn(&m_pid, argv[0], &actions, &attributes, argv.data(), environ) != 0) {
        m_pid = -1;
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
}

ToolProcess::~ToolProcess() {
    // Kills and reaps the child, so no stray or zombie process outlives the object.
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
}

void ToolProcess::signal(int number) const {
    if (m_pid > 0) {
        ::kill(m_pid, number);
    }
}

ToolRun ToolProcess::wait(int seconds) {
    ToolRun run;
    if (m_pid <= 0) {
        run.stderrText = "(not started)";
        return run;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    bool killed = false;
    // waitpid with WNOHANG returns 0 while the child is still running; with seconds = 30, that is
    // about 3000 polls at 10 ms before the kill.
    while (::waitpid(m_pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, &status, 0);
            killed = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Reset, so signal and the destructor never target a reaped pid that the system may have
    // reused.
    m_pid = -1;
    // A child ended by a signal, including the timeout's SIGKILL, gives -1; exit(3) gives 3.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.stdoutText = platform::testing::readFile(m_directory / "tool-stdout.txt");
    run.stderrText = platform::testing::readFile(m_directory / "tool-stderr.txt");
    if (killed) {
        run.stderrText += "\n(killed after " + std::to_string(seconds) + " s)";
    }
    return run;
}

std::vector<std::string> linesOf(const std::string& text, const std::string& prefix) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // rfind(prefix, 0) matches only at position 0, so an empty prefix keeps every line;
        // getline has already dropped each '\n'.
        if (line.rfind(prefix, 0) == 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

ToolRun runTool(const std::filesystem::path& program, const std::vector<std::string>& args,
                const std::filesystem::path& directory) {
    // wait resets the pid, so the destructor of `process` then kills nothing.
    ToolProcess process(program, args, directory);
    return process.wait(30);
}

} // namespace update_tool_test
