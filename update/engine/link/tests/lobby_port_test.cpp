/*
 * Checks how readLobbyPort picks the lobby client's port from the GameSet section's UpdateSetPort
 * key. It uses the key's value when it is a number from 1 to 65535, and 6123 otherwise. That
 * fallback covers a missing key, text, zero, a negative value, a value beyond 65535, a file that
 * cannot be opened and a folder. A value out of range also leaves a trace line.
 */
#include "update/engine/link/lobby_port.h"

#include <filesystem>
#include <optional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "config_store/config_store.h"
#include "update/engine/testing/download_fixture.h"
#include "update/engine/testing/http_test_servers.h"

namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using update::download_testing::TraceRecorder;

// Writes `value` (or, when empty, only some other key) through the store.
void writeConfig(const fs::path& file, const std::optional<std::string>& value) {
    const CfgHandle handle = cfgOpenFile(file.c_str(), "");
    ASSERT_GE(handle, 16u);
    // OtherKey is written in every case, so the case without UpdateSetPort still gets a store file
    // with a GameSet section rather than no file at all.
    cfgSetValue(handle, "GameSet", "OtherKey", "1");
    if (value) {
        cfgSetValue(handle, "GameSet", "UpdateSetPort", value->c_str());
    }
    ASSERT_TRUE(cfgClose(handle));
}

struct PortCase {
    const char* name;
    std::optional<std::string> value;
    int port;
};

TEST(LobbyPort, ReadsTheKeyOrFallsBackTo6123) {
    const PortCase cases[] = {
        {"configured", "7001", 7001},
        {"highest port", "65535", 65535},
        {"no key", std::nullopt, 6123},
        {"not a number", "abc", 6123},
        {"zero", "0", 6123},
        {"beyond the port range", "70000", 6123},
        {"negative", "-5", 6123},
    };
    update::test_servers::ScratchDirectory folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case writes its own file, named after the case, so no case can read a value left by
        // another.
        const fs::path file = folder.path() / (std::string(c.name) + ".lcf");
        writeConfig(file, c.value);
        EXPECT_EQ(update::readLobbyPort(file.string()), c.port);
    }
}

TEST(LobbyPort, AValueThatIsNoPortIsTraced) {
    update::test_servers::ScratchDirectory folder;
    writeConfig(folder.path() / "lumgame.lcf", "70000");
    TraceRecorder trace;
    update::readLobbyPort((folder.path() / "lumgame.lcf").string());
    EXPECT_THAT(trace.lines(), Contains("qel: UpdateSetPort 70000 is not a TCP port; using 6123"));
}

TEST(LobbyPort, AFileThatCannotBeOpenedGivesTheDefault) {
    update::test_servers::ScratchDirectory folder;
    EXPECT_EQ(update::readLobbyPort((folder.path() / "missing.lcf").string()), 6123);
    // Reading a missing file must not create it.
    EXPECT_FALSE(fs::exists(folder.path() / "missing.lcf"));
    // A folder cannot be opened as a store at all.
    EXPECT_EQ(update::readLobbyPort(folder.path().string()), 6123);
}

TEST(LobbyPort, TheBareNameIsReadInTheCurrentFolder) {
    update::test_servers::ScratchDirectory folder;
    writeConfig(folder.path() / update::kLobbyConfigFile, "7123");
    const fs::path previous = fs::current_path();
    // The current folder is changed only around the read and restored before the check, so later
    // tests keep the folder they started in.
    fs::current_path(folder.path());
    const int port = update::readLobbyPort(update::kLobbyConfigFile);
    fs::current_path(previous);
    EXPECT_EQ(port, 7123);
}

} // namespace
