// Tasks whose Update directory holds UpdateListKey in lumgame.lcf: the index
// file and the update list are taken only with a signature beside each that
// verifies, with a [meta] section that binds them to their URL, to a serial that
// never goes down and to a time they expire, and with a size and digest for
// every download; without the key no signature is asked for.
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/testing/scoped_environment.h"
#include "update/engine/lists/accepted_serials.h"
#include "update/engine/lists/ed25519.h"
#include "update/engine/lists/list_signature.h"
#include "update/engine/lists/sha256.h"
#include "update/engine/testing/worker_fixture.h"
#include "update/engine/worker/update_worker.h"

namespace {

namespace fs = std::filesystem;
using namespace update;
using ::platform::testing::readFile;
using ::platform::testing::writeFile;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using update::testing::error;
using update::testing::ShownMessage;
using update::worker_testing::snapshot;
using update::worker_testing::UpdateWorkerTest;

constexpr const char* kFuture = "2099-01-01T00:00:00Z";
constexpr const char* kPast = "2020-01-01T00:00:00Z";

std::string sha256Of(const std::string& bytes) {
    Sha256Hasher hasher;
    hasher.add(bytes.data(), bytes.size());
    return toHex(hasher.finish());
}

std::string metaSection(const std::string& url, const std::string& serial,
                        const std::string& expires) {
    return "[meta]\r\nurl=" + url + "\r\nserial=" + serial + "\r\nexpires=" + expires + "\r\n";
}

// What a publisher signs: an index and the list it names, each with its [meta].
struct Publication {
    std::string data = "game data"; // what game.dat becomes
    std::string serial = "6";       // of both files, unless listSerial says otherwise
    std::string indexUrl = {};      // [meta] url of the index; the real one when empty
    std::string listUrl = {};       // [meta] url of the list; the real one when empty
    std::string indexExpires = kFuture;
    std::string listExpires = kFuture;
    std::string listSerial = {};     // when not empty
    std::string digestKeys = "both"; // the download's keys: "both", "size" or "sha256"
    bool indexMeta = true;
};

class SignedListTest : public UpdateWorkerTest {
protected:
    void SetUp() override {
        UpdateWorkerTest::SetUp();
        ASSERT_TRUE(m_key && m_otherKey);
    }

    // A list that downloads game.dat and then makes the folder "after"; the last
    // source must exist for the list to pass its check. Both files are signed.
    void publish(const Publication& p) {
        writeFile(m_web / "game.dat", p.data);
        publishList(
            {"2|" + url("/game.dat") + "|game.dat|", "1|" + url("/index.ini") + "|after|CRE"});
        std::string keys;
        if (p.digestKeys != "sha256") {
            keys += "size=" + std::to_string(p.data.size()) + "\r\n";
        }
        if (p.digestKeys != "size") {
            keys += "sha256=" + sha256Of(p.data) + "\r\n";
        }
        std::string list = readFile(m_web / "list.ini");
        list.insert(list.find("[list1]"), keys);
        list += metaSection(p.listUrl.empty() ? url("/list.ini") : p.listUrl,
                            p.listSerial.empty() ? p.serial : p.listSerial, p.listExpires);
        writeFile(m_web / "list.ini", list);
        if (p.indexMeta) {
            writeFile(m_web / "index.ini",
                      readFile(m_web / "index.ini") +
                          metaSection(p.indexUrl.empty() ? url("/index.ini") : p.indexUrl, p.serial,
                                      p.indexExpires));
        }
        sign("index.ini", *m_key);
        sign("list.ini", *m_key);
    }
    void publishSignedList() { publish({}); }

    void sign(const std::string& name, const Ed25519PrivateKey& key) const {
        writeFile(m_web / (name + ".sig"), signatureFileText(key.sign(readFile(m_web / name))));
    }

    void configureKey(const std::string& value) const {
        writeFile(m_install / "lumgame.lcf",
                  "[GameSet]\r\nUpdateSetPort=6123\r\nUpdateListKey=" + value + "\r\n");
    }
    std::string keyText() const { return listKeyText(m_key->publicKey()); }

    // The paths the server was asked for, in order.
    std::vector<std::string> requestedPaths() const {
        std::vector<std::string> paths;
        for (const std::string& line : m_server->requests()) {
            std::istringstream words(line);
            std::string method;
            std::string path;
            words >> method >> path;
            paths.push_back(path);
        }
        return paths;
    }

    std::optional<Ed25519PrivateKey> m_key = Ed25519PrivateKey::generate();
    std::optional<Ed25519PrivateKey> m_otherKey = Ed25519PrivateKey::generate();
};

TEST_F(SignedListTest, ASignedIndexAndListVerifyAndTheTaskRuns) {
    publishSignedList();
    configureKey(keyText());

    EXPECT_EQ(UpdateWorkerThread(m_record), 0);

    EXPECT_THAT(m_presenter.shown(), IsEmpty());
    EXPECT_EQ(readFile(m_install / "game.dat"), "game data");
    EXPECT_TRUE(fs::is_directory(m_install / "after"));
    // Each signature is fetched after its file and before anything the file names.
    const std::vector<std::string> paths = requestedPaths();
    const auto first = [&paths](const std::string& path) {
        return std::find(paths.begin(), paths.end(), path) - paths.begin();
    };
    ASSERT_THAT(paths, Contains("/index.ini.sig"));
    ASSERT_THAT(paths, Contains("/list.ini.sig"));
    EXPECT_LT(first("/index.ini"), first("/index.ini.sig"));
    EXPECT_LT(first("/index.ini.sig"), first("/list.ini"));
    EXPECT_LT(first("/list.ini"), first("/list.ini.sig"));
    EXPECT_LT(first("/list.ini.sig"), first("/game.dat"));
}

// A signature file written on Windows ends its line in CR LF.
TEST_F(SignedListTest, ASignatureLineMayEndInCarriageReturnAndLineFeed) {
    publishSignedList();
    const std::string line = readFile(m_web / "list.ini.sig");
    writeFile(m_web / "list.ini.sig", line.substr(0, line.size() - 1) + "\r\n");
    configureKey(keyText());
    EXPECT_EQ(UpdateWorkerThread(m_record), 0);
    EXPECT_THAT(m_presenter.shown(), IsEmpty());
}

TEST_F(SignedListTest, WhatDoesNotVerifyStopsTheTaskBeforeAnyEntry) {
    const std::string indexUrl = url("/index.ini");
    const std::string listUrl = url("/list.ini");
    const auto mismatch = [](const std::string& file) {
        return error("更新URL(" + file + ")文件签名验证失败,文件可能已被篡改.");
    };
    const auto missing = [](const std::string& file) {
        return error("更新URL(" + file + ")文件的签名文件" + file + ".sig不存在.");
    };
    const struct {
        const char* name;
        std::function<void()> spoil; // applied to a correctly signed list
        ShownMessage message;
    } cases[] = {
        {"one byte of the list changed",
         [this] {
             std::string list = readFile(m_web / "list.ini");
             list[list.find("after")] = 'A';
             writeFile(m_web / "list.ini", list);
         },
         mismatch(listUrl)},
        {"index signed with another key", [this] { sign("index.ini", *m_otherKey); },
         mismatch(indexUrl)},
        {"list signed with another key", [this] { sign("list.ini", *m_otherKey); },
         mismatch(listUrl)},
        // A real signature by the right key, of another file.
        {"the index's signature served for the list",
         [this] {
             fs::copy_file(m_web / "index.ini.sig", m_web / "list.ini.sig",
                           fs::copy_options::overwrite_existing);
         },
         mismatch(listUrl)},
        {"index signature missing", [this] { fs::remove(m_web / "index.ini.sig"); },
         missing(indexUrl)},
        {"list signature missing", [this] { fs::remove(m_web / "list.ini.sig"); },
         missing(listUrl)},
        {"list signature unreadable",
         [this] { writeFile(m_web / "list.ini.sig", "signed by me\n"); },
         error("更新URL(" + listUrl + ")文件的签名文件" + listUrl + ".sig格式错误.")},
        {"key of 31 bytes", [this] { configureKey(keyText().substr(0, 40) + "AA=="); },
         error("lumgame.lcf内GameSet项UpdateListKey配置错误,不是Base64编码的Ed25519公钥.")},
        {"key not Base64", [this] { configureKey("not-a-key"); },
         error("lumgame.lcf内GameSet项UpdateListKey配置错误,不是Base64编码的Ed25519公钥.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        update::testing::RecordingPresenter presenter;
        publishSignedList();
        configureKey(keyText());
        const std::size_t requestsBefore = requestedPaths().size();
        c.spoil();

        EXPECT_EQ(UpdateWorkerThread(m_record), -1);

        EXPECT_THAT(presenter.shown(), ElementsAre(c.message));
        const std::vector<std::string> paths = requestedPaths();
        EXPECT_THAT(std::vector<std::string>(paths.begin() + requestsBefore, paths.end()),
                    ::testing::Not(Contains("/game.dat")));
        EXPECT_FALSE(fs::exists(m_install / "game.dat"));
        EXPECT_FALSE(fs::exists(m_install / "after"));
    }
}

// A broken key stops the task before it asks anything of any server.
TEST_F(SignedListTest, AnUnusableKeyStopsTheTaskBeforeTheIndex) {
    publishSignedList();
    configureKey("");
    EXPECT_EQ(UpdateWorkerThread(m_record), -1);
    EXPECT_THAT(m_presenter.shown(),
                ElementsAre(error(
                    "lumgame.lcf内GameSet项UpdateListKey配置错误,不是Base64编码的Ed25519公钥.")));
    EXPECT_THAT(requestedPaths(), IsEmpty());
}

TEST_F(SignedListTest, WithoutTheKeyNoSignatureIsAskedFor) {
    const struct {
        const char* name;
        std::optional<std::string> config; // lumgame.lcf; none when nullopt
    } cases[] = {
        {"no lumgame.lcf", std::nullopt},
        {"lumgame.lcf without the key", "[GameSet]\r\nUpdateSetPort=6123\r\n"},
        {"the key in another section", "[Other]\r\nUpdateListKey=" + keyText() + "\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(m_install / "lumgame.lcf");
        fs::remove_all(m_install / "after");
        if (c.config) {
            writeFile(m_install / "lumgame.lcf", *c.config);
        }
        // Signatures are published, and one does not even match: they are not looked at.
        publishSignedList();
        sign("list.ini", *m_otherKey);

        EXPECT_EQ(UpdateWorkerThread(m_record), 0);

        EXPECT_THAT(m_presenter.shown(), IsEmpty());
        EXPECT_TRUE(fs::is_directory(m_install / "after"));
        for (const std::string& path : requestedPaths()) {
            EXPECT_FALSE(path.ends_with(".sig")) << path;
        }
        // Unsigned, [meta] means nothing: no serial is recorded.
        EXPECT_FALSE(fs::exists(m_install / ".update-serials"));
    }
}

// Signed files replayed, moved, kept past their time or naming downloads they
// do not pin down. Update has accepted publication 5 of this game before; each
// row then offers validly signed files. A refused row leaves game.dat as
// publication 5 installed it, the record of serials as it was, and nothing
// written outside Update's directory; an accepted one installs game.dat exactly.
TEST_F(SignedListTest, EveryAttackOnASignedPublicationEndsInTheOldFileOrTheExactNewOne) {
    const std::string indexUrl = url("/index.ini");
    const std::string listUrl = url("/list.ini");
    const std::string otherGame = url("/other-game/index.ini");
    const struct {
        const char* name;
        Publication publication;
        std::string taskUrl;                 // the URL the lobby client names; indexUrl when empty
        std::optional<ShownMessage> refusal; // nullopt: the publication installs
    } cases[] = {
        {"a download without sha256",
         {.data = "tampered", .digestKeys = "size"},
         "",
         error("解析更新列表文件错误,list0下载文件但没有sha256项,"
               "签名的更新列表必须给出每个下载的size和sha256.")},
        {"a download without size",
         {.data = "tampered", .digestKeys = "sha256"},
         "",
         error("解析更新列表文件错误,list0下载文件但没有size项,"
               "签名的更新列表必须给出每个下载的size和sha256.")},
        {"an older serial",
         {.data = "publication 4", .serial = "4"},
         "",
         error("更新URL(" + indexUrl + ")文件的序号4低于已接受的序号5,可能是旧文件重放.")},
        {"another game's index at this URL",
         {.data = "other game", .indexUrl = otherGame},
         "",
         error("更新URL(" + indexUrl + ")文件内meta项的url为" + otherGame + ",与下载网址不符.")},
        // The server sends the request on to the other game's files: what counts
        // is the URL Update asked for, not where it was sent.
        {"another game's index through a redirect",
         {.data = "other game", .indexUrl = otherGame},
         "/redirect/302?to=/index.ini",
         error("更新URL(" + url("/redirect/302?to=/index.ini") + ")文件内meta项的url为" +
               otherGame + ",与下载网址不符.")},
        {"a list for another URL",
         {.data = "other list", .listUrl = url("/other-list.ini")},
         "",
         error("更新URL(" + listUrl + ")文件内meta项的url为" + url("/other-list.ini") +
               ",与下载网址不符.")},
        {"an expired list",
         {.data = "frozen", .listExpires = kPast},
         "",
         error("更新URL(" + listUrl + ")文件已于" + kPast + "过期.")},
        {"an expired index",
         {.data = "frozen", .indexExpires = kPast},
         "",
         error("更新URL(" + indexUrl + ")文件已于" + kPast + "过期.")},
        {"an old list with the current index",
         {.data = "mixed", .listSerial = "5"},
         "",
         error("更新URL(" + listUrl + ")文件的序号5与索引文件的序号6不一致.")},
        {"an index without meta",
         {.data = "unbound", .indexMeta = false},
         "",
         error("更新URL(" + indexUrl +
               ")文件内meta项缺少url,签名的更新文件必须有url、serial和expires.")},
        {"a serial that is no number",
         {.data = "unbound", .serial = "6a"},
         "",
         error("更新URL(" + indexUrl + ")文件内meta项的serial不是十进制数.")},
        {"an expiry in local time",
         {.data = "unbound", .listExpires = "2099-01-01 00:00:00"},
         "",
         error("更新URL(" + listUrl +
               ")文件内meta项的expires不是UTC时间(如2027-01-31T00:00:00Z).")},
        {"the same publication again", {.data = "publication 5", .serial = "5"}, "", std::nullopt},
        {"a valid current list", {.data = "publication 6"}, "", std::nullopt},
    };
    configureKey(keyText());
    // The index and list pass through temporary files: here, where they can be seen.
    const fs::path temporary = m_scratch.path() / "tmp";
    fs::create_directories(temporary);
    const platform::testing::ScopedEnvironment tmpdir("TMPDIR", temporary.string());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(m_install / ".update-serials");
        fs::remove_all(m_install / "after");
        setWireText(m_record->g_url, indexUrl);
        publish({.data = "publication 5", .serial = "5"});
        ASSERT_EQ(UpdateWorkerThread(m_record), 0);
        ASSERT_EQ(lastAcceptedSerial(m_install, indexUrl).serial, 5u);
        const std::string serialsBefore = readFile(m_install / ".update-serials");
        fs::remove_all(m_install / "after");
        publish(c.publication);
        setWireText(m_record->g_url, c.taskUrl.empty() ? indexUrl : url(c.taskUrl));
        const auto webBefore = snapshot(m_web);
        update::testing::RecordingPresenter presenter;

        const int result = UpdateWorkerThread(m_record);

        EXPECT_EQ(snapshot(m_web), webBefore);
        EXPECT_THAT(snapshot(temporary), IsEmpty());
        if (c.refusal) {
            EXPECT_EQ(result, -1);
            EXPECT_THAT(presenter.shown(), ElementsAre(*c.refusal));
            EXPECT_EQ(readFile(m_install / "game.dat"), "publication 5");
            EXPECT_FALSE(fs::exists(m_install / "after"));
            EXPECT_EQ(readFile(m_install / ".update-serials"), serialsBefore);
        } else {
            EXPECT_EQ(result, 0);
            EXPECT_THAT(presenter.shown(), IsEmpty());
            EXPECT_EQ(readFile(m_install / "game.dat"), c.publication.data);
            EXPECT_TRUE(fs::is_directory(m_install / "after"));
            EXPECT_EQ(lastAcceptedSerial(m_install, indexUrl).serial,
                      std::stoull(c.publication.serial));
        }
    }
}

// A shared games folder lets others plant a file where the record of serials
// lies. A link there is neither followed nor replaced: the task stops, naming
// the file, before anything is installed, and the file it leads to stays.
TEST_F(SignedListTest, APlantedRecordOfSerialsStopsTheTaskAndIsNotFollowed) {
    const fs::path outside = m_scratch.path() / "outside.txt";
    writeFile(outside, "1 " + url("/index.ini") + "\n");
    fs::create_symlink(outside, m_install / ".update-serials");
    publishSignedList();
    configureKey(keyText());

    EXPECT_EQ(UpdateWorkerThread(m_record), -1);

    ASSERT_EQ(m_presenter.shown().size(), 1u);
    EXPECT_THAT(m_presenter.shown()[0].text,
                ::testing::StartsWith("读取" + (m_install / ".update-serials").string() +
                                      "失败,无法确认更新文件的序号."));
    EXPECT_FALSE(fs::exists(m_install / "game.dat"));
    EXPECT_TRUE(fs::is_symlink(m_install / ".update-serials"));
    EXPECT_EQ(readFile(outside), "1 " + url("/index.ini") + "\n");
}

} // namespace
