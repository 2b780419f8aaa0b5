// Archives built to break out of the folder they are unpacked into, to plant
// special files, or to pass off damage as success, unpacked through the library's
// exports as Update calls them.
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <archive.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "archive_builder.h"
#include "platform/testing/test_files.h"
#include "platform/text_codec.h"
#include "unzip_library.h"
#include "update/unzip/unzip_exports.h"
#include "zip_writer.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::readFile;
using platform::testing::writeFile;
using unzip_test::ArchiveMember;
using Kind = unzip_test::ArchiveMember::Kind;
using unzip_test::ZipMember;

// Plain uncompressed ustar, the format most of the link and special-file cases use.
std::string tar(const std::vector<ArchiveMember>& members) {
    return unzip_test::buildArchive(members, ARCHIVE_FORMAT_TAR_USTAR, ARCHIVE_FILTER_NONE);
}

// The text each kept file holds before unpacking, so a failure that leaves it alone is detectable.
std::string oldBytesOf(const std::string& name) {
    return "old bytes of " + name;
}

// lstat reports a link's own mode rather than its target's; 0 means the path is missing.
mode_t modeOf(const fs::path& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// Everything about every entry below `folder` but `skipped`: kind, permissions,
// size, modification time, and a file's bytes or a link's text.
std::map<std::string, std::string> describeTree(const fs::path& folder, const fs::path& skipped) {
    // Keyed by path relative to folder, so two snapshots compare entry by entry, and the
    // nanosecond time catches even a rewrite with the same bytes.
    std::map<std::string, std::string> tree;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::end(it); ++it) {
        // Prunes the skipped folder without descending into it, so only the unpack target itself
        // is left out of the snapshot.
        if (it->path() == skipped) {
            it.disable_recursion_pending();
            continue;
        }
        struct stat status {};
        ::lstat(it->path().c_str(), &status);
        // The mode includes the file type bits, so replacing a file with a link or a FIFO changes
        // the description.
        std::string description = std::to_string(status.st_mode) + " " +
                                  std::to_string(status.st_size) + " " +
                                  std::to_string(status.st_mtim.tv_sec) + "." +
                                  std::to_string(status.st_mtim.tv_nsec) + " ";
        // Links are described by their text and never followed; only regular files are read, so a
        // FIFO or device is never opened.
        if (S_ISLNK(status.st_mode)) {
            description += fs::read_symlink(it->path()).string();
        } else if (S_ISREG(status.st_mode)) {
            description += readFile(it->path());
        }
        tree[fs::relative(it->path(), folder).string()] = description;
    }
    return tree;
}

// Names of the member files being written, which must never outlive a call.
std::vector<std::string> temporaryFiles(const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // rfind at position 0 is a prefix test.
        if (entry.path().filename().string().rfind(".unzip-", 0) == 0) {
            found.push_back(entry.path().string());
        }
    }
    return found;
}

struct HostileCase {
    std::string name;
    std::string archive;                // its bytes, unless it is a folder
    // One of kUnzipDone or kUnzipFailed.
    int result;                         // OnUpdateFile's
    std::vector<std::string> keptFiles; // there before, with their old bytes after a failure
    // Extra checks run on the target after the common ones; the default checks nothing.
    std::function<void(const fs::path& target)> check = [](const fs::path&) {};
    // When set, the archive path is made a folder (with an inner subfolder) instead of a file.
    bool archiveIsFolder = false;
};

class HostileArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed umask makes the modes the cases expect, such as 0755 and 0644, hold on any
        // machine.
        m_previousUmask = ::umask(022);
        // Files outside the target that no case may read through, change or remove.
        writeFile(m_outside / "secret.txt", "secret");
        writeFile(m_outside / "sub" / "deep.txt", "deep");
        m_previousFolder = fs::current_path();
    }
    void TearDown() override {
        fs::current_path(m_previousFolder);
        ::umask(m_previousUmask);
    }

    std::vector<HostileCase> cases() const;

    // Unpacks the case's archive into a fresh target folder beside "outside".
    void unpack(const HostileCase& c, const unzip_test::UnzipLibrary& library) {
        // Every case starts from an empty target, so files from an earlier case can't hide a
        // failure.
        fs::remove_all(m_target);
        fs::create_directories(m_target);
        const fs::path archive = m_root / "archive";
        // Earlier cases may have left a file or a folder at this path.
        fs::remove_all(archive);
        if (c.archiveIsFolder) {
            fs::create_directories(archive / "inner");
        } else {
            writeFile(archive, c.archive);
        }
        // The kept files are written before the snapshot, and only the target holds them.
        for (const auto& kept : c.keptFiles) {
            writeFile(m_target / kept, oldBytesOf(kept));
        }
        // The snapshot covers everything under the scratch root except the target: the outside
        // files and the archive itself.
        const auto outsideBefore = describeTree(m_root, m_target);

        // The exported call unpacks into the current folder.
        fs::current_path(m_target);
        EXPECT_EQ(library.onUpdateFile(archive.c_str()), c.result);
        // Restored before the checks so the next case's removal of the target doesn't run inside
        // it.
        fs::current_path(m_previousFolder);

        EXPECT_EQ(describeTree(m_root, m_target), outsideBefore);
        // No temporary file may survive the call, whether it succeeded or failed.
        EXPECT_EQ(temporaryFiles(m_target), std::vector<std::string>{});
        // After a failure, every kept file must still be a regular file holding its old bytes.
        if (c.result != kUnzipDone) {
            for (const auto& kept : c.keptFiles) {
                // Never read what took its place: a FIFO would block, a device be read.
                if (!fs::is_regular_file(fs::symlink_status(m_target / kept))) {
                    ADD_FAILURE() << kept << " is no longer a regular file";
                    continue;
                }
                EXPECT_EQ(readFile(m_target / kept), oldBytesOf(kept)) << kept;
            }
        }
        c.check(m_target);
    }

    platform::testing::ScratchDirectory m_scratch;
    const fs::path m_root = m_scratch.path();
    const fs::path m_target = m_root / "target";
    const fs::path m_outside = m_root / "outside";
    fs::path m_previousFolder;
    mode_t m_previousUmask = 022;
};

std::vector<HostileCase> HostileArchiveTest::cases() const {
    const std::string fresh = "fresh data of keep.txt";
    std::string badCrc =
        unzip_test::buildZip({{"keep.txt", fresh, false}, {"good.txt", "good", false}});
    // The stored text is found verbatim in the zip, so swapping five of its bytes for others of
    // the same length keeps the sizes and breaks only the CRC.
    badCrc.replace(badCrc.find(fresh), 5, "FRESH");
    const std::string wholeZip =
        unzip_test::buildZip({{"keep.txt", std::string(4000, 'n'), false}});
    // A cut through the gzip stream must leave both keep.txt and after.txt untouched.
    const std::string wholeTarGz =
        unzip_test::buildArchive({{"keep.txt", std::string(200000, 'n')}, {"after.txt", "after"}},
                                 ARCHIVE_FORMAT_TAR_PAX_RESTRICTED, ARCHIVE_FILTER_GZIP);

    // Each entry lists, in order: its name, its archive bytes, the expected result, the files that
    // exist before unpacking, and an optional extra check.
    return {
        {"link chain: l1 -> ., l2 -> l1/.., then l2/x",
         tar({{"l1", ".", Kind::Symlink},
              {"l2", "l1/..", Kind::Symlink},
              {"l2/x", "escaped"},
              {"l1/y", "through the first link"}}),
         kUnzipFailed,
         {"l2"},
         [](const fs::path& target) {
             EXPECT_TRUE(fs::is_symlink(target / "l1")); // to the folder itself: harmless
             // Through l1 pointing at the folder itself, l2's text climbs to the target's parent,
             // so l2 must be refused.
             EXPECT_FALSE(fs::is_symlink(target / "l2"));
             EXPECT_FALSE(fs::exists(target / "y")); // never written through a link
         }},
        {"link chain in reverse: l2 -> l1/.. only escapes once l1 -> . exists",
         tar({{"l2", "l1/..", Kind::Symlink}, {"l1", ".", Kind::Symlink}, {"x.txt", "inside"}}),
         kUnzipFailed,
         {},
         [](const fs::path& target) {
             // l2 is refused even though, when it is unpacked, l1 does not yet exist to make its
             // text escape.
             EXPECT_FALSE(fs::is_symlink(target / "l2"));
             // A later harmless member is still unpacked after the refused links.
             EXPECT_EQ(readFile(target / "x.txt"), "inside");
         }},
        {"absolute link, then a member through it",
         tar({{"abs", m_outside.string(), Kind::Symlink}, {"abs/y", "escaped"}}),
         kUnzipFailed,
         {"abs"},
         [](const fs::path& target) { EXPECT_FALSE(fs::is_symlink(target / "abs")); }},
        {"hard link to a link that escapes only at its new place",
         tar({{"sub", "", Kind::Folder, 0755},
              {"sub/up", "..", Kind::Symlink},
              {"top", "sub/up", Kind::HardLink},
              {"top/z", "escaped"}}),
         kUnzipFailed,
         {"top"},
         [](const fs::path& target) {
             // sub/up climbs only to the target itself, so it is kept.
             EXPECT_TRUE(fs::is_symlink(target / "sub" / "up"));
             // Copying the link's text ".." to the top level would point outside the target, so
             // top is refused.
             EXPECT_FALSE(fs::is_symlink(target / "top"));
         }},
        {"hard link to a file outside",
         tar({{"h", "../outside/secret.txt", Kind::HardLink}}),
         kUnzipFailed,
         {},
         [](const fs::path& target) { EXPECT_FALSE(fs::exists(target / "h")); }},
        {"device node (a copy of /dev/mem)",
         tar({{"mem", "", Kind::CharDevice, 0666}, {"after.txt", "after"}}),
         kUnzipFailed,
         {"mem"},
         [](const fs::path& target) {
             // The device member is refused, so the kept regular file stays in its place.
             EXPECT_TRUE(fs::is_regular_file(target / "mem"));
             EXPECT_EQ(readFile(target / "after.txt"), "after"); // the others are unpacked
         }},
        {"FIFO",
         tar({{"pipe", "", Kind::Fifo, 0666}}),
         kUnzipFailed,
         {"pipe"},
         [](const fs::path& target) { EXPECT_TRUE(fs::is_regular_file(target / "pipe")); }},
        {"set-uid, set-gid and sticky bits are dropped",
         tar({{"setuid", "#!/bin/sh\n", Kind::File, 04755},
              {"setgid", "#!/bin/sh\n", Kind::File, 02755},
              {"sticky", "", Kind::Folder, 01777}}),
         kUnzipDone,
         {},
         [](const fs::path& target) {
             // 04755 and 02755 both lose their top bits and become 0755, and 01777 loses its
             // sticky bit before the umask applies.
             EXPECT_EQ(modeOf(target / "setuid"), 0755u);
             EXPECT_EQ(modeOf(target / "setgid"), 0755u);
             EXPECT_EQ(modeOf(target / "sticky"), 0755u);
         }},
        {"world-writable file and folder get the umask",
         tar({{"open", "", Kind::Folder, 0777}, {"open/file.txt", "x", Kind::File, 0666}}),
         kUnzipDone,
         {},
         [](const fs::path& target) {
             // With umask 022, 0777 becomes 0755 and 0666 becomes 0644.
             EXPECT_EQ(modeOf(target / "open"), 0755u);
             EXPECT_EQ(modeOf(target / "open" / "file.txt"), 0644u);
         }},
        {"bad CRC",
         badCrc,
         kUnzipFailed,
         {"keep.txt"},
         [](const fs::path& target) { EXPECT_EQ(readFile(target / "good.txt"), "good"); }},
        {"truncated zip", wholeZip.substr(0, wholeZip.size() / 2), kUnzipFailed, {"keep.txt"}},
        {"truncated tar.gz",
         wholeTarGz.substr(0, wholeTarGz.size() / 2),
         kUnzipFailed,
         {"keep.txt", "after.txt"}},
        {"not an archive", std::string(100, 'x') + "\n", kUnzipFailed, {"keep.txt"}},
        {"an empty file", "", kUnzipFailed, {"keep.txt"}},
        {"a folder", "", kUnzipFailed, {"inner"}, [](const fs::path&) {}, true},
        {"a zip inside gzip is no archive",
         unzip_test::buildArchive({{"keep.txt", "zipped"}}, ARCHIVE_FORMAT_ZIP,
                                  ARCHIVE_FILTER_GZIP),
         kUnzipFailed,
         {"keep.txt"}},
        {"names neither UTF-8 nor GBK keep their bytes and never collide",
         unzip_test::buildZip({{"n\xff\xfe.txt", "first", false},
                               {"n\xff\xfd.txt", "second", false},
                               {platform::legacyFromUtf8("数据.txt"), "gbk", false}}),
         kUnzipDone,
         {},
         [](const fs::path& target) {
             // Two names that differ only in bytes that are neither UTF-8 nor GBK stay two files.
             EXPECT_EQ(readFile(target / "n\xff\xfe.txt"), "first");
             EXPECT_EQ(readFile(target / "n\xff\xfd.txt"), "second");
             // The GBK-encoded name is decoded to its UTF-8 form on disk.
             EXPECT_EQ(readFile(target / fs::u8path("数据.txt")), "gbk");
         }},
    };
}

TEST_F(HostileArchiveTest, NothingOutsideIsTouchedAndFailuresKeepTheOldFiles) {
    // Loads the library once and runs every case against it.
    const unzip_test::UnzipLibrary library;
    ASSERT_TRUE(library.loaded()) << library.error();
    for (const auto& c : cases()) {
        // Names the failing case in any message from the shared checks.
        SCOPED_TRACE(c.name);
        unpack(c, library);
    }
}

} // namespace
