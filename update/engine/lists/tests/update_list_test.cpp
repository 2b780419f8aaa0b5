// The validation pass of update lists, on lists parsed from memory or disk; no
// network. Fetching and the final existence test: update_list_fetch_test.cpp.
#include "update/engine/lists/update_list.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/text_codec.h"
#include "update/engine/base/process_state.h"
#include "update/engine/base/task_record.h"
#include "update/engine/lists/profile_file.h"
#include "update/engine/lists/sha256.h"
#include "update/engine/testing/recording_presenter.h"

namespace {

namespace fs = std::filesystem;
using update::CheckedUpdateList;
using update::ProfileFile;
using update::UpdateListResult;
using update::testing::error;
using update::testing::notice;
using update::testing::RecordingPresenter;
using update::testing::ShownMessage;

const std::string kListUrl = "http://127.0.0.1/list.ini";
const std::string kActionMessage = "更新URL(" + kListUrl + ")文件内action项配置错误.";
const std::string kNoCommand = "解析更新列表文件错误,动作有命令但命令为空.";
const std::string kNoCommandTarget = "解析更新列表文件错误,动作有命令但目标文件为空.";

std::string noDownloadPath(const std::string& srcfile, const std::string& destfile) {
    return "解析更新列表文件错误,动作为下载文件但文件路径为空.\n源文件: " + srcfile +
           "\n目标文件:" + destfile;
}

std::string tooLong(int entry, const std::string& key, int limit) {
    return "解析更新列表文件错误,list" + std::to_string(entry) + "的" + key + "超过" +
           std::to_string(limit) + "字节.";
}

// Section "list<n>" with the keys given (an empty text leaves its key out).
std::string entry(int n, const std::string& action, const std::string& srcfile = {},
                  const std::string& destfile = {}, const std::string& cmd = {}) {
    std::string section = "[list" + std::to_string(n) + "]\r\n";
    const std::pair<const char*, const std::string&> keys[] = {
        {"action", action}, {"srcfile", srcfile}, {"destfile", destfile}, {"cmd", cmd}};
    for (const auto& [key, value] : keys) {
        if (!value.empty()) {
            section += std::string(key) + "=" + value + "\r\n";
        }
    }
    return section;
}

// The keys "size" and "sha256" that follow an entry's section.
std::string sizeKey(const std::string& value) {
    return "size=" + value + "\r\n";
}
std::string sha256Key(const std::string& value) {
    return "sha256=" + value + "\r\n";
}

std::string badKey(int entry, const std::string& key, const std::string& what) {
    return "解析更新列表文件错误,list" + std::to_string(entry) + "的" + key + "项不是" + what + ".";
}
std::string badSize(int entry) {
    return badKey(entry, "size", "十进制的字节数");
}
std::string badSha256(int entry) {
    return badKey(entry, "sha256", "64位小写十六进制数");
}
std::string keyWithoutDownload(int entry, const std::string& key) {
    return "解析更新列表文件错误,list" + std::to_string(entry) + "不下载文件,不能有" + key + "项.";
}

// SHA-256 of "abc".
const std::string kDigest = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";

std::string terminator(int n) {
    return entry(n, "0");
}

CheckedUpdateList validate(const std::string& utf8List,
                           update::ListSignature signature = update::ListSignature::None) {
    const update::sUpdateStruct task;
    return update::ValidateUpdateList(ProfileFile::fromBytes(platform::legacyFromUtf8(utf8List)),
                                      kListUrl, task, signature);
}

struct ValidationCase {
    const char* name;
    std::string list; // UTF-8; stored in the legacy code page as servers publish it
    UpdateListResult result;
    std::vector<ShownMessage> messages;
    std::size_t entries; // entries that passed
};

class UpdateListValidationTest : public ::testing::TestWithParam<ValidationCase> {};

TEST_P(UpdateListValidationTest, RefusesWithTheListsMessage) {
    const ValidationCase& c = GetParam();
    RecordingPresenter presenter;
    const CheckedUpdateList checked = validate(c.list);
    EXPECT_EQ(checked.result, c.result);
    EXPECT_EQ(presenter.shown(), c.messages);
    EXPECT_EQ(checked.entries.size(), c.entries);
}

const std::string kArchiveUrl = "http://127.0.0.1/game.zip";
const std::string kLongUrl = "http://127.0.0.1/" + std::string(998 - 17, 'u');
const std::string kLongPath = std::string(259, 'p');
// Characters of two legacy bytes (three in UTF-8): 129 of them fit in 259 bytes,
// 130 do not, although both are far fewer than 259 characters.
std::string widePath(int characters) {
    std::string path;
    for (int i = 0; i < characters; ++i) {
        path += "游";
    }
    return path;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateListValidationTest,
    ::testing::Values(
        ValidationCase{"DownloadUnpackExample",
                       entry(0, "2", kArchiveUrl, "game.zip") +
                           entry(1, "1", kArchiveUrl, "game.zip", "DEC") + terminator(2),
                       UpdateListResult::Ok,
                       {},
                       2},
        ValidationCase{"OneEntryWithBothBits",
                       entry(0, "3", kArchiveUrl, "game.zip", "DEC") + terminator(1),
                       UpdateListResult::Ok,
                       {},
                       1},
        ValidationCase{"TerminatorFirst", terminator(0), UpdateListResult::Ok, {}, 0},
        ValidationCase{"ListStopsWithoutTerminator",
                       entry(0, "2", kArchiveUrl, "game.zip"),
                       UpdateListResult::Refused,
                       {notice(kActionMessage)},
                       1},
        ValidationCase{"EmptyFile", "", UpdateListResult::Refused, {notice(kActionMessage)}, 0},
        ValidationCase{"NumberingGapEndsList",
                       entry(0, "2", kArchiveUrl, "a.zip") + terminator(2),
                       UpdateListResult::Refused,
                       {notice(kActionMessage)},
                       1},
        ValidationCase{"ActionKeyMissing",
                       entry(0, "", kArchiveUrl, "a.zip") + terminator(1),
                       UpdateListResult::Refused,
                       {notice(kActionMessage)},
                       0},
        ValidationCase{"ActionMinusOne",
                       entry(0, "-1", kArchiveUrl, "a.zip") + terminator(1),
                       UpdateListResult::Refused,
                       {notice(kActionMessage)},
                       0},
        ValidationCase{"CommandWithoutCmd",
                       entry(0, "1", "", "a.zip") + terminator(1),
                       UpdateListResult::Refused,
                       {error(kNoCommand)},
                       0},
        ValidationCase{"CommandWithoutDestfile",
                       entry(0, "1", "", "", "DEL") + terminator(1),
                       UpdateListResult::Refused,
                       {error(kNoCommandTarget)},
                       0},
        ValidationCase{"CommandNeedsNoSrcfile",
                       entry(0, "1", "", "old", "DEL") + terminator(1),
                       UpdateListResult::Ok,
                       {},
                       1},
        ValidationCase{"DownloadWithoutSrcfile",
                       entry(0, "2", "", "a.zip") + terminator(1),
                       UpdateListResult::Refused,
                       {error(noDownloadPath("", "a.zip"))},
                       0},
        ValidationCase{"DownloadWithoutDestfile",
                       entry(0, "2", kArchiveUrl) + terminator(1),
                       UpdateListResult::Refused,
                       {error(noDownloadPath(kArchiveUrl, ""))},
                       0},
        ValidationCase{"BothBitsWithoutCmd",
                       entry(0, "3", kArchiveUrl, "game.zip") + terminator(1),
                       UpdateListResult::Refused,
                       {error(kNoCommand)},
                       0},
        ValidationCase{"BothBitsWithoutSrcfile",
                       entry(0, "3", "", "game.zip", "DEC") + terminator(1),
                       UpdateListResult::Refused,
                       {error(noDownloadPath("", "game.zip"))},
                       0},
        ValidationCase{"OtherBitsIgnoredSixIsDownload",
                       entry(0, "6", kArchiveUrl, "game.zip") + terminator(1),
                       UpdateListResult::Ok,
                       {},
                       1},
        ValidationCase{"OtherBitsIgnoredSixNeedsPaths",
                       entry(0, "6", "", "game.zip"),
                       UpdateListResult::Refused,
                       {error(noDownloadPath("", "game.zip"))},
                       0},
        ValidationCase{"OtherBitsIgnoredFiveIsCommand",
                       entry(0, "5", "", "game.zip"),
                       UpdateListResult::Refused,
                       {error(kNoCommand)},
                       0},
        ValidationCase{"NoMeaningfulBitsNeedsNothing",
                       entry(0, "4") + terminator(1),
                       UpdateListResult::Ok,
                       {},
                       1},
        ValidationCase{"LaterEntryRefused",
                       entry(0, "2", kArchiveUrl, "a.zip") + entry(1, "1", "", "a.zip", "DEC") +
                           entry(2, "1", "", "a.zip") + terminator(3),
                       UpdateListResult::Refused,
                       {error(kNoCommand)},
                       2},
        ValidationCase{"LongestValuesFit",
                       entry(0, "3", kLongUrl, kLongPath, std::string(259, 'c')) + terminator(1),
                       UpdateListResult::Ok,
                       {},
                       1},
        ValidationCase{"SrcfileTooLong",
                       entry(0, "1", kLongUrl + "u", "a", "DEL") + terminator(1),
                       UpdateListResult::Refused,
                       {error(tooLong(0, "srcfile", 998))},
                       0},
        ValidationCase{"DestfileTooLong",
                       entry(0, "2", kArchiveUrl, "a.zip") +
                           entry(1, "2", kArchiveUrl, kLongPath + "p") + terminator(2),
                       UpdateListResult::Refused,
                       {error(tooLong(1, "destfile", 259))},
                       1},
        ValidationCase{"WideDestfileFitsInLegacyBytes",
                       entry(0, "2", kArchiveUrl, widePath(129)) + terminator(1),
                       UpdateListResult::Ok,
                       {},
                       1},
        ValidationCase{"WideDestfileTooLongInLegacyBytes",
                       entry(0, "2", kArchiveUrl, widePath(130)) + terminator(1),
                       UpdateListResult::Refused,
                       {error(tooLong(0, "destfile", 259))},
                       0},
        ValidationCase{"SizeAndSha256OnADownload",
                       entry(0, "2", kArchiveUrl, "a.zip") + sizeKey("3") + sha256Key(kDigest) +
                           entry(1, "3", kArchiveUrl, "b.zip", "DEC") + sizeKey("0") +
                           entry(2, "6", kArchiveUrl, "c.zip") + sizeKey("18446744073709551615") +
                           terminator(3),
                       UpdateListResult::Ok,
                       {},
                       3},
        ValidationCase{"SizeBeyondSixtyFourBits",
                       entry(0, "2", kArchiveUrl, "a.zip") + sizeKey("18446744073709551616") +
                           terminator(1),
                       UpdateListResult::Refused,
                       {error(badSize(0))},
                       0},
        ValidationCase{"SizeNegative",
                       entry(0, "2", kArchiveUrl, "a.zip") + sizeKey("-1") + terminator(1),
                       UpdateListResult::Refused,
                       {error(badSize(0))},
                       0},
        ValidationCase{"SizeWithSign",
                       entry(0, "2", kArchiveUrl, "a.zip") + sizeKey("+3") + terminator(1),
                       UpdateListResult::Refused,
                       {error(badSize(0))},
                       0},
        ValidationCase{"SizeInHex",
                       entry(0, "2", kArchiveUrl, "a.zip") + sizeKey("0x10") + terminator(1),
                       UpdateListResult::Refused,
                       {error(badSize(0))},
                       0},
        ValidationCase{"SizeWithUnit",
                       entry(0, "2", kArchiveUrl, "a.zip") + sizeKey("3 KB") + terminator(1),
                       UpdateListResult::Refused,
                       {error(badSize(0))},
                       0},
        ValidationCase{"SizeWithFraction",
                       entry(0, "2", kArchiveUrl, "a.zip") + sizeKey("1.5") + terminator(1),
                       UpdateListResult::Refused,
                       {error(badSize(0))},
                       0},
        // An empty value would otherwise check nothing while its author thinks it does.
        ValidationCase{"SizeEmpty",
                       entry(0, "2", kArchiveUrl, "a.zip") + sizeKey("") + terminator(1),
                       UpdateListResult::Refused,
                       {error(badSize(0))},
                       0},
        ValidationCase{
            "Sha256UpperCase",
            entry(0, "2", kArchiveUrl, "a.zip") +
                sha256Key("BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD") +
                terminator(1),
            UpdateListResult::Refused,
            {error(badSha256(0))},
            0},
        ValidationCase{"Sha256TooShort",
                       entry(0, "2", kArchiveUrl, "a.zip") + sha256Key(kDigest.substr(1)) +
                           terminator(1),
                       UpdateListResult::Refused,
                       {error(badSha256(0))},
                       0},
        ValidationCase{"Sha256TooLong",
                       entry(0, "2", kArchiveUrl, "a.zip") + sha256Key(kDigest + "0") +
                           terminator(1),
                       UpdateListResult::Refused,
                       {error(badSha256(0))},
                       0},
        ValidationCase{"Sha256NotHex",
                       entry(0, "2", kArchiveUrl, "a.zip") + sha256Key("g" + kDigest.substr(1)) +
                           terminator(1),
                       UpdateListResult::Refused,
                       {error(badSha256(0))},
                       0},
        ValidationCase{"Sha256Empty",
                       entry(0, "2", kArchiveUrl, "a.zip") + sha256Key("") + terminator(1),
                       UpdateListResult::Refused,
                       {error(badSha256(0))},
                       0},
        ValidationCase{"LaterEntryWithBadSha256",
                       entry(0, "2", kArchiveUrl, "a.zip") + sha256Key(kDigest) +
                           entry(1, "2", kArchiveUrl, "b.zip") + sizeKey("3") + sha256Key("abc") +
                           terminator(2),
                       UpdateListResult::Refused,
                       {error(badSha256(1))},
                       1},
        // The archive a DEC entry unpacks is checked where it is downloaded, not here.
        ValidationCase{"Sha256OnACommand",
                       entry(0, "1", "", "a.zip", "DEC") + sha256Key(kDigest) + terminator(1),
                       UpdateListResult::Refused,
                       {error(keyWithoutDownload(0, "sha256"))},
                       0},
        ValidationCase{"SizeOnAnEntryWithoutMeaningfulBits",
                       entry(0, "4") + sizeKey("3") + terminator(1),
                       UpdateListResult::Refused,
                       {error(keyWithoutDownload(0, "size"))},
                       0},
        ValidationCase{"CmdTooLong",
                       entry(0, "1", "", "a", std::string(260, 'c')) + terminator(1),
                       UpdateListResult::Refused,
                       {error(tooLong(0, "cmd", 259))},
                       0}),
    [](const ::testing::TestParamInfo<ValidationCase>& test) { return test.param.name; });

// A signature proves who wrote the list, not that a download is what they
// meant: in a signed list every download names its size and digest, or nothing
// of the list runs.
std::string digestRequired(int entry, const std::string& key) {
    return "解析更新列表文件错误,list" + std::to_string(entry) + "下载文件但没有" + key +
           "项,签名的更新列表必须给出每个下载的size和sha256.";
}

class SignedUpdateListValidationTest : public ::testing::TestWithParam<ValidationCase> {};

TEST_P(SignedUpdateListValidationTest, EveryDownloadNamesItsSizeAndDigest) {
    const ValidationCase& c = GetParam();
    RecordingPresenter presenter;
    const CheckedUpdateList checked = validate(c.list, update::ListSignature::Verified);
    EXPECT_EQ(checked.result, c.result);
    EXPECT_EQ(presenter.shown(), c.messages);
    EXPECT_EQ(checked.entries.size(), c.entries);
    // Unsigned, the same list is taken as lists always were.
    RecordingPresenter unsignedPresenter;
    EXPECT_EQ(validate(c.list).result, UpdateListResult::Ok);
    EXPECT_TRUE(unsignedPresenter.shown().empty());
}

const std::string kPinned = sizeKey("3") + sha256Key(kDigest);

INSTANTIATE_TEST_SUITE_P(
    Cases, SignedUpdateListValidationTest,
    ::testing::Values(
        ValidationCase{"EveryDownloadPinned",
                       entry(0, "2", kArchiveUrl, "a.zip") + kPinned +
                           entry(1, "3", kArchiveUrl, "b.zip", "DEC") + kPinned +
                           entry(2, "6", kArchiveUrl, "c.zip") + kPinned + terminator(3),
                       UpdateListResult::Ok,
                       {},
                       3},
        // Commands name no download to pin; what they run was pinned where it came from.
        ValidationCase{"CommandsNeedNoKeys",
                       entry(0, "1", kArchiveUrl, "a.zip", "DEC") + entry(1, "1", "", "x", "EXEC") +
                           entry(2, "4") + terminator(3),
                       UpdateListResult::Ok,
                       {},
                       3},
        ValidationCase{"DownloadWithNeither",
                       entry(0, "2", kArchiveUrl, "a.zip") + terminator(1),
                       UpdateListResult::Refused,
                       {error(digestRequired(0, "size"))},
                       0},
        ValidationCase{"DownloadWithoutSha256",
                       entry(0, "2", kArchiveUrl, "a.zip") + sizeKey("3") + terminator(1),
                       UpdateListResult::Refused,
                       {error(digestRequired(0, "sha256"))},
                       0},
        ValidationCase{"DownloadWithoutSize",
                       entry(0, "2", kArchiveUrl, "a.zip") + sha256Key(kDigest) + terminator(1),
                       UpdateListResult::Refused,
                       {error(digestRequired(0, "size"))},
                       0},
        ValidationCase{"DownloadAndCommandWithoutSha256",
                       entry(0, "3", kArchiveUrl, "run.sh", "EXEC") + sizeKey("3") + terminator(1),
                       UpdateListResult::Refused,
                       {error(digestRequired(0, "sha256"))},
                       0},
        ValidationCase{"OtherBitsSixIsADownloadToo",
                       entry(0, "6", kArchiveUrl, "a.zip") + sha256Key(kDigest) + terminator(1),
                       UpdateListResult::Refused,
                       {error(digestRequired(0, "size"))},
                       0},
        // The last entry is refused before the first one runs.
        ValidationCase{"ALaterDownloadUnpinned",
                       entry(0, "2", kArchiveUrl, "a.zip") + kPinned +
                           entry(1, "1", "", "a.zip", "DEC") + entry(2, "2", kArchiveUrl, "b.zip") +
                           terminator(3),
                       UpdateListResult::Refused,
                       {error(digestRequired(2, "size"))},
                       2}),
    [](const ::testing::TestParamInfo<ValidationCase>& test) { return test.param.name; });

TEST(UpdateListEntriesTest, EntriesCarryTheListsTextsInUtf8) {
    RecordingPresenter presenter;
    const CheckedUpdateList checked =
        validate(entry(0, "6", kArchiveUrl, "游戏\\game.zip") +
                 entry(1, "1", kArchiveUrl, "游戏\\game.zip", "DEC") + terminator(2));
    ASSERT_EQ(checked.result, UpdateListResult::Ok);
    ASSERT_EQ(checked.entries.size(), 2u);
    const update::UpdateListEntry& download = checked.entries[0];
    EXPECT_EQ(download.number, 0);
    EXPECT_EQ(download.action, 6);
    EXPECT_TRUE(download.downloads());
    EXPECT_FALSE(download.runsCommand());
    EXPECT_EQ(download.srcfile, kArchiveUrl);
    EXPECT_EQ(download.destfile, "游戏\\game.zip");
    const update::UpdateListEntry& unpack = checked.entries[1];
    EXPECT_EQ(unpack.number, 1);
    EXPECT_TRUE(unpack.runsCommand());
    EXPECT_FALSE(unpack.downloads());
    EXPECT_EQ(unpack.cmd, "DEC");
}

TEST(UpdateListEntriesTest, EntriesCarryTheirSizeAndDigest) {
    RecordingPresenter presenter;
    const CheckedUpdateList checked =
        validate(entry(0, "2", kArchiveUrl, "a.zip") + sizeKey("1048576") + sha256Key(kDigest) +
                 entry(1, "2", kArchiveUrl, "b.zip") + sha256Key("\"" + kDigest + "\"") +
                 entry(2, "2", kArchiveUrl, "c.zip") + sizeKey("0") +
                 entry(3, "2", kArchiveUrl, "d.zip") + terminator(4));
    ASSERT_EQ(checked.result, UpdateListResult::Ok);
    ASSERT_EQ(checked.entries.size(), 4u);
    const auto& [all, quoted, sizeOnly, neither] =
        std::tie(checked.entries[0], checked.entries[1], checked.entries[2], checked.entries[3]);
    EXPECT_EQ(all.size, 1048576u);
    ASSERT_TRUE(all.sha256);
    EXPECT_EQ(update::toHex(*all.sha256), kDigest);
    EXPECT_EQ(all.expectedBody().size, all.size);
    EXPECT_EQ(all.expectedBody().sha256, all.sha256);
    // Quotes around a value are the list format's, as for every other key.
    EXPECT_FALSE(quoted.size);
    ASSERT_TRUE(quoted.sha256);
    EXPECT_EQ(update::toHex(*quoted.sha256), kDigest);
    EXPECT_EQ(sizeOnly.size, 0u);
    EXPECT_FALSE(sizeOnly.sha256);
    EXPECT_TRUE(neither.expectedBody().empty());
}

class UpdateListStopTest : public ::testing::Test {
protected:
    const std::string m_list = entry(0, "2", kArchiveUrl, "a.zip") + terminator(1);
};

TEST_F(UpdateListStopTest, CancelledTaskStopsWithoutMessage) {
    RecordingPresenter presenter;
    update::sUpdateStruct task;
    task.bCancel = true;
    const CheckedUpdateList checked = update::ValidateUpdateList(
        ProfileFile::fromBytes(m_list), kListUrl, task, update::ListSignature::None);
    EXPECT_EQ(checked.result, UpdateListResult::Cancelled);
    EXPECT_TRUE(checked.entries.empty());
    EXPECT_TRUE(presenter.shown().empty());
}

TEST_F(UpdateListStopTest, ProcessStopEndsTheTaskWithoutMessage) {
    RecordingPresenter presenter;
    std::atomic<bool> stopAll{true};
    update::sUpdateStruct task;
    task.pStopAll = &stopAll;
    const CheckedUpdateList checked = update::ValidateUpdateList(
        ProfileFile::fromBytes(m_list), kListUrl, task, update::ListSignature::None);
    EXPECT_EQ(checked.result, UpdateListResult::Cancelled);
    EXPECT_TRUE(presenter.shown().empty());
}

// The budget holds for the product build; sanitizers make every allocation and
// memory access several times slower.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kSanitizerSlowdown = 4;
#else
constexpr int kSanitizerSlowdown = 1;
#endif

// Processor time of the calling thread: the machine running the tests is shared,
// and other programs' load must not fail the test.
std::chrono::milliseconds threadCpuTime() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec));
}

// Regression guard: reading the file once per key made a long list take minutes.
TEST(UpdateListPerformanceTest, TwentyThousandEntriesValidateWellUnderASecond) {
    constexpr int kEntries = 20000;
    std::string list;
    for (int i = 0; i < kEntries; ++i) {
        list += entry(i, "3", "http://127.0.0.1/files/part" + std::to_string(i) + ".zip",
                      "游戏\\part" + std::to_string(i) + ".zip", "DEC");
    }
    list += terminator(kEntries);
    const fs::path path =
        fs::temp_directory_path() / ("update_list_test_" + std::to_string(::getpid()) + ".ini");
    std::ofstream(path, std::ios::binary) << platform::legacyFromUtf8(list);

    RecordingPresenter presenter;
    const update::sUpdateStruct task;
    const auto wallStart = std::chrono::steady_clock::now();
    const auto cpuStart = threadCpuTime();
    const CheckedUpdateList checked = update::ValidateUpdateList(ProfileFile::load(path), kListUrl,
                                                                 task, update::ListSignature::None);
    const auto cpu = threadCpuTime() - cpuStart;
    const auto wall = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - wallStart);
    fs::remove(path);

    EXPECT_EQ(checked.result, UpdateListResult::Ok);
    EXPECT_EQ(checked.entries.size(), static_cast<std::size_t>(kEntries));
    std::cout << "read and validated " << kEntries << " entries in " << cpu.count()
              << " ms of processor time (" << wall.count() << " ms elapsed)\n";
    EXPECT_LT(cpu.count(), 1000 * kSanitizerSlowdown);
}

} // namespace
