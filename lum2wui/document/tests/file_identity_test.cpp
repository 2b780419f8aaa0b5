/*
 * Tests `FileIdentity`, which records one path and answers `sameFile` for others. Another
 * spelling, a symlink, or a path relative to the current folder counts as the same file. Another
 * letter case, another file, a folder or the empty path does not. A file not yet written matches
 * only its normalized path. A file replaced by rename counts as another file, so the identity
 * follows the file, not just its name.
 */
#include "lum2wui/document/file_identity.h"

#include <gtest/gtest.h>

#include "platform/testing/test_files.h"

namespace lum2wui {
namespace {

using platform::testing::ScratchDirectory;
using platform::testing::writeFile;

class FileIdentityTest : public ::testing::Test {
protected:
    // A path inside the scratch directory.
    std::string at(const std::string& relative) const {
        return (m_scratch.path() / relative).string();
    }

    ScratchDirectory m_scratch;
};

TEST_F(FileIdentityTest, SameFileUnderAnotherSpellingOrThroughALink) {
    writeFile(at("a/x.skin"), "x");
    writeFile(at("a/X.skin"), "other");
    std::filesystem::create_symlink(at("a/x.skin"), at("link.skin"));
    // The identity is taken after both files exist.
    const FileIdentity identity(at("a/x.skin"));

    struct Case {
        std::string path;
        bool same;
    };
    const Case cases[] = {
        {at("a/x.skin"), true},
        {at("a/../a/x.skin"), true},
        {at("./a//x.skin"), true},
        {at("link.skin"), true},
        {at("a/X.skin"), false}, // letter case makes another file
        {at("a/y.skin"), false},
        {at("a"), false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(identity.sameFile(c.path), c.same) << c.path;
    }
}

TEST_F(FileIdentityTest, RelativePathsCountFromTheCurrentFolder) {
    writeFile(at("x.skin"), "x");
    const std::filesystem::path previous = std::filesystem::current_path();
    // Makes the scratch directory current, so "x.skin" is relative to it.
    std::filesystem::current_path(m_scratch.path());
    const FileIdentity identity("x.skin");
    EXPECT_TRUE(identity.sameFile("./x.skin"));
    EXPECT_TRUE(identity.sameFile(at("x.skin")));
    // Restoring the old folder still matches the absolute path, so the relative path was resolved
    // when the identity was built.
    std::filesystem::current_path(previous);
    EXPECT_TRUE(identity.sameFile(at("x.skin")));
}

TEST_F(FileIdentityTest, FileNotYetWrittenMatchesOnlyItsNormalPath) {
    const FileIdentity identity(at("a/new.skin"));
    EXPECT_TRUE(identity.sameFile(at("a/new.skin")));
    EXPECT_TRUE(identity.sameFile(at("a/../a/./new.skin")));
    EXPECT_FALSE(identity.sameFile(at("a/NEW.skin")));
    // "new.skin/.." normalizes to folder a, not the file.
    EXPECT_FALSE(identity.sameFile(at("a/new.skin/..")));
}

TEST_F(FileIdentityTest, ReplacedFileIsAnotherFile) {
    writeFile(at("x.skin"), "x");
    const FileIdentity identity(at("x.skin"));
    writeFile(at("y.skin"), "y");
    // The rename puts a different file at the same path.
    std::filesystem::rename(at("y.skin"), at("x.skin"));
    EXPECT_FALSE(identity.sameFile(at("x.skin")));
}

} // namespace
} // namespace lum2wui
