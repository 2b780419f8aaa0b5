// The file of last accepted serials in Update's directory: what it records, and
// what a planted or damaged file does to it. No network.
#include "update/engine/lists/accepted_serials.h"

#include <chrono>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>

#include "platform/file_descriptor.h"
#include "platform/testing/test_files.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::readFile;
using platform::testing::ScratchDirectory;
using platform::testing::writeFile;
using update::lastAcceptedSerial;
using update::recordAcceptedSerial;
using update::SerialStoreStatus;

// Two index files on one server, each with its own record.
const std::string kGameA = "http://127.0.0.1:8080/a/index.ini";
const std::string kGameB = "http://127.0.0.1:8080/b/index.ini";

// Each test gets a fresh "update" folder inside its scratch directory, and file() is the record's
// path there.
class AcceptedSerialsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_directory = m_scratch.path() / "update";
        fs::create_directories(m_directory);
    }
    fs::path file() const { return m_directory / ".update-serials"; }

    // Any status other than Ok fails the calling test, so the serial it returns is only ever from
    // a well-formed record.
    std::optional<std::uint64_t> serialOf(const std::string& url) const {
        const update::StoredSerial stored = lastAcceptedSerial(m_directory, url);
        EXPECT_EQ(stored.status, SerialStoreStatus::Ok) << stored.detail;
        return stored.serial;
    }

    ScratchDirectory m_scratch;
    fs::path m_directory;
};

TEST_F(AcceptedSerialsTest, NothingAcceptedYetIsNoSerial) {
    EXPECT_EQ(serialOf(kGameA), std::nullopt);
    EXPECT_FALSE(fs::exists(file()));
}

// After each step both URLs are read back: a record for one URL never disturbs the other, an equal
// serial is accepted again, a lower one leaves the higher in place, and 2^64 - 1 is stored whole.
TEST_F(AcceptedSerialsTest, EachIndexUrlKeepsItsHighestSerial) {
    using Serial = std::optional<std::uint64_t>;
    const struct {
        const std::string& url;
        std::uint64_t serial;
        Serial recordedA; // what each URL holds afterwards
        Serial recordedB;
    } steps[] = {
        {kGameA, 5, 5u, std::nullopt},
        {kGameB, 900, 5u, 900u},
        {kGameA, 6, 6u, 900u},
        {kGameA, 6, 6u, 900u},
        // Another process may have accepted a newer publication meanwhile.
        {kGameA, 2, 6u, 900u},
        {kGameA, 18446744073709551615u, 18446744073709551615u, 900u},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.serial);
        const update::StoredSerial saved = recordAcceptedSerial(m_directory, step.url, step.serial);
        ASSERT_EQ(saved.status, SerialStoreStatus::Ok) << saved.detail;
        EXPECT_EQ(serialOf(kGameA), step.recordedA);
        EXPECT_EQ(serialOf(kGameB), step.recordedB);
    }
}

// URLs that differ only where the file's own syntax lies: each is its own index.
TEST_F(AcceptedSerialsTest, UrlsWithBlanksLineBreaksAndPercentStayApart) {
    // Serials 10 to 14 go to these in order; each holds a blank, its percent-encoding, a line
    // feed, a CR LF followed by text shaped like a second record, or non-ASCII text.
    const std::string urls[] = {
        "http://127.0.0.1/a b/index.ini",  "http://127.0.0.1/a%20b/index.ini",
        "http://127.0.0.1/a\nb/index.ini", "http://127.0.0.1/a\r\n7 http://x/",
        "http://127.0.0.1/游戏/index.ini",
    };
    std::uint64_t serial = 10;
    for (const std::string& url : urls) {
        ASSERT_EQ(recordAcceptedSerial(m_directory, url, serial++).status, SerialStoreStatus::Ok);
    }
    serial = 10;
    for (const std::string& url : urls) {
        EXPECT_EQ(serialOf(url), serial++) << url;
    }
    // The tail of the fourth URL must not come back as a record of its own.
    EXPECT_EQ(serialOf("http://x/"), std::nullopt);
}

TEST_F(AcceptedSerialsTest, ADamagedFileIsRefusedAndLeftAsItIs) {
    // Each body follows a comment line; 18446744073709551616 is 2^64, one past the largest serial,
    // and the last lacks the blank between number and URL.
    for (const std::string text : {
             "7\n",                                // no URL
             "seven http://127.0.0.1/index.ini\n", // no number
             "-7 http://127.0.0.1/index.ini\n",
             "18446744073709551616 http://127.0.0.1/index.ini\n",
             "7http://127.0.0.1/index.ini\n",
         }) {
        SCOPED_TRACE(text);
        writeFile(file(), "# comment\n" + text);
        EXPECT_EQ(lastAcceptedSerial(m_directory, kGameA).status, SerialStoreStatus::Malformed);
        // A damaged file makes recording refuse too, and the byte-for-byte check below shows it
        // was not rewritten.
        EXPECT_EQ(recordAcceptedSerial(m_directory, kGameA, 8).status,
                  SerialStoreStatus::Malformed);
        EXPECT_EQ(readFile(file()), "# comment\n" + text);
    }
}

// A shared games folder lets others plant files: nothing planted redirects the
// save, and nothing blocks the task.
TEST_F(AcceptedSerialsTest, APlantedLinkFifoOrFolderIsNotFollowedOrWaitedFor) {
    const fs::path outside = m_scratch.path() / "outside.txt";
    const struct {
        const char* name;
        void (*plant)(const fs::path& file, const fs::path& outside);
    } cases[] = {
        {"link to a file outside",
         [](const fs::path& at, const fs::path& target) { fs::create_symlink(target, at); }},
        {"fifo", [](const fs::path& at, const fs::path&) { ::mkfifo(at.c_str(), 0600); }},
        {"folder", [](const fs::path& at, const fs::path&) { fs::create_directory(at); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The outside file holds a well-formed record with serial 5 for kGameA, rewritten before
        // each case.
        writeFile(outside, "5 " + kGameA + "\n");
        fs::remove_all(file());
        c.plant(file(), outside);
        const auto start = std::chrono::steady_clock::now();
        // Reading reports Unreadable and recording anything but Ok, whether a link, a FIFO or a
        // folder stands at the record's path.
        EXPECT_EQ(lastAcceptedSerial(m_directory, kGameA).status, SerialStoreStatus::Unreadable);
        EXPECT_NE(recordAcceptedSerial(m_directory, kGameA, 9).status, SerialStoreStatus::Ok);
        // Opening a FIFO for reading waits for a writer, so the time limit shows the FIFO was
        // never opened that way.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        // The link's target is left untouched, so neither call wrote through the link.
        EXPECT_EQ(readFile(outside), "5 " + kGameA + "\n");
    }
}

// Anyone who can open the folder can hold its lock: the save gives up soon
// rather than hang the task, and the record stays as it was.
TEST_F(AcceptedSerialsTest, ALockHeldElsewhereFailsTheSaveWithinSeconds) {
    ASSERT_EQ(recordAcceptedSerial(m_directory, kGameA, 3).status, SerialStoreStatus::Ok);
    const std::string before = readFile(file());
    {
        // An exclusive flock on the folder itself is enough to stop the save, which returns
        // NotSaved within four seconds and leaves the record unchanged.
        const platform::FileDescriptor folder(::open(m_directory.c_str(), O_RDONLY | O_DIRECTORY));
        ASSERT_EQ(::flock(folder.get(), LOCK_EX), 0);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(recordAcceptedSerial(m_directory, kGameA, 4).status, SerialStoreStatus::NotSaved);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
        EXPECT_EQ(readFile(file()), before);
    }
    // Leaving the block closes the descriptor and drops the lock, so the same save now succeeds.
    EXPECT_EQ(recordAcceptedSerial(m_directory, kGameA, 4).status, SerialStoreStatus::Ok);
    EXPECT_EQ(serialOf(kGameA), 4u);
}

// After two saves the folder holds only the record: no lock file or temporary file remains.
TEST_F(AcceptedSerialsTest, SavingLeavesNoCompanionBehind) {
    ASSERT_EQ(recordAcceptedSerial(m_directory, kGameA, 1).status, SerialStoreStatus::Ok);
    ASSERT_EQ(recordAcceptedSerial(m_directory, kGameA, 2).status, SerialStoreStatus::Ok);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_directory)) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{".update-serials"});
}

// Only the record's own name, and its ".lock" and ".tmp-" companions, are refused; names that
// merely resemble it and paths inside a subfolder are not.
TEST(AcceptedSerialsPath, TheFileAndItsCompanionsAreRefusedOthersNot) {
    const struct {
        const char* path;
        bool refused;
    } cases[] = {
        {".update-serials", true},          {".update-serials.lock", true},
        {".update-serials.tmp-12-1", true}, {"update-serials", false},
        {".update-serials-old", false},     {"games/.update-serials", false},
        {".update-serialsx", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(update::isAcceptedSerialsPath(c.path), c.refused) << c.path;
    }
}

} // namespace
