// config-tool as a program: what it prints, what it leaves in the file, its exit codes.
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/testing/test_files.h"
#include "tool_process.h"

namespace {

using ::testing::HasSubstr;
using update_tool_test::runTool;

struct ConfigToolStep {
    std::vector<std::string> args;
    int exitCode;
    std::string printed; // expected in standard output (or error, for failures)
};

TEST(ConfigTool, EditsAndReadsAStoreStepByStep) {
    platform::testing::ScratchDirectory folder;
    const ConfigToolStep steps[] = {
        {{"lumgame.lcf", "get", "GameSet", "UpdateSetPort"}, 1, "GameSet"},
        {{"lumgame.lcf", "set", "GameSet", "UpdateSetPort", "7001"}, 0, ""},
        {{"lumgame.lcf", "set", "界面", "名字", " 带空格 "}, 0, ""},
        {{"lumgame.lcf", "get", "gameset", "updatesetport"}, 0, "7001\n"},
        {{"lumgame.lcf", "list"},
         0,
         "[GameSet]\nUpdateSetPort=7001\n[界面]\n名字=\\x20带空格\\x20\n"},
        {{"lumgame.lcf", "erase", "界面"}, 0, ""},
        {{"lumgame.lcf", "list"}, 0, "[GameSet]\nUpdateSetPort=7001\n"},
        {{"lumgame.lcf", "frobnicate"}, 2, "usage: config-tool"},
        {{"missing-folder/x.lcf", "set", "a", "b", "c"}, 1, "config-tool:"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.args[1]);
        const auto run = runTool(CONFIG_TOOL, step.args, folder.path());
        EXPECT_EQ(run.exitCode, step.exitCode) << run.stderrText;
        EXPECT_THAT(step.exitCode == 0 ? run.stdoutText : run.stderrText, HasSubstr(step.printed));
    }
    EXPECT_THAT(platform::testing::readFile(folder.path() / "lumgame.lcf"),
                HasSubstr("UpdateSetPort=7001"));
}

// Regression: two `set` loops on one file kept only about 420 of their 600 keys (each
// run wrote its whole copy of the file, so the last one won), and every `set` dropped
// the file's comments and the lines before its first section.
TEST(ConfigTool, TwoSetLoopsOnOneFileKeepEveryKeyAndTheComments) {
    platform::testing::ScratchDirectory folder;
    const std::filesystem::path file = folder.path() / "lumgame.lcf";
    const std::string head = "written before any section\n; keep this comment\n[GameSet]\n";
    platform::testing::writeFile(file, head + "UpdateSetPort=6123\n");
    constexpr int kKeysEach = 300;
    const auto setLoop = [&](const std::string& section, int& failures) {
        // Each run in a folder of its own: the runner keeps its output files there.
        const std::filesystem::path runFolder = folder.path() / section;
        std::filesystem::create_directory(runFolder);
        for (int i = 0; i < kKeysEach; ++i) {
            const auto run = runTool(
                CONFIG_TOOL,
                {file.string(), "set", section, "Key" + std::to_string(i), std::to_string(i)},
                runFolder);
            failures += run.exitCode != 0;
        }
    };
    int failuresA = 0;
    int failuresB = 0;
    std::thread loopA(setLoop, "A", std::ref(failuresA));
    std::thread loopB(setLoop, "B", std::ref(failuresB));
    loopA.join();
    loopB.join();
    EXPECT_EQ(failuresA + failuresB, 0);

    const auto list = runTool(CONFIG_TOOL, {file.string(), "list"}, folder.path());
    ASSERT_EQ(list.exitCode, 0) << list.stderrText;
    int missing = 0;
    for (const std::string section : {"A", "B"}) {
        const std::size_t start = list.stdoutText.find("[" + section + "]\n");
        ASSERT_NE(start, std::string::npos) << section;
        const std::size_t end = list.stdoutText.find("\n[", start);
        const std::string keys =
            list.stdoutText.substr(start, end == std::string::npos ? end : end + 1 - start);
        for (int i = 0; i < kKeysEach; ++i) {
            const std::string line = "\nKey" + std::to_string(i) + "=" + std::to_string(i) + "\n";
            missing += keys.find(line) == std::string::npos;
        }
    }
    EXPECT_EQ(missing, 0);
    EXPECT_TRUE(platform::testing::readFile(file).starts_with(head));
}

} // namespace
