/*
 * Tests unzip::unpackArchive and the library's exports on archives built by the tests themselves.
 * Each test gets a fresh scratch folder: SetUp creates install and outside in it and makes install
 * the current folder, where members are unpacked. writeArchive puts archives in the scratch root,
 * so they stay out of the unpacked tree. The cases cover name decoding, replacing old files,
 * refusing members that would escape, several archive formats, kept times and permissions, hard
 * and symbolic links, and broken input. Progress is checked both through a callback and through
 * the exported poll from a second thread.
 */
#include "update/unzip/archive_unpacker.h"

#include <atomic>
#include <filesystem>
#include <thread>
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
using unzip_test::ZipMember;
using Kind = unzip_test::ArchiveMember::Kind;

class UnpackTest : public ::testing::Test {
protected:
    // The unpacker writes into the current folder, so the tests read what it produced through
    // plain relative paths.
    void SetUp() override {
        fs::create_directories(m_root / "install");
        fs::create_directories(m_root / "outside");
        m_previous = fs::current_path();
        fs::current_path(m_root / "install");
    }
    // Restores the previous working folder so later tests don't run inside this test's scratch
    // folder.
    void TearDown() override { fs::current_path(m_previous); }

    // Writes `name` relative to the scratch root rather than to the current folder.
    fs::path writeArchive(const std::string& name, const std::string& bytes) const {
        const fs::path path = m_root / name;
        writeFile(path, bytes);
        return path;
    }

    // Every path below `folder`, relative to it.
    static std::vector<std::string> listTree(const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            names.push_back(fs::relative(entry.path(), folder).string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // m_root is initialised from m_scratch, so m_scratch must stay declared before it.
    platform::testing::ScratchDirectory m_scratch;
    const fs::path m_root = m_scratch.path();
    fs::path m_previous;
};

const auto kIgnoreProgress = [](float) {};
// Unpacking is never cancelled in these tests.
const std::atomic<bool> kNeverCancelled{false};

// Unpacks into the current folder with an optional progress callback.
unzip::UnpackResult unpack(const fs::path& archive,
                           const std::function<void(float)>& onProgress = kIgnoreProgress) {
    return unzip::unpackArchive(archive.string(), onProgress, kNeverCancelled);
}

// Covers three kinds of name: a legacy-encoded name without the UTF-8 flag, a UTF-8 name with the
// flag, and a UTF-8 name without it. Each must land on disk under its UTF-8 name.
TEST_F(UnpackTest, ZipKeepsFoldersAndDecodesLegacyAndUtf8NamesWithOrWithoutTheFlag) {
    const std::vector<ZipMember> members = {
        {"data/", "", false, ZipMember::Kind::Directory},
        {"data/maps/1.map", "map one", false},
        {platform::legacyFromUtf8("数据/说明.txt"), "gbk named", false},
        {"配置/设置.ini", "utf8 named", true},
        {"工具/无标志.txt", "utf8 without the flag", false},
        {"top.txt", "top", false},
    };
    const fs::path archive = writeArchive("game.zip", unzip_test::buildZip(members));

    ASSERT_EQ(unpack(archive), unzip::UnpackResult::Done);

    EXPECT_EQ(readFile("data/maps/1.map"), "map one");
    EXPECT_EQ(readFile(fs::u8path("数据/说明.txt")), "gbk named");
    EXPECT_EQ(readFile(fs::u8path("配置/设置.ini")), "utf8 named");
    EXPECT_EQ(readFile(fs::u8path("工具/无标志.txt")), "utf8 without the flag");
    EXPECT_EQ(readFile("top.txt"), "top");
}

TEST_F(UnpackTest, ExistingFilesAreReplaced) {
    // The old content is longer than the new one, so leftover tail bytes would show up if the file
    // were not fully replaced.
    writeFile("data/old.txt", "a much longer old content");
    const fs::path archive =
        writeArchive("update.zip", unzip_test::buildZip({{"data/old.txt", "new", false}}));
    ASSERT_EQ(unpack(archive), unzip::UnpackResult::Done);
    EXPECT_EQ(readFile("data/old.txt"), "new");
}

TEST_F(UnpackTest, HostileMembersWriteNothingOutsideTheFolder) {
    const std::string outside = (m_root / "outside").string();
    // Covers ways out of the folder: parent steps, backslash separators, an absolute path, and
    // writing through absolute or relative links created earlier in the same archive.
    const std::vector<ZipMember> members = {
        {"../outside/dotdot.txt", "x", false},
        {"ok/../../outside/hidden.txt", "x", false},
        {"..\\outside\\backslash.txt", "x", false},
        {outside + "/absolute.txt", "x", false},
        {"escape", outside, false, ZipMember::Kind::Symlink},
        {"escape/through-link.txt", "x", false},
        {"up", "../outside", false, ZipMember::Kind::Symlink},
        {"up/through-relative-link.txt", "x", false},
        {"inner-link", "good.txt", false, ZipMember::Kind::Symlink},
        {"good.txt", "kept", false},
    };
    const fs::path archive = writeArchive("evil.zip", unzip_test::buildZip(members));

    // Refused members make the whole unpack report Failed, but harmless members are still written.
    EXPECT_EQ(unpack(archive), unzip::UnpackResult::Failed);

    EXPECT_TRUE(fs::is_empty(m_root / "outside"));
    // Repeats the emptiness check with a listing, so a failure shows what escaped.
    EXPECT_EQ(listTree(m_root / "outside"), std::vector<std::string>{});
    EXPECT_EQ(readFile("good.txt"), "kept");
    // A link whose target stays inside the folder is kept.
    EXPECT_TRUE(fs::is_symlink("inner-link"));
    // The refused links' names may still appear as plain folders of later members.
    EXPECT_FALSE(fs::is_symlink("escape"));
    EXPECT_FALSE(fs::is_symlink("up"));
}

// One small tree in every format, made with libarchive's writer.
std::string buildTree(int format, int filter) {
    // The 0755 mode on the script lets each format's test check that the owner execute bit
    // survives.
    return unzip_test::buildArchive({{"bin/start.sh", "#!/bin/sh\n", Kind::File, 0755},
                                     {"a/b/c.txt", "deep"},
                                     {"名字.txt", "中文"}},
                                    format, filter);
}

TEST_F(UnpackTest, EveryArchiveFormatUnpacksTheSameTree) {
    struct FormatCase {
        const char* name;
        int format;
        int filter;
    };
    const FormatCase cases[] = {
        {"x.7z", ARCHIVE_FORMAT_7ZIP, ARCHIVE_FILTER_NONE},
        {"x.tar.gz", ARCHIVE_FORMAT_TAR_PAX_RESTRICTED, ARCHIVE_FILTER_GZIP},
        {"x.tar.xz", ARCHIVE_FORMAT_TAR_PAX_RESTRICTED, ARCHIVE_FILTER_XZ},
        {"x.tar.bz2", ARCHIVE_FORMAT_TAR_USTAR, ARCHIVE_FILTER_BZIP2},
        {"x.zip", ARCHIVE_FORMAT_ZIP, ARCHIVE_FILTER_NONE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path archive = writeArchive(c.name, buildTree(c.format, c.filter));
        ASSERT_EQ(unpack(archive), unzip::UnpackResult::Done);
        EXPECT_EQ(readFile("a/b/c.txt"), "deep");
        EXPECT_EQ(readFile(fs::u8path("名字.txt")), "中文");
        EXPECT_NE(fs::status("bin/start.sh").permissions() & fs::perms::owner_exec,
                  fs::perms::none);
        // Clears the unpacked tree between formats so each case is checked only against its own
        // output. The archives sit in the scratch root, so they survive this.
        for (const auto& entry : fs::directory_iterator(".")) {
            fs::remove_all(entry.path());
        }
    }
}

TEST_F(UnpackTest, FoldersAndFilesKeepTheirTimesAndPermissions) {
    // A known umask of 022 leaves 0750, 0640 and 0755 unchanged. It is restored before any ASSERT
    // can leave the test early.
    const mode_t previousUmask = ::umask(022);
    const fs::path archive = writeArchive(
        "times.tar", unzip_test::buildArchive({{"d", "", Kind::Folder, 0750},
                                               {"d/f.txt", "f", Kind::File, 0640},
                                               {"d/run", "#!/bin/sh\n", Kind::File, 0755}},
                                              ARCHIVE_FORMAT_TAR_USTAR, ARCHIVE_FILTER_NONE));
    const auto result = unpack(archive);
    ::umask(previousUmask);
    ASSERT_EQ(result, unzip::UnpackResult::Done);
    // Each expected mode is the member's own mode, and each time is the fixed mtime that
    // buildArchive gives every member.
    for (const auto& [name, mode] : {std::pair{"d", 0750u}, {"d/f.txt", 0640u}, {"d/run", 0755u}}) {
        SCOPED_TRACE(name);
        struct stat status {};
        ASSERT_EQ(::stat(name, &status), 0);
        EXPECT_EQ(status.st_mode & 07777, mode);
        // The folder's time is set after its files were written into it.
        EXPECT_EQ(status.st_mtim.tv_sec, 1'600'000'000);
    }
}

TEST_F(UnpackTest, HardLinksAndLinksInsideTheFolderAreKept) {
    // Covers a hard link to a file, a link to a folder, a relative link that climbs out and back
    // in, and a hard link whose target is itself a link.
    const fs::path archive = writeArchive(
        "links.tar", unzip_test::buildArchive({{"data/file.txt", "shared"},
                                               {"data/same.txt", "data/file.txt", Kind::HardLink},
                                               {"lib", "data", Kind::Symlink},
                                               {"data/up", "../data/file.txt", Kind::Symlink},
                                               {"data/up-again", "data/up", Kind::HardLink}},
                                              ARCHIVE_FORMAT_TAR_USTAR, ARCHIVE_FILTER_NONE));
    ASSERT_EQ(unpack(archive), unzip::UnpackResult::Done);
    EXPECT_TRUE(fs::equivalent("data/file.txt", "data/same.txt"));
    EXPECT_EQ(fs::read_symlink("lib"), "data");
    EXPECT_EQ(readFile("lib/file.txt"), "shared");
    EXPECT_EQ(readFile("data/up"), "shared");
    // A hard link to a link is a second link with the same text.
    EXPECT_EQ(fs::read_symlink("data/up-again"), "../data/file.txt");
    EXPECT_EQ(readFile("data/up-again"), "shared");
}

TEST_F(UnpackTest, AMemberIsNeverWrittenThroughALinkAlreadyThere) {
    fs::create_directories(m_root / "outside");
    // A link to outside already sits in the install folder before unpacking starts.
    fs::create_directory_symlink(m_root / "outside", "planted");
    const fs::path archive = writeArchive(
        "through.zip",
        unzip_test::buildZip({{"planted/x.txt", "x", false}, {"planted", "replaced", false}}));
    // The member under planted must fail rather than follow the link; the member named planted
    // then replaces the link.
    EXPECT_EQ(unpack(archive), unzip::UnpackResult::Failed);
    EXPECT_TRUE(fs::is_empty(m_root / "outside"));
    // A member of the link's own name replaces the link itself.
    EXPECT_EQ(readFile("planted"), "replaced");
}

TEST_F(UnpackTest, BrokenOrMissingArchivesFail) {
    // Covers bytes that are no archive, a zip cut in half, and a path with no file.
    const fs::path garbage = writeArchive("garbage.zip", std::string(5000, '\x7f'));
    const std::string valid = unzip_test::buildZip({{"f.txt", std::string(4000, 'f'), false}});
    const fs::path truncated = writeArchive("truncated.zip", valid.substr(0, valid.size() / 2));
    EXPECT_EQ(unpack(garbage), unzip::UnpackResult::Failed);
    EXPECT_EQ(unpack(truncated), unzip::UnpackResult::Failed);
    EXPECT_EQ(unpack(m_root / "missing.zip"), unzip::UnpackResult::Failed);
}

TEST_F(UnpackTest, ProgressRisesToTheWholeArchive) {
    std::vector<ZipMember> members;
    // Forty members of 100000 bytes each give the unpacker many progress steps to report.
    for (int i = 0; i < 40; ++i) {
        members.push_back({"f" + std::to_string(i), std::string(100000, 'a' + i % 26), false});
    }
    const fs::path archive = writeArchive("big.zip", unzip_test::buildZip(members));
    std::vector<float> seen;
    ASSERT_EQ(unpack(archive, [&seen](float f) { seen.push_back(f); }), unzip::UnpackResult::Done);
    ASSERT_FALSE(seen.empty());
    // Progress never goes down. The first report is above zero and the last lies in (0.9, 1].
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_GT(seen.front(), 0.0f);
    EXPECT_LE(seen.back(), 1.0f);
    EXPECT_GT(seen.back(), 0.9f);
}

// The shared library as Update loads it: by name, both functions at once.
TEST_F(UnpackTest, ExportsUnpackWhileProgressIsPolledFromAnotherThread) {
    // Loads the shared library by name and resolves both exported functions from it.
    const unzip_test::UnzipLibrary library;
    ASSERT_TRUE(library.loaded()) << library.error();

    std::vector<ZipMember> members;
    for (int i = 0; i < 200; ++i) {
        members.push_back({"d/f" + std::to_string(i), std::string(50000, 'z'), false});
    }
    // The archive goes into install, the current folder, so the exports get it by its bare name.
    writeArchive("install/pack.zip", unzip_test::buildZip(members));
    // Before any unpack of that name, the poll reports zero.
    EXPECT_EQ(library.unzipComplete("pack.zip"), 0.0f);

    std::atomic<bool> done{false};
    std::vector<float> polled;
    // Only this thread touches polled until join, so the main thread can read it afterwards
    // without locking.
    std::thread poller([&] {
        while (!done.load()) {
            polled.push_back(library.unzipComplete("pack.zip"));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const int result = library.onUpdateFile("pack.zip");
    done = true;
    poller.join();

    EXPECT_EQ(result, kUnzipDone);
    // Once unpacking is done, the poll for the same name reports exactly 1.
    EXPECT_EQ(library.unzipComplete("pack.zip"), 1.0f);
    EXPECT_TRUE(std::is_sorted(polled.begin(), polled.end()));
    EXPECT_EQ(readFile("d/f199"), std::string(50000, 'z'));
    // A null name is refused with the failure code.
    EXPECT_EQ(library.onUpdateFile(nullptr), kUnzipFailed);
}

} // namespace
