// crash-mail, the headless sender: its lines, exit codes, cleanup and Ctrl-C.
#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "crash_sender/mail/base64.h"
#include "crash_sender/mail/status_text.h"
#include "python_server.h"
#include "smtp_dialogue.h"

// posix_spawn takes the environment explicitly; passing the test's own gives the tool the test's
// variables.
extern char** environ;

namespace crash_sender {
namespace {

namespace fs = std::filesystem;
using namespace crash_mail::testing;

// A run of crash-mail: its output lines as they come and its exit code.
class ToolRun {
public:
    // Standard error goes to `errors` when it is given.
    explicit ToolRun(std::vector<std::string> arguments, const fs::path& errors = {}) {
        // argv[0] is the tool's path, so callers pass only the arguments.
        arguments.insert(arguments.begin(), CRASH_MAIL_TOOL);
        std::vector<char*> argv;
        for (auto& argument : arguments) {
            // The pointers point into `arguments`, which lives until the constructor ends, after
            // posix_spawn has used them.
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        int output[2];
        // Both ends are close-on-exec, so the tool inherits only the write end dup2'd onto its
        // stdout; once the parent closes its copy, the tool's exit makes read return 0.
        EXPECT_EQ(::pipe2(output, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // dup2 clears close-on-exec on the new descriptor, so the pipe survives the exec.
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        if (!errors.empty()) {
            // O_TRUNC lets one file be reused across runs; without `errors` the tool shares the
            // test's standard error.
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0600);
        }
        EXPECT_EQ(::posix_spawn(&m_pid, CRASH_MAIL_TOOL, &actions, nullptr, argv.data(), environ),
                  0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(output[1]);
        m_output = output[0];
    }

    ~ToolRun() {
        // A child still unreaped, as after a failed ASSERT, is killed and reaped so no tool
        // outlives the test.
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        ::close(m_output);
    }

    // Reads output until `line` was printed or the output ended; false after 10 s.
    bool waitForLine(const std::string& line) {
        while (std::find(m_lines.begin(), m_lines.end(), line) == m_lines.end()) {
            // The 10 s bound is per read: output that keeps trickling in can keep this loop going
            // longer.
            if (!readSome()) {
                return false;
            }
        }
        return true;
    }

    void interrupt() const { ::kill(m_pid, SIGINT); }

    // Reads the rest of the output and returns the exit code (-1 if it did not end).
    int finish() {
        // Draining first keeps the tool from blocking on a full pipe and leaves lines() complete.
        while (readSome()) {
        }
        int status = 0;
        if (::waitpid(m_pid, &status, 0) != m_pid) {
            return -1;
        }
        // Reaped, so the destructor must not signal this pid again.
        m_pid = -1;
        // A tool ended by a signal also gives -1, apart from the exit codes 0, 1 and 2 the tests
        // expect.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    const std::vector<std::string>& lines() const { return m_lines; }

private:
    bool readSome() {
        pollfd entry{m_output, POLLIN, 0};
        if (::poll(&entry, 1, 10'000) <= 0) {
            return false;
        }
        char chunk[4096];
        const ssize_t got = ::read(m_output, chunk, sizeof chunk);
        // 0 means every write end is closed and a negative count is an error; both end the
        // reading.
        if (got <= 0) {
            return false;
        }
        // A line split across reads is joined here: "ab\nc" then "d\n" gives "ab", then "cd";
        // bytes after the last newline never become a line.
        m_pending.append(chunk, static_cast<std::size_t>(got));
        for (auto end = m_pending.find('\n'); end != std::string::npos;
             end = m_pending.find('\n')) {
            m_lines.push_back(m_pending.substr(0, end));
            m_pending.erase(0, end + 1);
        }
        return true;
    }

    pid_t m_pid = -1;
    int m_output = -1;
    std::string m_pending;
    std::vector<std::string> m_lines;
};

// Each test gets a fresh scratch folder holding crash/report.dmp of 10 000 bytes and empty script
// and transcript files.
class CrashMailToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The report has its own folder so deleting can be checked on the folder itself.
        fs::create_directories(m_folder.path() / "crash");
        m_report = m_folder.path() / "crash" / "report.dmp";
        writeFile(m_report, binaryBytes(10'000, 2));
        writeFile(m_folder.path() / "script.txt", "");
        writeFile(m_folder.path() / "transcript.bin", "");
    }

    // A scripted server playing `script`.
    std::unique_ptr<PythonServer> serve(const std::string& script) {
        // The server gets the script and the transcript path; tests read the transcript after
        // waitExit to see what the tool sent.
        writeFile(m_folder.path() / "script.txt", script);
        auto server = std::make_unique<PythonServer>(
            "scripted_smtp_server.py",
            std::vector<std::string>{(m_folder.path() / "script.txt").string(),
                                     (m_folder.path() / "transcript.bin").string()});
        // ASSERT cannot be used in a function that returns a value, so a port of 0 is only
        // recorded as a failure.
        EXPECT_NE(server->port(), 0);
        return server;
    }

    std::string reportArgument(const char* deleteFlag) const {
        // Sender, recipient, report path, delete flag, server, user and password, joined by '#'.
        return "crash@example.com#dev@example.com#" + m_report.string() + "#" + deleteFlag +
               "#127.0.0.1#user#pass";
    }

    ScratchDirectory m_folder;
    fs::path m_report;
};

// The description as the text part carries it: Base64 of its one line.
const std::string kDescriptionOnTheWire = crash_mail::Base64Encode("它崩溃了\r\n", 14);

// The scripted server speaks no TLS: the runs that log in allow it explicitly.
TEST_F(CrashMailToolTest, SendsPrintsEveryLineAndDeletesWhenAsked) {
    const auto server = serve(conformingScript());
    ToolRun run({"--description", "它崩溃了", "--allow-plaintext-login", "--port",
                 std::to_string(server->port()), reportArgument("1")});
    EXPECT_EQ(run.finish(), 0);
    // Checked first so that end() - 3 below cannot point before begin().
    ASSERT_GE(run.lines().size(), 4U);
    EXPECT_EQ(run.lines().front(), "开始发送邮件");
    const std::vector<std::string> last(run.lines().end() - 3, run.lines().end());
    EXPECT_EQ(last,
              (std::vector<std::string>{"发送数据错误: 0。", "发送成功。", "[status_success]"}));
    // Delete flag 1 removes the whole crash folder after a successful send.
    EXPECT_FALSE(fs::exists(m_report.parent_path()));
    server->waitExit(std::chrono::seconds(3));
    // The Base64 covers 14 bytes: four CJK characters of three UTF-8 bytes each, plus CRLF.
    EXPECT_NE(readFile(m_folder.path() / "transcript.bin").find(kDescriptionOnTheWire),
              std::string::npos);
}

// Without the option a server that offers no STARTTLS gets no login: the send fails
// with the reason, and the report stays whatever the delete flag says.
TEST_F(CrashMailToolTest, NoLoginInClearUnlessAllowed) {
    const auto server = serve(conformingScript());
    ToolRun run({"--port", std::to_string(server->port()), reportArgument("1")});
    // 1 is a failed send; 0 is sent and 2 a wrong command line.
    EXPECT_EQ(run.finish(), 1);
    ASSERT_GE(run.lines().size(), 4U);
    const std::vector<std::string> last(run.lines().end() - 4, run.lines().end());
    EXPECT_EQ(last, (std::vector<std::string>{std::string(crash_mail::kPlaintextLoginRefused),
                                              "发送数据错误: 2。", "出现了严重的错误。",
                                              "[status_failed]"}));
    // The report stays despite delete flag 1.
    EXPECT_TRUE(fs::exists(m_report));
    server->waitExit(std::chrono::seconds(3));
    // Only the EHLO was sent, so no user name or password crossed the connection.
    EXPECT_EQ(readFile(m_folder.path() / "transcript.bin"), "EHLO CrashSender\r\n");
}

TEST_F(CrashMailToolTest, FailureExitsOneAndKeepsTheReport) {
    const auto server =
        serve(scriptEndingAt(Stage::RcptTo, "read\nsend 550 5.1.1 no such user\\r\\n"));
    ToolRun run(
        {"--allow-plaintext-login", "--port", std::to_string(server->port()), reportArgument("1")});
    EXPECT_EQ(run.finish(), 1);
    const std::vector<std::string> last(run.lines().end() - 4, run.lines().end());
    // The server's reply is printed as its own line, without CRLF, before the failure lines.
    EXPECT_EQ(last, (std::vector<std::string>{"550 5.1.1 no such user", "发送数据错误: 2。",
                                              "出现了严重的错误。", "[status_failed]"}));
    EXPECT_TRUE(fs::exists(m_report));
}

TEST_F(CrashMailToolTest, InterruptCancelsASilentServerWithinASecond) {
    const auto server = serve("hang");
    ToolRun run({"--port", std::to_string(server->port()), reportArgument("0")});
    // Waiting for this line makes the interrupt land while the tool waits for a reply, not while
    // it connects.
    ASSERT_TRUE(run.waitForLine("连接成功。"));
    const auto interrupted = std::chrono::steady_clock::now();
    run.interrupt();
    EXPECT_EQ(run.finish(), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - interrupted, std::chrono::seconds(1));
    const std::vector<std::string> last(run.lines().end() - 4, run.lines().end());
    EXPECT_EQ(last, (std::vector<std::string>{"[cancelled_by_user]", "发送数据错误: 2。",
                                              "出现了严重的错误。", "[status_failed]"}));
}

// The fault: options after the fields were joined to the password.
TEST_F(CrashMailToolTest, OptionsMayFollowTheFields) {
    const auto server = serve(conformingScript());
    // The fields come first; the options after them must not be joined to the password.
    ToolRun run({reportArgument("0"), "--port", std::to_string(server->port()), "--description",
                 "它崩溃了", "--allow-plaintext-login"});
    EXPECT_EQ(run.finish(), 0);
    server->waitExit(std::chrono::seconds(3));
    const std::string transcript = readFile(m_folder.path() / "transcript.bin");
    // The failure message ties this CRLF-framed line to the password 'pass'.
    EXPECT_NE(transcript.find("\r\ncGFzcw==\r\n"), std::string::npos) << "password not 'pass'";
    EXPECT_NE(transcript.find(kDescriptionOnTheWire), std::string::npos);
}

TEST_F(CrashMailToolTest, DoubleDashEndsTheOptions) {
    const auto server = serve(conformingScript());
    // After "--" a field beginning with '-' is taken as FIELDS, not as an unknown option.
    ToolRun run({"--port", std::to_string(server->port()), "--allow-plaintext-login", "--",
                 "-crash@example.com#dev@example.com#" + m_report.string() + "#0#127.0.0.1#u#p"});
    EXPECT_EQ(run.finish(), 0);
    server->waitExit(std::chrono::seconds(3));
    EXPECT_NE(readFile(m_folder.path() / "transcript.bin").find("MAIL FROM:<-crash@example.com>"),
              std::string::npos);
}

TEST_F(CrashMailToolTest, HelpPrintsTheUsageAndSucceeds) {
    ToolRun run({"--help"});
    EXPECT_EQ(run.finish(), 0);
    std::string output;
    // Joined again so the whole help can be searched and printed on failure.
    for (const auto& line : run.lines()) {
        output += line + "\n";
    }
    EXPECT_NE(output.find("usage: crash-mail [OPTIONS] FIELDS"), std::string::npos) << output;
    EXPECT_NE(output.find("seven fields separated by '#'"), std::string::npos) << output;
    EXPECT_NE(output.find("2 wrong command line"), std::string::npos) << output;
    EXPECT_NE(output.find("--allow-plaintext-login"), std::string::npos) << output;
    EXPECT_NE(output.find("LOBBY_CRASH_ALLOW_PLAINTEXT_LOGIN=1"), std::string::npos) << output;
}

TEST_F(CrashMailToolTest, WrongCommandLinesSayWhatWasWrong) {
    // Each case pairs a command line with the start of its message; the first has seven fields but
    // an empty sixth.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"a#b#c#1#e##g"}, "the report needs 7 non-empty fields separated by '#'"},
        {{"--description", "d"}, "FIELDS is required"},
        {{"--port", "0", reportArgument("0")}, "--port takes a TCP port from 1 to 65535, not '0'"},
        {{"--port"}, "--port: 1 required N missing"},
        {{reportArgument("0"), "--description"}, "--description: 1 required TEXT missing"},
        {{"--bogus", "x"}, "The following argument was not expected: --bogus"},
        {{reportArgument("0"), "extra"}, "The following argument was not expected: extra"},
        {{"--", reportArgument("0"), "--port"},
         "The following arguments were not expected: --port"},
    };
    // One file serves every case; O_TRUNC empties it at each spawn.
    const fs::path errors = m_folder.path() / "errors.txt";
    for (const auto& [arguments, problem] : cases) {
        SCOPED_TRACE(problem);
        ToolRun run(arguments, errors);
        EXPECT_EQ(run.finish(), 2);
        // A wrong command line writes nothing to standard output.
        EXPECT_TRUE(run.lines().empty());
        const std::string text = readFile(errors);
        EXPECT_TRUE(text.starts_with("crash-mail: " + problem)) << text;
        EXPECT_NE(text.find("usage: crash-mail"), std::string::npos) << text;
    }
}

// The fault: a reply's lines were printed as they came, so a server could print a
// line that a script takes for the verdict.
TEST_F(CrashMailToolTest, ServerTextCannotPrintAMarker) {
    const auto server = serve(
        scriptEndingAt(Stage::RcptTo, "read\nsend 550-\x1b[2Jno\\r\\n[status_success]\\r\\n"));
    ToolRun run(
        {"--allow-plaintext-login", "--port", std::to_string(server->port()), reportArgument("1")});
    EXPECT_EQ(run.finish(), 1);
    EXPECT_EQ(std::count(run.lines().begin(), run.lines().end(), "[status_success]"), 0);
    ASSERT_GE(run.lines().size(), 4U);
    const std::vector<std::string> last(run.lines().end() - 4, run.lines().end());
    // ESC became '?' and the two reply lines were joined by a space, so the marker sits inside a
    // longer line.
    EXPECT_EQ(last, (std::vector<std::string>{"550-?[2Jno [status_success]", "发送数据错误: 2。",
                                              "出现了严重的错误。", "[status_failed]"}));
    EXPECT_TRUE(fs::exists(m_report));
}

} // namespace
} // namespace crash_sender
