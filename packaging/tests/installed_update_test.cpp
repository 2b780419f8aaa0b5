// Update as the package installs it: its shared copy under LIBDIR/lobby-suite, linked
// into a game's folder by update-link. Started through the link, it installs the
// lobby client's task into the game's folder and writes nothing under the prefix;
// the shared copy itself is never Update's directory.
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "config_store/config_store.h"
#include "platform/testing/scoped_environment.h"
#include "platform/testing/test_files.h"
#include "tool_process.h"
#include "update/engine/testing/http_test_servers.h"
#include "zip_writer.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::readFile;
using platform::testing::writeFile;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using update_tool_test::linesOf;
using update_tool_test::runTool;
using update_tool_test::ToolProcess;
using update_tool_test::ToolRun;

// Where the test fixture installed the suite (installed_prefix.sh).
fs::path installedPrefix() {
    // An unset or empty TMPDIR falls back to /tmp.
    const char* tmp = std::getenv("TMPDIR");
    return fs::path(tmp && *tmp ? tmp : "/tmp") / "lobby-suite-prefix";
}

// Every entry under `root` with its kind, size, change time and link target: what
// changes when anything is written, replaced, added or removed there.
std::map<std::string, std::string> snapshot(const fs::path& root) {
    std::map<std::string, std::string> entries;
    // The iterator does not descend into linked folders, and lstat describes a link itself, so no
    // link's target is snapshotted as part of the prefix.
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        struct stat status {};
        // An entry that vanished between listing and lstat is left out rather than failing the
        // snapshot.
        if (::lstat(entry.path().c_str(), &status) != 0) {
            continue;
        }
        // st_mode carries both the file type and the permission bits. The modification time has
        // nanoseconds, so a rewrite of equal size still shows.
        std::string description =
            std::to_string(status.st_mode) + " " + std::to_string(status.st_size) + " " +
            std::to_string(status.st_mtim.tv_sec) + "." + std::to_string(status.st_mtim.tv_nsec);
        if (entry.is_symlink()) {
            description += " -> " + fs::read_symlink(entry.path()).string();
        }
        // Keys are paths relative to root, so two snapshots of the same tree compare equal entry
        // by entry.
        entries[fs::relative(entry.path(), root).string()] = description;
    }
    return entries;
}

// Folders: "game" (the game's folder), "start" (where Update is started from),
// "lobby", "web" (served), "tool" (where the tools run), "runtime" (Qt's private
// runtime folder, without which it warns and makes one in $TMPDIR).
class InstalledUpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without an installed suite the test stops here, before any folder is made.
        ASSERT_TRUE(fs::is_directory(sharedCopy())) << "the suite is not installed in " << m_prefix;
        for (const char* name : {"game", "start", "lobby", "web", "tool", "runtime"}) {
            fs::create_directories(folder(name));
        }
        // Owner-only permissions, as Qt expects of its runtime folder.
        fs::permissions(folder("runtime"), fs::perms::owner_all);
        // The baseline is taken after the scratch folders exist; they lie outside the prefix, so
        // they do not enter it.
        m_before = snapshot(m_prefix);
    }

    void TearDown() override {
        // Runs after each test body, so any write under the prefix during the test is reported.
        EXPECT_EQ(snapshot(m_prefix), m_before) << "something changed under " << m_prefix;
    }

    fs::path folder(const char* name) const { return m_scratch.path() / name; }
    fs::path program(const char* name) const { return m_prefix / "bin" / name; }
    fs::path sharedCopy() const { return m_prefix / SHARED_COPY_DIR; }

    ToolRun updateLink(const fs::path& gameFolder) const {
        return runTool(program("update-link"), {gameFolder.string()}, folder("tool"));
    }

    const fs::path m_prefix = installedPrefix();
    update::test_servers::ScratchDirectory m_scratch;
    // Members initialise in declaration order, and this one needs m_scratch's path. It must stay
    // declared after m_scratch, or it would read an unbuilt member.
    const platform::testing::ScopedEnvironment m_runtimeVariable{
        "XDG_RUNTIME_DIR", (m_scratch.path() / "runtime").string()};
    std::map<std::string, std::string> m_before;
};

TEST_F(InstalledUpdateTest, UpdateLinkedIntoAGameFolderInstallsThereAndNothingUnderThePrefix) {
    const ToolRun linked = updateLink(folder("game"));
    ASSERT_EQ(linked.exitCode, 0) << linked.stderrText;
    // Both links must resolve to the very files of the shared copy, not to copies of them.
    for (const char* name : {"UpDate", "libUnzip.so"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(fs::is_symlink(folder("game") / name));
        EXPECT_TRUE(fs::equivalent(folder("game") / name, sharedCopy() / name));
    }
    // Linking again changes nothing.
    const auto links = snapshot(folder("game"));
    // The second run must leave every link with the same mode, target and times as the first.
    const ToolRun again = updateLink(folder("game"));
    EXPECT_EQ(again.exitCode, 0) << again.stderrText;
    EXPECT_EQ(snapshot(folder("game")), links);

    std::string error;
    // The fault server serves the web folder, and index.ini points to list.ini. That list names
    // game.bin, which is to land as data/game.bin, and game.zip, which is to be unpacked into the
    // game's folder, as the checks at the end confirm.
    const auto server = update::test_servers::startFaultServer(folder("web"), error);
    ASSERT_TRUE(server) << error;
    writeFile(folder("web") / "index.ini",
              "[config]\r\nother=" + server->url("/list.ini") + "\r\n");
    writeFile(folder("web") / "list.ini",
              "[list0]\r\naction=2\r\nsrcfile=" + server->url("/game.bin") +
                  "\r\ndestfile=data/game.bin\r\ncmd=\r\n[list1]\r\naction=3\r\nsrcfile=" +
                  server->url("/game.zip") +
                  "\r\ndestfile=game.zip\r\ncmd=DEC\r\n[list2]\r\naction=0\r\n");
    writeFile(folder("web") / "game.bin", std::string(5000, 'g'));
    writeFile(folder("web") / "game.zip",
              unzip_test::buildZip({{"maps/readme.txt", "unpacked in the game", false}}));
    // The port goes into the game's lumgame.lcf under GameSet/UpdateSetPort, the same port
    // lobby-sim is given, so Update reaches the simulated lobby.
    const int port = update::test_servers::unusedLoopbackPort();
    const CfgHandle config = cfgOpenFile((folder("game") / "lumgame.lcf").c_str(), "");
    ASSERT_GE(config, 16u);
    cfgSetValue(config, "GameSet", "UpdateSetPort", port);
    ASSERT_TRUE(cfgClose(config));

    // lobby-sim holds one task for room 1 named 一号 with the index URL. Exactly one report line,
    // naming that room and name, must come back.
    ToolProcess lobby(program("lobby-sim"),
                      {"--port", std::to_string(port), "--timeout", "60", "--task",
                       "1:一号:1.0:" + server->url("/index.ini")},
                      folder("lobby"));
    // Update runs through the game's link with "start" as its working folder, which is where its
    // trace log must appear.
    ToolProcess update(folder("game") / "UpDate", {}, folder("start"));
    ASSERT_TRUE(lobby.started() && update.started());
    const ToolRun updateRun = update.wait(60);
    EXPECT_EQ(updateRun.exitCode, 0) << updateRun.stderrText;
    const ToolRun lobbyRun = lobby.wait(10);
    EXPECT_THAT(linesOf(lobbyRun.stdoutText, "report "),
                ElementsAre("report room=1 flag=0 equal name=一号"))
        << lobbyRun.stdoutText << updateRun.stderrText;

    EXPECT_EQ(readFile(folder("game") / "data" / "game.bin"), std::string(5000, 'g'));
    EXPECT_EQ(readFile(folder("game") / "maps" / "readme.txt"), "unpacked in the game");
    // The archive is unpacked, not kept, in the game's folder.
    EXPECT_FALSE(fs::exists(folder("game") / "game.zip"));
    // The trace log stays where Update was started from.
    EXPECT_THAT(readFile(folder("start") / "output.txt"), HasSubstr(server->url("/index.ini")));
}

// One program run that must be refused: what to start, its arguments, and a text its stderr must
// hold.
struct RefusalCase {
    const char* name;
    fs::path program;
    std::vector<std::string> args;
    const char* says;
};

TEST_F(InstalledUpdateTest, TheSharedCopyIsNeverUpdatesDirectory) {
    const std::string shared = sharedCopy().string();
    // Four runs are refused: Update started from the shared copy itself, update-tool without --dir
    // for running and for serving, and update-tool aimed at the shared copy.
    const RefusalCase cases[] = {
        {"UpDateStartedFromTheSharedCopy", sharedCopy() / "UpDate", {}, "update-link GAME_FOLDER"},
        {"ToolWithoutFolder",
         program("update-tool"),
         {"run", "http://127.0.0.1:1/i.ini", "1.0"},
         "name the game's folder with --dir"},
        {"ToolServingWithoutFolder", program("update-tool"), {"serve"}, "with --dir"},
        {"ToolIntoTheSharedCopy",
         program("update-tool"),
         {"run", "--dir", shared, "http://127.0.0.1:1/i.ini", "1.0"},
         "update-link GAME_FOLDER"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun run = runTool(c.program, c.args, folder("start"));
        EXPECT_NE(run.exitCode, 0);
        EXPECT_THAT(run.stderrText, HasSubstr(c.says));
        // A refused run prints no report line.
        EXPECT_THAT(linesOf(run.stdoutText, "report"), IsEmpty());
    }
}

TEST_F(InstalledUpdateTest, UpdateLinkLinksNothingWhereAFolderOrItsOwnFilesAreMissing) {
    // A regular file under one of the link names makes the game's folder unlinkable without
    // replacing that file.
    writeFile(folder("game") / "libUnzip.so", "the game's own file");
    const struct {
        const char* name;
        fs::path gameFolder;
        const char* says;
    } cases[] = {
        {"NoSuchFolder", folder("none"), "is not a folder"},
        {"AFileOfTheSameName", folder("game"), "is not a link to"},
        {"TheSharedCopy", sharedCopy(), "holds the shared copy of Update itself"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun run = updateLink(c.gameFolder);
        // Each refusal exits with 1; the usage error below exits with 2.
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_THAT(run.stderrText, HasSubstr(c.says));
    }
    // All or nothing: UpDate was not linked beside the file that stays the game's.
    EXPECT_FALSE(fs::exists(folder("game") / "UpDate"));
    EXPECT_EQ(readFile(folder("game") / "libUnzip.so"), "the game's own file");
    // The missing folder is reported, not created.
    EXPECT_FALSE(fs::exists(folder("none")));
    // Without arguments the usage goes to stderr with exit 2; --help prints it to stdout with exit
    // 0.
    const ToolRun usage = runTool(program("update-link"), {}, folder("tool"));
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_THAT(usage.stderrText, HasSubstr("usage: update-link GAME_FOLDER"));
    const ToolRun help = runTool(program("update-link"), {"--help"}, folder("tool"));
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_THAT(help.stdoutText, HasSubstr("usage: update-link GAME_FOLDER"));
}

// The installed update-tool, run from the tool folder, unpacks the archive given by path into the
// game's folder named by --dir.
TEST_F(InstalledUpdateTest, TheInstalledToolUnpacksWithTheSharedUnpackingLibrary) {
    writeFile(folder("tool") / "game.zip",
              unzip_test::buildZip({{"maps/readme.txt", "unpacked by the tool", false}}));
    const ToolRun run = runTool(
        program("update-tool"),
        {"unpack", (folder("tool") / "game.zip").string(), "--dir", folder("game").string()},
        folder("tool"));
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_EQ(readFile(folder("game") / "maps" / "readme.txt"), "unpacked by the tool");
}

} // namespace
