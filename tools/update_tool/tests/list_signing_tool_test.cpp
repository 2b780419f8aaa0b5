// update-tool keygen, sign and check as programs: a key pair, signatures that
// OpenSSL and Update accept, and what check prints about signatures and the
// size and sha256 of entries.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tool_process.h"
#include "update/engine/ed25519.h"
#include "update/engine/list_signature.h"
#include "update/engine/sha256.h"
#include "update/engine/tests/download_fixture.h"
#include "update/engine/tests/http_test_servers.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::readFile;
using platform::testing::writeFile;
using ::testing::ContainsRegex;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using update_tool_test::linesOf;
using update_tool_test::runTool;

// The openssl program with `arguments`, run in `folder`; true when it succeeded.
bool openssl(const fs::path& folder, const std::string& arguments) {
    return std::system(("cd '" + folder.string() + "' && openssl " + arguments + " >/dev/null 2>&1")
                           .c_str()) == 0;
}

std::string sha256Of(const std::string& bytes) {
    update::Sha256Hasher hasher;
    hasher.add(bytes.data(), bytes.size());
    return update::toHex(hasher.finish());
}

// A web root with an index naming list.ini, and a folder the tool runs in
// (Update's directory for check).
class ListSigningToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_web = m_scratch.path() / "web";
        m_here = m_scratch.path() / "here";
        fs::create_directories(m_web);
        fs::create_directories(m_here);
        std::string error;
        m_server = update::test_servers::startFaultServer(m_web, error);
        ASSERT_TRUE(m_server) << error;
        writeFile(m_web / "index.ini", "[config]\r\nother=" + m_server->url("/list.ini") + "\r\n");
        writeFile(m_web / "game.dat", "game data");
    }

    // Entries "action|srcfile|destfile|cmd" followed by their extra key lines.
    void publishList(const std::vector<std::string>& sections) const {
        std::string text;
        int n = 0;
        for (const std::string& section : sections) {
            text += "[list" + std::to_string(n++) + "]\r\n" + section;
        }
        text += "[list" + std::to_string(n) + "]\r\naction=0\r\n";
        writeFile(m_web / "list.ini", text);
    }

    std::string downloadSection(const std::string& extraKeys = {}) const {
        return "action=2\r\nsrcfile=" + m_server->url("/game.dat") + "\r\ndestfile=game.dat\r\n" +
               extraKeys;
    }

    update_tool_test::ToolRun tool(const std::vector<std::string>& args) const {
        return runTool(UPDATE_TOOL, args, m_here);
    }
    update_tool_test::ToolRun check() const {
        return tool({"check", m_server->url("/index.ini"), "1.0"});
    }

    update::test_servers::ScratchDirectory m_scratch;
    fs::path m_web;
    fs::path m_here;
    std::unique_ptr<update::test_servers::HttpTestServer> m_server;
};

TEST_F(ListSigningToolTest, KeygenSignAndCheckMakeASignedListThatVerifies) {
    publishList({downloadSection()});
    const auto keygen = tool({"keygen", "list-key.pem"});
    ASSERT_EQ(keygen.exitCode, 0) << keygen.stderrText;

    const fs::path privateKey = m_here / "list-key.pem";
    EXPECT_EQ(fs::status(privateKey).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    const auto key = update::Ed25519PrivateKey::fromPem(readFile(privateKey));
    ASSERT_TRUE(key);
    const std::string publicText = update::listKeyText(key->publicKey());
    EXPECT_EQ(readFile(m_here / "list-key.pem.pub"), publicText + "\n");
    const std::vector<std::string> keyLines = linesOf(keygen.stdoutText, "UpdateListKey=");
    ASSERT_EQ(keyLines, std::vector<std::string>{"UpdateListKey=" + publicText});

    // What keygen printed goes under [GameSet]; sign writes FILE.sig beside FILE.
    writeFile(m_here / "lumgame.lcf", "[GameSet]\nUpdateSetPort=6123\n" + keyLines[0] + "\n");
    const auto sign = tool({"sign", privateKey.string(), (m_web / "index.ini").string(),
                            (m_web / "list.ini").string()});
    ASSERT_EQ(sign.exitCode, 0) << sign.stderrText;
    EXPECT_TRUE(fs::exists(m_web / "index.ini.sig"));
    EXPECT_TRUE(fs::exists(m_web / "list.ini.sig"));

    const auto verified = check();
    EXPECT_EQ(verified.exitCode, 0) << verified.stderrText;
    EXPECT_THAT(linesOf(verified.stdoutText, "signature:"),
                ::testing::ElementsAre(
                    "signature: index and list verified with UpdateListKey of ./lumgame.lcf"));

    // The same list with one byte changed after signing.
    std::string list = readFile(m_web / "list.ini");
    list[list.find("game.dat")] = 'G';
    writeFile(m_web / "list.ini", list);
    const auto refused = check();
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_THAT(refused.stderrText, HasSubstr("[错误] 更新URL(" + m_server->url("/list.ini") +
                                              ")文件签名验证失败,文件可能已被篡改."));
    EXPECT_THAT(linesOf(refused.stdoutText, "signature:"), IsEmpty());
}

// Signatures checked by OpenSSL itself, for a key of keygen and one of
// `openssl genpkey`: nothing of ours on the verifying side.
TEST_F(ListSigningToolTest, SignaturesVerifyWithOpenSslForKeysOfKeygenAndOfOpenSsl) {
    ASSERT_EQ(tool({"keygen", "ours.pem"}).exitCode, 0);
    ASSERT_TRUE(openssl(m_here, "genpkey -algorithm ed25519 -out theirs.pem"));
    writeFile(m_here / "list.ini", "[list0]\r\naction=0\r\n");
    for (const std::string key : {"ours.pem", "theirs.pem"}) {
        SCOPED_TRACE(key);
        fs::remove(m_here / "list.ini.sig");
        const auto sign = tool({"sign", key, "list.ini"});
        ASSERT_EQ(sign.exitCode, 0) << sign.stderrText;
        EXPECT_EQ(sign.stdoutText, "signed list.ini: list.ini.sig\n");
        EXPECT_TRUE(openssl(m_here, "pkey -in " + key + " -pubout -out public.pem"));
        EXPECT_TRUE(openssl(m_here, "base64 -d -A -in list.ini.sig -out signature.bin"));
        EXPECT_TRUE(openssl(m_here, "pkeyutl -verify -pubin -inkey public.pem -rawin -in "
                                    "list.ini -sigfile signature.bin"));
        writeFile(m_here / "other.ini", "[list0]\r\naction=1\r\n");
        EXPECT_FALSE(openssl(m_here, "pkeyutl -verify -pubin -inkey public.pem -rawin -in "
                                     "other.ini -sigfile signature.bin"));
    }
}

TEST_F(ListSigningToolTest, KeygenNeverWritesOverAKey) {
    writeFile(m_here / "taken.pem", "an older key");
    writeFile(m_here / "half.pem.pub", "an older public key");
    for (const std::string name : {"taken.pem", "half.pem"}) {
        SCOPED_TRACE(name);
        const auto run = tool({"keygen", name});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_THAT(run.stderrText, HasSubstr("exists; not written over"));
        EXPECT_THAT(run.stdoutText, IsEmpty());
    }
    EXPECT_EQ(readFile(m_here / "taken.pem"), "an older key");
    EXPECT_FALSE(fs::exists(m_here / "taken.pem.pub"));
    EXPECT_FALSE(fs::exists(m_here / "half.pem"));
    EXPECT_EQ(readFile(m_here / "half.pem.pub"), "an older public key");
}

TEST_F(ListSigningToolTest, SignRefusesWhatIsNoEd25519KeyAndGoesOnPastAMissingFile) {
    ASSERT_TRUE(openssl(m_here, "genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 "
                                "-out curve.pem"));
    ASSERT_EQ(tool({"keygen", "key.pem"}).exitCode, 0);
    writeFile(m_here / "list.ini", "[list0]\r\naction=0\r\n");
    for (const std::string notAKey : {"curve.pem", "key.pem.pub", "list.ini", "missing.pem"}) {
        SCOPED_TRACE(notAKey);
        const auto run = tool({"sign", notAKey, "list.ini"});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_THAT(run.stderrText, HasSubstr(notAKey + " is no unencrypted Ed25519 private key"));
        EXPECT_FALSE(fs::exists(m_here / "list.ini.sig"));
    }
    const auto run = tool({"sign", "key.pem", "missing.ini", "list.ini"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.stderrText, HasSubstr("missing.ini cannot be read"));
    EXPECT_FALSE(fs::exists(m_here / "missing.ini.sig"));
    EXPECT_TRUE(fs::exists(m_here / "list.ini.sig"));
}

TEST_F(ListSigningToolTest, CheckPrintsSizeAndSha256WhereTheListGivesThem) {
    const std::string digest = sha256Of("game data");
    publishList({downloadSection("size=9\r\nsha256=" + digest + "\r\n"), downloadSection(),
                 downloadSection("size=9\r\n")});
    const auto run = check();
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_THAT(
        linesOf(run.stdoutText, "signature:"),
        ::testing::ElementsAre("signature: not checked, no UpdateListKey in ./lumgame.lcf"));
    const std::string source = m_server->url("/game.dat");
    EXPECT_THAT(run.stdoutText,
                ContainsRegex("\n# +action +srcfile +destfile +cmd +size +sha256\n"));
    EXPECT_THAT(run.stdoutText,
                ContainsRegex("\n0 +2 +" + source + " +game.dat +9 +" + digest + "\n"));
    EXPECT_THAT(run.stdoutText, ContainsRegex("\n1 +2 +" + source + " +game.dat +- +-\n"));
    EXPECT_THAT(run.stdoutText, ContainsRegex("\n2 +2 +" + source + " +game.dat +9 +-\n"));

    // A list without the keys is listed as it always was.
    publishList({downloadSection()});
    const auto plain = check();
    EXPECT_EQ(plain.exitCode, 0) << plain.stderrText;
    EXPECT_THAT(plain.stdoutText, ContainsRegex("\n# +action +srcfile +destfile +cmd\n"));
    EXPECT_THAT(plain.stdoutText, ::testing::Not(HasSubstr("sha256")));
}

} // namespace
