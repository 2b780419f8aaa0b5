#pragma once

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/debug_trace.h"
#include "platform/testing/test_files.h"
#include "update/engine/base/process_state.h"
#include "update/engine/base/task_record.h"
#include "update/engine/download/download_retries.h"
#include "update/engine/download/download_timeouts.h"
#include "update/engine/lists/sha256.h"
#include "update/engine/testing/http_test_servers.h"
#include "update/engine/testing/recording_presenter.h"

namespace update::download_testing {

namespace fs = std::filesystem;

// The bytes i % 251, i = 0, 1, ...: what http_test_server.py's routes send.
inline std::string pattern(std::size_t count) {
    std::string bytes(count, '\0');
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<char>(i % 251);
    }
    return bytes;
}

using platform::testing::readFile;
using platform::testing::writeFile;

// The names in `folder`, sorted: shows what a download left behind, hidden
// files included.
inline std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// "N bytes, sha256 HEX": compares bytes exactly, and a failure shows a line
// instead of a body of a few hundred kilobytes.
inline std::string describeBytes(const std::string& bytes) {
    Sha256Hasher hasher;
    hasher.add(bytes.data(), bytes.size());
    return std::to_string(bytes.size()) + " bytes, sha256 " + toHex(hasher.finish());
}

// Every regular file under `folder` (describeBytes), by its path inside it: a
// snapshot that shows whether a download wrote anything there.
inline std::map<std::string, std::string> filesUnder(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() && !entry.is_symlink()) {
            files[fs::relative(entry.path(), folder).string()] =
                describeBytes(readFile(entry.path()));
        }
    }
    return files;
}

// The file ".NAME.part-XXXXXX" a download into `folder`/`name` is writing;
// empty when there is none.
inline fs::path partFileOf(const fs::path& folder, const std::string& name) {
    for (const std::string& entry : namesIn(folder)) {
        if (entry.starts_with("." + name + ".part-")) {
            return folder / entry;
        }
    }
    return {};
}

// Collects the debug trace lines while it lives.
class TraceRecorder {
public:
    TraceRecorder() {
        std::lock_guard lock(s_mutex);
        s_lines.clear();
        m_previous = platform::setDebugTraceSink(&record);
    }
    ~TraceRecorder() { platform::setDebugTraceSink(m_previous); }
    TraceRecorder(const TraceRecorder&) = delete;
    TraceRecorder& operator=(const TraceRecorder&) = delete;

    std::vector<std::string> lines() const {
        std::lock_guard lock(s_mutex);
        return s_lines;
    }

private:
    static void record(std::string_view line) {
        std::lock_guard lock(s_mutex);
        s_lines.emplace_back(line);
    }

    platform::DebugTraceSink m_previous;
    inline static std::mutex s_mutex;
    inline static std::vector<std::string> s_lines;
};

// Sets or removes an environment variable, and puts the old value back.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value)
        : m_name(name) {
        if (const char* old = std::getenv(name)) {
            m_old = old;
        }
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedEnvironment() { m_old ? ::setenv(m_name, m_old->c_str(), 1) : ::unsetenv(m_name); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// Waits before retries that keep a test of a failing server fast.
inline DownloadRetryDelays quickRetryDelays() {
    using std::chrono::milliseconds;
    return {{milliseconds(20), milliseconds(20), milliseconds(20)}};
}

// A served folder, a folder standing in for Update's directory, the servers
// (started on first use), recorded messages, short time-outs and quick retries. Proxy settings
// of the environment are removed, so loopback requests go straight out.
class DownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(servedFolder());
        fs::create_directories(appFolder());
        writeFile(outsideFolder() / "notes.txt", "a file of the player's, beside Update's folder");
        setAppPath(appFolder());
        m_record.pStopAll = &m_stopAll;
        setDownloadTimeouts({std::chrono::milliseconds(5000), std::chrono::seconds(3)});
        setDownloadRetryDelays(quickRetryDelays());
    }

    void TearDown() override {
        setDownloadTimeouts({});
        setDownloadRetryDelays({});
        m_fault.reset();
        m_nginx.reset();
    }

    fs::path servedFolder() const { return m_scratch.path() / "served"; }
    fs::path appFolder() const { return m_scratch.path() / "app"; }
    // A folder beside Update's directory that no download may write into.
    fs::path outsideFolder() const { return m_scratch.path() / "outside"; }

    // URLs of the fault-injection server and of nginx; a refused URL when the
    // server cannot be started (the test then fails).
    std::string faultUrl(std::string_view path) { return url(m_fault, false, path); }
    std::string nginxUrl(std::string_view path) { return url(m_nginx, true, path); }

    std::vector<testing::ShownMessage> shown() const { return m_presenter.shown(); }

    // The requests the fault-injection server has received (see HttpTestServer).
    std::vector<std::string> faultRequests() const {
        return m_fault ? m_fault->requests() : std::vector<std::string>();
    }

    // The stop of every task, as a queue holds it for its records.
    std::atomic<bool> m_stopAll{false};
    sUpdateStruct m_record;
    std::string m_localPath;

private:
    std::string url(std::unique_ptr<test_servers::HttpTestServer>& server, bool nginx,
                    std::string_view path) {
        if (!server) {
            std::string error;
            server = nginx ? test_servers::startNginx(servedFolder(), error)
                           : test_servers::startFaultServer(servedFolder(), error);
            if (!server) {
                ADD_FAILURE() << error;
                return "http://127.0.0.1:" + std::to_string(test_servers::unusedLoopbackPort()) +
                       std::string(path);
            }
        }
        return server->url(path);
    }

    test_servers::ScratchDirectory m_scratch;
    testing::RecordingPresenter m_presenter;
    ScopedEnvironment m_noHttpProxy{"http_proxy", nullptr};
    ScopedEnvironment m_noAllProxy{"all_proxy", nullptr};
    ScopedEnvironment m_noAllProxyUpper{"ALL_PROXY", nullptr};
    std::unique_ptr<test_servers::HttpTestServer> m_fault;
    std::unique_ptr<test_servers::HttpTestServer> m_nginx;
};

} // namespace update::download_testing
