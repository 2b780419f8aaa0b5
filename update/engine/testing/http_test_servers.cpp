/*
 * Starts and stops local HTTP servers for tests: http_test_server.py, with or without TLS, which
 * reports its port as its first stdout line and logs requests into an in-memory file, and nginx,
 * run from a generated config in a scratch folder on a probed port. HttpTestServer owns the
 * child's pid, that scratch folder and the request log. stop sends SIGTERM, waits up to 5 s, then
 * kills and reaps, and removes the folder. A child also gets SIGTERM when the thread that spawned
 * it ends.
 */
#include "update/engine/testing/http_test_servers.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <system_error>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/file_descriptor.h"
#include "platform/testing/test_files.h"

namespace update::test_servers {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Bounds both the wait for the Python server's port line and the wait for nginx to accept
// connections.
constexpr auto kStartTimeout = std::chrono::seconds(10);
constexpr auto kStopTimeout = std::chrono::seconds(5);
// Retries cover another process binding the probed port before nginx does.
constexpr int kNginxAttempts = 3;

sockaddr_in loopbackAddress(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

bool acceptsConnections(int port) {
    platform::FileDescriptor socketFd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const sockaddr_in address = loopbackAddress(port);
    return socketFd.get() >= 0 &&
           ::connect(socketFd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) ==
               0;
}

// Starts `argv` with its standard output on `stdoutFd` (or inherited when -1) and
// `sharedFd` (unless -1) left open for it. The child gets SIGTERM when the calling
// thread ends.
pid_t spawn(const std::vector<std::string>& args, int stdoutFd, int sharedFd = -1) {
    // argv is built before fork, because the child may only make async-signal-safe calls. Its
    // pointers into `args` stay valid until exec.
    std::vector<char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent had already ended before prctl, the death signal would never come, so the
        // child exits instead.
        if (::getppid() != parent) {
            ::_exit(127);
        }
        // dup2's new descriptor does not carry close-on-exec, so the O_CLOEXEC pipe's write end
        // reaches the program as its stdout.
        if (stdoutFd >= 0 && ::dup2(stdoutFd, STDOUT_FILENO) < 0) {
            ::_exit(127);
        }
        // Clearing FD_CLOEXEC keeps the memfd open across exec, so the "/dev/fd/N" argument names
        // it.
        if (sharedFd >= 0 && ::fcntl(sharedFd, F_SETFD, 0) != 0) {
            ::_exit(127);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    // In the parent this is -1 when fork failed, and callers report errno.
    return pid;
}

bool hasExited(pid_t pid) {
    int status = 0;
    // WNOHANG returns at once. A child reaped here cannot be waited for again.
    return ::waitpid(pid, &status, WNOHANG) == pid;
}

// Reads the first line the child writes to `fd`; empty on time-out or end of file.
std::string readFirstLine(int fd) {
    std::string line;
    const auto deadline = Clock::now() + kStartTimeout;
    while (Clock::now() < deadline) {
        pollfd entry{fd, POLLIN, 0};
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // The +1 keeps a truncated remainder from becoming 0. For example, 0.7 ms left casts to 0
        // and would poll without waiting. Time-outs and interrupted polls loop back to the
        // deadline check.
        if (::poll(&entry, 1, static_cast<int>(left.count()) + 1) <= 0) {
            continue;
        }
        char c = 0;
        // Reads one byte at a time, so nothing past the first newline is taken from the pipe.
        const ssize_t n = ::read(fd, &c, 1);
        // End of file means the child closed stdout, or exited, without a full line.
        if (n <= 0) {
            return {};
        }
        if (c == '\n') {
            return line;
        }
        line += c;
    }
    return {};
}

void replaceAll(std::string& text, std::string_view from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement that contains `from` is not
    // expanded again. For "a@PORT@b" with "8080", at is 1, then the search restarts at 5.
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

fs::path makeScratchFolder(const char* stem) {
    std::string pattern = (fs::temp_directory_path() / stem).string() + "XXXXXX";
    // mkdtemp fills in the XXXXXX in place, so `pattern` then names the created folder. An empty
    // path means failure, with errno set.
    return ::mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
}

// Waits until nginx accepts connections on `port`; false when it has ended instead.
bool waitUntilListening(pid_t pid, int port) {
    const auto deadline = Clock::now() + kStartTimeout;
    while (Clock::now() < deadline) {
        if (acceptsConnections(port)) {
            return true;
        }
        if (hasExited(pid)) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Starts http_test_server.py, with TLS or without.
std::unique_ptr<HttpTestServer> startPythonServer(const fs::path& root, bool tls,
                                                  std::string& error) {
    int pipeFds[2];
    // O_CLOEXEC keeps these ends out of other children; the spawned child gets the write end only
    // through dup2.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        return nullptr;
    }
    platform::FileDescriptor readEnd(pipeFds[0]);
    platform::FileDescriptor writeEnd(pipeFds[1]);
    // In memory, not a file: tests look at what the temporary folder holds.
    platform::FileDescriptor log(::memfd_create("requests.log", MFD_CLOEXEC));
    if (log.get() < 0) {
        error = std::string("memfd_create: ") + std::strerror(errno);
        return nullptr;
    }
    // The script opens the inherited memfd through /dev/fd, so requests() can later read what it
    // logged.
    std::vector<std::string> args{"/usr/bin/python3", HTTP_TEST_SERVER_SCRIPT, "--log",
                                  "/dev/fd/" + std::to_string(log.get())};
    if (tls) {
        args.insert(args.end(), {"--tls", SELF_SIGNED_TLS_PEM});
    }
    args.push_back(root.string());
    const pid_t pid = spawn(args, writeEnd.get(), log.get());
    if (pid < 0) {
        error = std::string("fork: ") + std::strerror(errno);
        return nullptr;
    }
    // Closing the parent's copy lets readFirstLine see end of file when the child exits without
    // writing, rather than waiting out the 10 s.
    writeEnd.close();
    // atoi gives 0 for an empty or non-numeric line, which the check below rejects.
    const int port = std::atoi(readFirstLine(readEnd.get()).c_str());
    if (port <= 0) {
        // A temporary owner only stops the child. Its empty scratch path leaves nothing to remove.
        HttpTestServer(pid, 0, fs::path()).stop();
        error = "http_test_server.py did not report its port within 10 s";
        return nullptr;
    }
    auto server = std::make_unique<HttpTestServer>(pid, port, fs::path(), tls ? "https" : "http");
    server->setRequestLog(std::move(log));
    return server;
}

} // namespace

HttpTestServer::HttpTestServer(pid_t pid, int port, fs::path scratch, std::string scheme)
    : m_pid(pid)
    , m_port(port)
    , m_scratch(std::move(scratch))
    , m_scheme(std::move(scheme)) {}

HttpTestServer::~HttpTestServer() {
    stop();
}

std::string HttpTestServer::url(std::string_view path) const {
    return m_scheme + "://127.0.0.1:" + std::to_string(m_port) + std::string(path);
}

std::vector<std::string> HttpTestServer::requests() const {
    std::vector<std::string> lines;
    std::string bytes;
    char buffer[4096];
    // pread reads from an explicit offset, starting at 0 and advancing by what was read, until it
    // returns 0 or fails. Without a log, the result is empty.
    for (ssize_t n = 0;
         m_requestLog.get() >= 0 && (n = ::pread(m_requestLog.get(), buffer, sizeof buffer,
                                                 static_cast<off_t>(bytes.size()))) > 0;) {
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    std::istringstream log(bytes);
    for (std::string line; std::getline(log, line);) {
        lines.push_back(line);
    }
    return lines;
}

void HttpTestServer::stop() {
    // After the first stop m_pid is -1, so the destructor's call does nothing more.
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        const auto deadline = Clock::now() + kStopTimeout;
        // Polls every 10 ms for up to 5 s; hasExited reaps the child when it has ended.
        bool ended = hasExited(m_pid);
        while (!ended && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ended = hasExited(m_pid);
        }
        // SIGKILL cannot be caught, so the blocking waitpid returns and reaps the child.
        if (!ended) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        m_pid = -1;
    }
    // Only nginx servers have a scratch folder.
    if (!m_scratch.empty()) {
        std::error_code ignored;
        fs::remove_all(m_scratch, ignored);
        m_scratch.clear();
    }
}

std::unique_ptr<HttpTestServer> startFaultServer(const fs::path& root, std::string& error) {
    return startPythonServer(root, false, error);
}

std::unique_ptr<HttpTestServer> startTlsFaultServer(const fs::path& root, std::string& error) {
    return startPythonServer(root, true, error);
}

std::unique_ptr<HttpTestServer> startNginx(const fs::path& root, std::string& error) {
    const std::string conf = platform::testing::readFile(NGINX_TEST_CONF);
    // An empty config counts as unreadable.
    if (conf.empty()) {
        error = "cannot read " NGINX_TEST_CONF;
        return nullptr;
    }
    for (int attempt = 0; attempt < kNginxAttempts; ++attempt) {
        // Each attempt gets a fresh folder. When waiting fails, `server` goes out of scope at the
        // end of the iteration; its stop ends nginx and removes this folder.
        fs::path prefix = makeScratchFolder("update_test_nginx_");
        if (prefix.empty()) {
            error = std::string("mkdtemp: ") + std::strerror(errno);
            return nullptr;
        }
        // The port may be taken between our probe and nginx's bind: then try again.
        const int port = unusedLoopbackPort();
        std::string text = conf;
        replaceAll(text, "@PREFIX@", prefix.string());
        replaceAll(text, "@ROOT@", fs::absolute(root).string());
        // These placeholders in the config are filled in per attempt.
        replaceAll(text, "@PORT@", std::to_string(port));
        platform::testing::writeFile(prefix / "nginx.conf", text);
        const pid_t pid = spawn({"/usr/sbin/nginx", "-q", "-p", prefix.string(), "-c",
                                 (prefix / "nginx.conf").string()},
                                -1);
        if (pid < 0) {
            error = std::string("fork: ") + std::strerror(errno);
            std::error_code ignored;
            fs::remove_all(prefix, ignored);
            return nullptr;
        }
        auto server = std::make_unique<HttpTestServer>(pid, port, prefix);
        if (waitUntilListening(pid, port)) {
            return server;
        }
        // Only the last attempt's error log is kept for the caller.
        error = "nginx did not start: " + platform::testing::readFile(prefix / "error.log");
    }
    return nullptr;
}

int unusedLoopbackPort() {
    platform::FileDescriptor socketFd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // Binding to port 0 lets the kernel choose a free port, which getsockname then reads. The
    // socket is released afterwards, so the port is only likely still free. Returns -1 on failure.
    sockaddr_in address = loopbackAddress(0);
    socklen_t length = sizeof address;
    if (socketFd.get() < 0 ||
        ::bind(socketFd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(socketFd.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return -1;
    }
    return ntohs(address.sin_port);
}

} // namespace update::test_servers
