// Tasks whose Update directory holds UpdateListKey in lumgame.lcf: the index
// file and the update list are taken only with a signature beside each that
// verifies; without the key no signature is asked for.
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "update/engine/ed25519.h"
#include "update/engine/list_signature.h"
#include "update/engine/update_worker.h"
#include "worker_fixture.h"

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
using update::worker_testing::UpdateWorkerTest;

// Runs the worker against the fault server, with index.ini and list.ini signed by `.sig` files
// beside them and the public key configured through lumgame.lcf in the install directory.
class SignedListTest : public UpdateWorkerTest {
protected:
    void SetUp() override {
        UpdateWorkerTest::SetUp();
        // Each generated key is optional, and empty means generation failed; every test needs both
        // keys, the second to make signatures that must not verify.
        ASSERT_TRUE(m_key && m_otherKey);
        writeFile(m_web / "game.dat", "game data");
    }

    // A list that downloads game.dat and then makes the folder "after"; the last
    // source must exist for the list to pass its check.
    void publishSignedList() {
        publishList(
            {"2|" + url("/game.dat") + "|game.dat|", "1|" + url("/index.ini") + "|after|CRE"});
        // Signing has to follow publishList, because a signature covers the file's bytes when
        // sign() runs, and any later rewrite makes it stop verifying.
        sign("index.ini", *m_key);
        sign("list.ini", *m_key);
    }

    void sign(const std::string& name, const Ed25519PrivateKey& key) const {
        // Signs the whole content of the file in the web root and writes the result as
        // "<name>.sig" next to it, so the server serves it at "/<name>.sig".
        writeFile(m_web / (name + ".sig"), signatureFileText(key.sign(readFile(m_web / name))));
    }

    void configureKey(const std::string& value) const {
        // The value is written as given, so tests can also plant an empty or malformed key.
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
            // The first word of a log line is the method and the second is the path; the range
            // fields are ignored.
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

    // 0 is the worker's result for a task that ran; the failing cases below expect -1.
    EXPECT_EQ(UpdateWorkerThread(m_record), 0);

    EXPECT_THAT(m_presenter.shown(), IsEmpty());
    EXPECT_EQ(readFile(m_install / "game.dat"), "game data");
    EXPECT_TRUE(fs::is_directory(m_install / "after"));
    // Each signature is fetched after its file and before anything the file names.
    const std::vector<std::string> paths = requestedPaths();
    // The position of the first request for `path`; a path never requested gives paths.size(),
    // which is why the Contains checks come first.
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
    // Drops the last character of the signature file and appends CR LF instead.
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
             // Turns the 'a' of "after" into 'A': same length, and the list still parses, so only
             // the signature check can reject it.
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
             // Both signatures are genuine and made with m_key, so this checks that a signature is
             // bound to the content of its own file.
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
        // Each case gets its own presenter, which registers itself on construction and sets the
        // presenter to null when the iteration ends.
        update::testing::RecordingPresenter presenter;
        // Every case starts from a freshly published and signed list and the right key. In the
        // 31-byte case, the first 40 Base64 characters decode to 30 bytes and "AA==" to one more.
        publishSignedList();
        configureKey(keyText());
        // The server's request log grows across cases, so only the requests made after this count
        // belong to this case.
        const std::size_t requestsBefore = requestedPaths().size();
        c.spoil();

        EXPECT_EQ(UpdateWorkerThread(m_record), -1);

        EXPECT_THAT(presenter.shown(), ElementsAre(c.message));
        const std::vector<std::string> paths = requestedPaths();
        // Earlier cases and the fixture may have asked for other paths, so only this case's
        // requests are checked for game.dat.
        EXPECT_THAT(std::vector<std::string>(paths.begin() + requestsBefore, paths.end()),
                    ::testing::Not(Contains("/game.dat")));
        // No case succeeds, so neither the downloaded file nor the folder can be left over from an
        // earlier iteration.
        EXPECT_FALSE(fs::exists(m_install / "game.dat"));
        EXPECT_FALSE(fs::exists(m_install / "after"));
    }
}

// A broken key stops the task before it asks anything of any server.
TEST_F(SignedListTest, AnUnusableKeyStopsTheTaskBeforeTheIndex) {
    publishSignedList();
    // An empty UpdateListKey counts as a key that is present but unusable, not as no key, unlike
    // the cases where the key is absent.
    configureKey("");
    EXPECT_EQ(UpdateWorkerThread(m_record), -1);
    EXPECT_THAT(m_presenter.shown(),
                ElementsAre(error(
                    "lumgame.lcf内GameSet项UpdateListKey配置错误,不是Base64编码的Ed25519公钥.")));
    // Not even index.ini is requested.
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
        // The previous case ran successfully and created "after", and lumgame.lcf is removed so
        // that the nullopt case really has none.
        fs::remove(m_install / "lumgame.lcf");
        fs::remove_all(m_install / "after");
        if (c.config) {
            writeFile(m_install / "lumgame.lcf", *c.config);
        }
        // Signatures are published, and one does not even match: they are not looked at.
        publishSignedList();
        // Re-signs the list with the other key after publishing, so checking the signatures would
        // fail the task.
        sign("list.ini", *m_otherKey);

        EXPECT_EQ(UpdateWorkerThread(m_record), 0);

        EXPECT_THAT(m_presenter.shown(), IsEmpty());
        EXPECT_TRUE(fs::is_directory(m_install / "after"));
        for (const std::string& path : requestedPaths()) {
            EXPECT_FALSE(path.ends_with(".sig")) << path;
        }
    }
}

} // namespace
