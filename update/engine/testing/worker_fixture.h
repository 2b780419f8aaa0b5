#pragma once

// Update's directory, a web root with an index naming one update list, and a task
// for it: what the worker's tests start from.
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/testing/test_files.h"
#include "platform/text_codec.h"
#include "update/engine/base/process_state.h"
#include "update/engine/base/task_record.h"
#include "update/engine/testing/http_test_servers.h"
#include "update/engine/testing/recording_presenter.h"

namespace update::worker_testing {

namespace fs = std::filesystem;
using ::platform::testing::readFile;
using ::platform::testing::writeFile;
using update::testing::RecordingPresenter;

// One line per entry: "action|srcfile|destfile|cmd"; the terminator is added.
inline std::string updateList(const std::vector<std::string>& entries) {
    std::string text;
    int number = 0;
    for (const auto& entry : entries) {
        std::vector<std::string> fields;
        std::stringstream in(entry);
        for (std::string field; std::getline(in, field, '|');) {
            fields.push_back(field);
        }
        fields.resize(4);
        text += "[list" + std::to_string(number++) + "]\r\naction=" + fields[0] +
                "\r\nsrcfile=" + fields[1] + "\r\ndestfile=" + fields[2] + "\r\ncmd=" + fields[3] +
                "\r\n";
    }
    text += "[list" + std::to_string(number) + "]\r\naction=0\r\n";
    return platform::legacyFromUtf8(text);
}

// Every file, folder and link below `folder`, with its content or link target;
// the trace log, which grows with every task, is left out.
inline std::map<std::string, std::string> snapshot(const fs::path& folder) {
    std::map<std::string, std::string> entries;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::end(it); ++it) {
        const fs::path& path = it->path();
        const std::string name = fs::relative(path, folder).string();
        if (it->is_symlink()) {
            entries[name] = "-> " + fs::read_symlink(path).string();
        } else if (it->is_directory()) {
            entries[name] = "folder";
        } else if (name != "output.txt") {
            entries[name] = readFile(path);
        }
    }
    return entries;
}

// Update's directory, a web root with an index naming one list, and a task for it.
class UpdateWorkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_install = m_scratch.path() / "install";
        m_web = m_scratch.path() / "web";
        fs::create_directories(m_install);
        fs::create_directories(m_web);
        std::string error;
        m_server = update::test_servers::startFaultServer(m_web, error);
        ASSERT_NE(m_server, nullptr) << error;
        setAppPath(m_install);
        fs::current_path(m_install); // the trace log opens here on first use
        m_record = std::make_shared<sUpdateStruct>();
        m_record->pStopAll = &m_stopAll;
        m_record->nListIndex = -1;
        setWireText(m_record->g_url, m_server->url("/index.ini"));
        setWireText(m_record->g_ver, "1.0");
    }
    void TearDown() override { fs::current_path(m_scratch.path()); }

    void publishList(const std::vector<std::string>& entries) {
        writeFile(m_web / "index.ini", "[config]\r\n1.0=" + m_server->url("/list.ini") + "\r\n");
        writeFile(m_web / "list.ini", updateList(entries));
    }

    std::string url(const std::string& path) const { return m_server->url(path); }

    std::vector<std::string> traceLines() const {
        std::vector<std::string> lines;
        std::stringstream in(platform::utf8FromLegacy(readFile(m_install / "output.txt")));
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            lines.push_back(line);
        }
        return lines;
    }

    ::platform::testing::ScratchDirectory m_scratch;
    fs::path m_install;
    fs::path m_web;
    std::unique_ptr<update::test_servers::HttpTestServer> m_server;
    // The stop of every task, as a queue holds it for its records.
    std::atomic<bool> m_stopAll{false};
    std::shared_ptr<sUpdateStruct> m_record;
    RecordingPresenter m_presenter;
};

} // namespace update::worker_testing
