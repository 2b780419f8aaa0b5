/*
 * Tests two path checks on names a peer sends. normalRelativePath folds a peer path into a
 * slash-separated relative form, or refuses it with nullopt when it climbs above its start.
 * resolveBeneath and resolveBeneathByWalk decide whether a relative path stays inside a folder
 * once every link on the way is followed. The ResolveBeneath fixture builds a real folder tree
 * with planted links before each test, and one shared case table is run through both resolvers, so
 * they must give the same answers.
 */
#include "platform/contained_path.h"

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/testing/test_files.h"

namespace {

namespace fs = std::filesystem;
using platform::Containment;

// One peer path and its expected normal form; nullopt means the path is refused.
struct NormalCase {
    const char* peerPath;
    std::optional<std::string> expected;
};

TEST(NormalRelativePath, FoldsSeparatorsDotsAndClimbs) {
    // Both slash kinds separate, and repeated separators, "." and a trailing slash vanish. A ".."
    // that climbs past the start refuses the whole path: in "a\\..\\..\\b" the first ".." undoes
    // "a" and the second leaves. A path naming the start itself gives "". Names made of dots that
    // are not exactly "." or "..", such as "...", stay plain names.
    const NormalCase cases[] = {
        {"a.txt", "a.txt"},
        {"\\data\\b.dat", "data/b.dat"},
        {"//data//b.dat", "data/b.dat"},
        {"./a/./b/", "a/b"},
        {"a/../b", "b"},
        {"a\\..\\..\\b", std::nullopt},
        {"..", std::nullopt},
        {"../x", std::nullopt},
        {"\\..\\x", std::nullopt},
        {"a/b/../../..", std::nullopt},
        {"", ""},
        {".", ""},
        {"\\", ""},
        {"a/..", ""},
        {"...", "..."},
        {"..a/b..", "..a/b.."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.peerPath);
        EXPECT_EQ(platform::normalRelativePath(c.peerPath), c.expected);
    }
}

// A game folder inside a scratch folder, with an "outside" folder beside it and
// links of every kind planted in the game folder.
class ResolveBeneath : public ::testing::Test {
protected:
    // Each link tests one route: "self" points at the game folder, "up" goes through "self" to its
    // parent, "round" comes back in through "data", and "absolute", "relative" and "dangling_out"
    // point outside. "chained" leaves only through the relative link it names.
    void SetUp() override {
        fs::create_directories(m_game / "data");
        fs::create_directories(m_outside);
        platform::testing::writeFile(m_game / "data" / "file.txt", "x");
        platform::testing::writeFile(m_outside / "secret", "s");
        fs::create_directory_symlink(".", m_game / "self");
        fs::create_directory_symlink("self/..", m_game / "up");          // the l1/.. chain
        fs::create_directory_symlink("data/..", m_game / "round");       // back to the folder
        fs::create_directory_symlink("data", m_game / "alias");          // a folder inside
        fs::create_directory_symlink(m_outside, m_game / "absolute");    // absolute, out
        fs::create_directory_symlink("../outside", m_game / "relative"); // relative, out
        fs::create_symlink("../outside/missing", m_game / "dangling_out");
        fs::create_symlink("data/new", m_game / "dangling_in");
        fs::create_symlink("relative/secret", m_game / "chained");
    }

    // Declared first because members are built in declaration order and m_game and m_outside are
    // computed from m_scratch.path().
    platform::testing::ScratchDirectory m_scratch;
    const fs::path m_game = m_scratch.path() / "game";
    const fs::path m_outside = m_scratch.path() / "outside";
};

struct BeneathCase {
    const char* relative;
    Containment expected;
};

// Inside covers paths that do not exist yet, links into the folder and dangling links that land
// inside. IsFolder is the game folder itself, even when reached through "self" or "round". Outside
// is any route that leaves, even briefly: "up/game/data" ends back at a path under the game
// folder, yet still counts as Outside.
constexpr BeneathCase kBeneathCases[] = {
    {"data/file.txt", Containment::Inside},
    {"data/new/deeper/file", Containment::Inside},
    {"new.txt", Containment::Inside},
    {"alias/file.txt", Containment::Inside},
    {"dangling_in", Containment::Inside},
    {"data/file.txt/below", Containment::Inside}, // fails later, as a file in the middle
    {"", Containment::IsFolder},
    {"self", Containment::IsFolder},
    {"round", Containment::IsFolder},
    {"self/data", Containment::Inside},
    {"up", Containment::Outside},
    {"up/game/data", Containment::Outside},
    {"absolute/secret", Containment::Outside},
    {"absolute", Containment::Outside},
    {"relative/new", Containment::Outside},
    {"dangling_out", Containment::Outside},
    {"chained", Containment::Outside},
    {"self/self/relative", Containment::Outside},
};

TEST_F(ResolveBeneath, KernelFollowsEveryLinkAndNeverLeaves) {
    for (const auto& c : kBeneathCases) {
        SCOPED_TRACE(c.relative);
        EXPECT_EQ(platform::resolveBeneath(m_game, c.relative), c.expected);
    }
}

TEST_F(ResolveBeneath, WalkGivesTheKernelsAnswers) {
    for (const auto& c : kBeneathCases) {
        SCOPED_TRACE(c.relative);
        EXPECT_EQ(platform::resolveBeneathByWalk(m_game, c.relative), c.expected);
    }
}

// A base folder that does not exist holds nothing, so every relative path below it is Outside.
TEST_F(ResolveBeneath, AMissingFolderHoldsNothing) {
    EXPECT_EQ(platform::resolveBeneath(m_scratch.path() / "none", "a"), Containment::Outside);
}

} // namespace
