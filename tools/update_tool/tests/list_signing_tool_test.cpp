// update-tool keygen, sign and check as programs: a key pair, signatures that
// OpenSSL and Update accept, and what check prints about signatures and the
// size and sha256 of entries.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tool_process.h"
#include "update/engine/lists/ed25519.h"
#include "update/engine/lists/list_signature.h"
#include "update/engine/lists/sha256.h"
#include "update/engine/lists/utc_time.h"
#include "update/engine/testing/download_fixture.h"
#include "update/engine/testing/http_test_servers.h"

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
    // Runs the command through the shell with all output discarded; only the exit status is used.
    // The folder is quoted, while `arguments` is passed to the shell as it stands.
    return std::system(("cd '" + folder.string() + "' && openssl " + arguments + " >/dev/null 2>&1")
                           .c_str()) == 0;
}

// Hex SHA-256 of `bytes`, in the form the lists' sha256= keys and check's output are compared
// against.
std::string sha256Of(const std::string& bytes) {
    update::Sha256Hasher hasher;
    hasher.add(bytes.data(), bytes.size());
    return update::toHex(hasher.finish());
}

// A web root with an index naming list.ini, and a folder the tool runs in
// (Update's directory for check).
class ListSigningToolTest : public ::testing::Test {
protected:
    // m_web is the server's root, so its files are fetched over loopback. m_here is the working
    // folder for keygen, sign and check.
    void SetUp() override {
        m_web = m_scratch.path() / "web";
        m_here = m_scratch.path() / "here";
        fs::create_directories(m_web);
        fs::create_directories(m_here);
        std::string error;
        m_server = update::test_servers::startFaultServer(m_web, error);
        ASSERT_TRUE(m_server) << error;
        // The index names list.ini by its served URL, with CRLF lines. game.dat holds the 9 bytes
        // that pinnedKeys' size=9 and digest describe.
        writeFile(m_web / "index.ini", "[config]\r\nother=" + m_server->url("/list.ini") + "\r\n");
        writeFile(m_web / "game.dat", "game data");
    }

    // Entries "action|srcfile|destfile|cmd" followed by their extra key lines.
    void publishList(const std::vector<std::string>& sections) const {
        // Sections become [list0], [list1], ... in order, and one more section with action=0
        // closes the list. Example: two sections give [list0], [list1] and a closing [list2].
        std::string text;
        int n = 0;
        for (const std::string& section : sections) {
            text += "[list" + std::to_string(n++) + "]\r\n" + section;
        }
        text += "[list" + std::to_string(n) + "]\r\naction=0\r\n";
        writeFile(m_web / "list.ini", text);
    }

    // The keys that pin game.dat down, as a signed list must give them.
    static std::string pinnedKeys() { return "size=9\r\nsha256=" + sha256Of("game data") + "\r\n"; }

    // An action=2 entry fetching the served game.dat into game.dat; extraKeys adds lines such as
    // size= and sha256=.
    std::string downloadSection(const std::string& extraKeys = {}) const {
        return "action=2\r\nsrcfile=" + m_server->url("/game.dat") + "\r\ndestfile=game.dat\r\n" +
               extraKeys;
    }

    update_tool_test::ToolRun tool(const std::vector<std::string>& args) const {
        return runTool(UPDATE_TOOL, args, m_here);
    }
    update_tool_test::ToolRun check() const {
        // check is given the index URL and version 1.0. It runs in m_here, where lumgame.lcf is
        // read when present.
        return tool({"check", m_server->url("/index.ini"), "1.0"});
    }
    // sign with a serial and expiry, for files published where the server serves them.
    update_tool_test::ToolRun sign(const std::string& key, const std::vector<std::string>& files,
                                   const std::string& serial = "7") const {
        // --base-url is the server root, so each FILE's URL is the root plus its name, e.g.
        // .../index.ini. This matches where the server serves the files in m_web.
        std::vector<std::string> args{
            "sign",       "--serial",         serial, "--expires", kExpires,
            "--base-url", m_server->url("/"), key};
        args.insert(args.end(), files.begin(), files.end());
        return tool(args);
    }

    // Far enough ahead that the TIME validator never finds it past.
    static constexpr const char* kExpires = "2099-01-01T00:00:00Z";

    update::test_servers::ScratchDirectory m_scratch;
    fs::path m_web;
    fs::path m_here;
    std::unique_ptr<update::test_servers::HttpTestServer> m_server;
};

TEST_F(ListSigningToolTest, KeygenSignAndCheckMakeASignedListThatVerifies) {
    publishList({downloadSection(pinnedKeys())});
    const auto keygen = tool({"keygen", "list-key.pem"});
    ASSERT_EQ(keygen.exitCode, 0) << keygen.stderrText;

    const fs::path privateKey = m_here / "list-key.pem";
    // keygen leaves the private key readable and writable by its owner only, with no group or
    // other bits.
    EXPECT_EQ(fs::status(privateKey).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    const auto key = update::Ed25519PrivateKey::fromPem(readFile(privateKey));
    ASSERT_TRUE(key);
    const std::string publicText = update::listKeyText(key->publicKey());
    // The .pub file holds the same key text as the printed UpdateListKey line, followed by a
    // newline.
    EXPECT_EQ(readFile(m_here / "list-key.pem.pub"), publicText + "\n");
    const std::vector<std::string> keyLines = linesOf(keygen.stdoutText, "UpdateListKey=");
    ASSERT_EQ(keyLines, std::vector<std::string>{"UpdateListKey=" + publicText});

    // What keygen printed goes under [GameSet]; sign writes FILE.sig beside FILE.
    writeFile(m_here / "lumgame.lcf", "[GameSet]\nUpdateSetPort=6123\n" + keyLines[0] + "\n");
    // Index and list are signed in one run, so both get serial 7 and the same expiry.
    const auto signing =
        sign(privateKey.string(), {(m_web / "index.ini").string(), (m_web / "list.ini").string()});
    ASSERT_EQ(signing.exitCode, 0) << signing.stderrText;
    EXPECT_TRUE(fs::exists(m_web / "index.ini.sig"));
    EXPECT_TRUE(fs::exists(m_web / "list.ini.sig"));

    // check finds lumgame.lcf in its working folder, so the key written above is what both files
    // are verified against.
    const auto verified = check();
    EXPECT_EQ(verified.exitCode, 0) << verified.stderrText;
    EXPECT_THAT(linesOf(verified.stdoutText, "signature:"),
                ::testing::ElementsAre(
                    "signature: index and list verified with UpdateListKey of ./lumgame.lcf"));
    // Where each file may be used, which publication it belongs to, and until when.
    EXPECT_THAT(verified.stdoutText, ContainsRegex("\nindex +" + m_server->url("/index.ini") +
                                                   " +serial 7 +expires 2099-01-01T00:00:00Z\n"));
    EXPECT_THAT(verified.stdoutText, ContainsRegex("\nlist +" + m_server->url("/list.ini") +
                                                   " +serial 7 +expires 2099-01-01T00:00:00Z\n"));
    // Checking accepts nothing: only a task records the serial it ran.
    EXPECT_FALSE(fs::exists(m_here / ".update-serials"));

    // The same list with one byte changed after signing.
    std::string list = readFile(m_web / "list.ini");
    // Capitalising the first "game.dat" changes one byte after signing, so the stored list.ini.sig
    // no longer matches the file.
    list[list.find("game.dat")] = 'G';
    writeFile(m_web / "list.ini", list);
    const auto refused = check();
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_THAT(refused.stderrText, HasSubstr("[错误] 更新URL(" + m_server->url("/list.ini") +
                                              ")文件签名验证失败,文件可能已被篡改."));
    // A failed verification prints no signature line at all, not a partial one.
    EXPECT_THAT(linesOf(refused.stdoutText, "signature:"), IsEmpty());
}

// Signatures checked by OpenSSL itself, for a key of keygen and one of
// `openssl genpkey`: nothing of ours on the verifying side.
TEST_F(ListSigningToolTest, SignaturesVerifyWithOpenSslForKeysOfKeygenAndOfOpenSsl) {
    ASSERT_EQ(tool({"keygen", "ours.pem"}).exitCode, 0);
    // A key OpenSSL made, to show sign reads keys it did not create.
    ASSERT_TRUE(openssl(m_here, "genpkey -algorithm ed25519 -out theirs.pem"));
    writeFile(m_here / "list.ini", "[list0]\r\naction=0\r\n");
    for (const std::string key : {"ours.pem", "theirs.pem"}) {
        SCOPED_TRACE(key);
        // Removed each round so the checks below see only this round's signature.
        fs::remove(m_here / "list.ini.sig");
        const auto signing = sign(key, {"list.ini"});
        ASSERT_EQ(signing.exitCode, 0) << signing.stderrText;
        EXPECT_EQ(signing.stdoutText, "signed list.ini: list.ini.sig\n");
        // OpenSSL derives the public key itself, decodes the Base64 signature, and verifies with
        // -rawin over the whole file. list.ini is verified as sign left it, with its [meta]
        // section.
        EXPECT_TRUE(openssl(m_here, "pkey -in " + key + " -pubout -out public.pem"));
        EXPECT_TRUE(openssl(m_here, "base64 -d -A -in list.ini.sig -out signature.bin"));
        EXPECT_TRUE(openssl(m_here, "pkeyutl -verify -pubin -inkey public.pem -rawin -in "
                                    "list.ini -sigfile signature.bin"));
        // The same signature must fail on other bytes, so the successful verification above is not
        // vacuous.
        writeFile(m_here / "other.ini", "[list0]\r\naction=1\r\n");
        EXPECT_FALSE(openssl(m_here, "pkeyutl -verify -pubin -inkey public.pem -rawin -in "
                                     "other.ini -sigfile signature.bin"));
    }
}

TEST_F(ListSigningToolTest, KeygenNeverWritesOverAKey) {
    // taken.pem stands for a whole existing key and half.pem.pub for a lone public half; keygen
    // must refuse both.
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
    // Neither file of a refused pair is created.
    EXPECT_FALSE(fs::exists(m_here / "taken.pem.pub"));
    EXPECT_FALSE(fs::exists(m_here / "half.pem"));
    EXPECT_EQ(readFile(m_here / "half.pem.pub"), "an older public key");
}

TEST_F(ListSigningToolTest, SignRefusesWhatIsNoEd25519KeyAndGoesOnPastAMissingFile) {
    // A P-256 key is a real PEM private key of another algorithm, which sign must still refuse.
    ASSERT_TRUE(openssl(m_here, "genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 "
                                "-out curve.pem"));
    ASSERT_EQ(tool({"keygen", "key.pem"}).exitCode, 0);
    writeFile(m_here / "list.ini", "[list0]\r\naction=0\r\n");
    // A wrong curve, a public key, a file that is no key, and a missing file all give the same
    // message and exit 1, and no signature is written.
    for (const std::string notAKey : {"curve.pem", "key.pem.pub", "list.ini", "missing.pem"}) {
        SCOPED_TRACE(notAKey);
        const auto run = sign(notAKey, {"list.ini"});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_THAT(run.stderrText, HasSubstr(notAKey + " is no unencrypted Ed25519 private key"));
        EXPECT_FALSE(fs::exists(m_here / "list.ini.sig"));
    }
    // missing.ini comes first, yet list.ini is still signed, and the run exits 1.
    const auto run = sign("key.pem", {"missing.ini", "list.ini"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.stderrText, HasSubstr("missing.ini cannot be read"));
    EXPECT_FALSE(fs::exists(m_here / "missing.ini.sig"));
    EXPECT_TRUE(fs::exists(m_here / "list.ini.sig"));
}

TEST_F(ListSigningToolTest, CheckPrintsSizeAndSha256WhereTheListGivesThem) {
    const std::string digest = sha256Of("game data");
    // Entry 0 gives both size and sha256, entry 1 neither, and entry 2 only size.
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
    // A key the entry lacks is shown as "-" in its column.
    EXPECT_THAT(run.stdoutText, ContainsRegex("\n1 +2 +" + source + " +game.dat +- +-\n"));
    EXPECT_THAT(run.stdoutText, ContainsRegex("\n2 +2 +" + source + " +game.dat +9 +-\n"));
    // What signing would refuse is named before the publisher tries.
    EXPECT_THAT(linesOf(run.stdoutText, "note:"),
                ::testing::ElementsAre("note: list1, list2 download without both size and "
                                       "sha256: signed, the list would be refused"));

    // A list without the keys is listed as it always was.
    publishList({downloadSection()});
    // With no entry giving size or sha256, check drops those two columns from the table.
    const auto plain = check();
    EXPECT_EQ(plain.exitCode, 0) << plain.stderrText;
    EXPECT_THAT(plain.stdoutText, ContainsRegex("\n# +action +srcfile +destfile +cmd\n"));
    EXPECT_THAT(plain.stdoutText, ContainsRegex("\n0 +2 +" + source + " +game.dat +\n"));
    EXPECT_THAT(linesOf(plain.stdoutText, "note:"),
                ::testing::ElementsAre("note: list0 download without both size and sha256: "
                                       "signed, the list would be refused"));
}

// A signature over a list whose download names no digest would vouch for
// whatever a server sends for it: sign refuses the list and names the entry.
TEST_F(ListSigningToolTest, SignRefusesAListWithADownloadThatNamesNoDigest) {
    ASSERT_EQ(tool({"keygen", "key.pem"}).exitCode, 0);
    // list1 gives size but no sha256, so the list cannot be signed.
    publishList({downloadSection(pinnedKeys()), downloadSection("size=9\r\n")});
    const std::string list = readFile(m_web / "list.ini");
    const std::string index = readFile(m_web / "index.ini");

    const auto run =
        sign("key.pem", {(m_web / "index.ini").string(), (m_web / "list.ini").string()});

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.stderrText, HasSubstr("[错误] 解析更新列表文件错误,list1下载文件但没有sha256项,"
                                          "签名的更新列表必须给出每个下载的size和sha256."));
    EXPECT_THAT(run.stderrText,
                HasSubstr("update-tool sign: " + (m_web / "list.ini").string() + " not signed"));
    // The refused list is left byte for byte as it was, with no [meta] added.
    EXPECT_EQ(readFile(m_web / "list.ini"), list);
    EXPECT_FALSE(fs::exists(m_web / "list.ini.sig"));
    // The index is signed all the same, as other files are when one fails.
    EXPECT_NE(readFile(m_web / "index.ini"), index);
    EXPECT_TRUE(fs::exists(m_web / "index.ini.sig"));
}

std::string metaOf(const std::string& file) {
    // Everything from the first [meta] to the end of the file. If there is none, find gives npos
    // and substr throws std::out_of_range.
    return file.substr(file.find("[meta]"));
}

TEST_F(ListSigningToolTest, SignWritesMetaOnceAndReplacesItWhenSigningAgain) {
    ASSERT_EQ(tool({"keygen", "key.pem"}).exitCode, 0);
    writeFile(m_here / "index.ini", "[config]\r\nother=http://cdn.example.com/g/list.ini\r\n");
    const std::string before = readFile(m_here / "index.ini");

    const auto first = tool({"sign", "--serial", "41", "--expires", "2030-06-01T12:00:00Z", "--url",
                             "http://cdn.example.com/g/index.ini", "key.pem", "index.ini"});
    ASSERT_EQ(first.exitCode, 0) << first.stderrText;
    const std::string signedOnce = readFile(m_here / "index.ini");
    // [meta] is appended after the existing text, with CRLF lines in the order url, serial,
    // expires.
    EXPECT_EQ(signedOnce, before + "[meta]\r\nurl=http://cdn.example.com/g/index.ini\r\n"
                                   "serial=41\r\nexpires=2030-06-01T12:00:00Z\r\n");

    // Re-signing before expiry: a new serial and a new time, one section still.
    const auto start = std::chrono::system_clock::now();
    // The base has no trailing slash; urlOf inserts one, giving the same URL the first --url run
    // wrote.
    const auto again = tool({"sign", "--serial", "42", "--valid-days", "30", "--base-url",
                             "http://cdn.example.com/g", "key.pem", "index.ini"});
    ASSERT_EQ(again.exitCode, 0) << again.stderrText;
    const std::string signedTwice = readFile(m_here / "index.ini");
    // The text before [meta] is unchanged, and the single check below shows the old section was
    // replaced, not added to.
    EXPECT_EQ(signedTwice.substr(0, before.size()), before);
    const std::string meta = metaOf(signedTwice);
    EXPECT_THAT(meta, ::testing::StartsWith("[meta]\r\nurl=http://cdn.example.com/g/index.ini\r\n"
                                            "serial=42\r\nexpires="));
    EXPECT_EQ(meta.find("[meta]", 1), std::string::npos);
    const auto expires = update::utcTimeFromText(
        meta.substr(meta.find("expires=") + 8, std::string("2030-06-01T12:00:00Z").size()));
    ASSERT_TRUE(expires);
    const auto thirtyDays = std::chrono::days(30);
    // The expiry lies between start plus 30 days and the end of the run plus 30 days, both floored
    // to whole seconds as sign floors now().
    EXPECT_GE(*expires, std::chrono::floor<std::chrono::seconds>(start + thirtyDays));
    EXPECT_LE(*expires, std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now() +
                                                                 thirtyDays));
    // The signature is over the file as it now is.
    const auto key = update::Ed25519PrivateKey::fromPem(readFile(m_here / "key.pem"));
    ASSERT_TRUE(key);
    const auto signature = update::signatureFromFileText(readFile(m_here / "index.ini.sig"));
    ASSERT_TRUE(signature);
    // The signature verifies over the file including the new section, so sign writes [meta] before
    // it signs.
    EXPECT_TRUE(update::verifyEd25519(key->publicKey(), signedTwice, *signature));
}

TEST_F(ListSigningToolTest, SignWantsASerialAnExpiryAndAUrl) {
    ASSERT_EQ(tool({"keygen", "key.pem"}).exitCode, 0);
    writeFile(m_here / "list.ini", "[list0]\r\naction=0\r\n");
    writeFile(m_here / "other.ini", "[list0]\r\naction=0\r\n");
    const std::vector<std::string> serial{"--serial", "3"};
    const std::vector<std::string> expires{"--expires", "2099-01-01T00:00:00Z"};
    const std::vector<std::string> url{"--url", "http://h/list.ini"};
    // Puts option groups after "sign", so each case below leaves out or changes exactly one group.
    const auto join = [](std::initializer_list<std::vector<std::string>> parts) {
        std::vector<std::string> args{"sign"};
        for (const auto& part : parts) {
            args.insert(args.end(), part.begin(), part.end());
        }
        return args;
    };
    const std::vector<std::string> files{"key.pem", "list.ini"};
    // Each case names an option that must appear in the complaint.
    const struct {
        const char* name;
        std::vector<std::string> args;
        const char* complaint;
    } cases[] = {
        {"no serial", join({expires, url, files}), "--serial"},
        {"no expiry", join({serial, url, files}), "--expires"},
        {"no URL", join({serial, expires, files}), "--url"},
        {"serial not a number", join({{"--serial", "x7"}, expires, url, files}), "--serial"},
        {"negative serial", join({{"--serial", "-1"}, expires, url, files}), "--serial"},
        {"expiry in local time", join({serial, {"--expires", "2099-01-01 00:00"}, url, files}),
         "--expires"},
        {"expiry passed", join({serial, {"--expires", "2001-01-01T00:00:00Z"}, url, files}),
         "--expires"},
        {"two expiries", join({serial, expires, {"--valid-days", "9"}, url, files}),
         "--valid-days"},
        {"no days", join({serial, {"--valid-days", "0"}, url, files}), "--valid-days"},
        {"one URL for two files", join({serial, expires, url, files, {"other.ini"}}), "--url"},
        {"two URLs", join({serial, expires, url, {"--base-url", "http://h/"}, files}),
         "--base-url"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = tool(c.args);
        // Every case exits 2, and list.ini stays unchanged with no .sig beside it: command-line
        // errors stop the run before any file is touched.
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_THAT(run.stderrText, HasSubstr(c.complaint));
        EXPECT_EQ(readFile(m_here / "list.ini"), "[list0]\r\naction=0\r\n");
        EXPECT_FALSE(fs::exists(m_here / "list.ini.sig"));
    }
}

// A list signed by other means than sign, with a download nothing pins down:
// check refuses it as Update would, naming the entry.
TEST_F(ListSigningToolTest, CheckRefusesASignedListWithADownloadThatNamesNoDigest) {
    ASSERT_EQ(tool({"keygen", "key.pem"}).exitCode, 0);
    const auto key = update::Ed25519PrivateKey::fromPem(readFile(m_here / "key.pem"));
    ASSERT_TRUE(key);
    writeFile(m_here / "lumgame.lcf",
              "[GameSet]\nUpdateListKey=" + update::listKeyText(key->publicKey()) + "\n");
    publishList({downloadSection("size=9\r\n")});
    for (const std::string name : {"index.ini", "list.ini"}) {
        // Both files are signed by hand with a valid [meta] and the trusted key, so the missing
        // sha256 is the only reason left for check to refuse.
        const std::string file = readFile(m_web / name) +
                                 "[meta]\r\nurl=" + m_server->url("/" + name) +
                                 "\r\nserial=1\r\nexpires=" + kExpires + "\r\n";
        writeFile(m_web / name, file);
        // signatureFileText gives the same .sig form that check reads for files signed by sign.
        writeFile(m_web / (name + ".sig"), update::signatureFileText(key->sign(file)));
    }

    const auto run = check();

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.stderrText, HasSubstr("[错误] 解析更新列表文件错误,list0下载文件但没有sha256项,"
                                          "签名的更新列表必须给出每个下载的size和sha256."));
    // Refusing the list also means no signature line is printed.
    EXPECT_THAT(linesOf(run.stdoutText, "signature:"), IsEmpty());
}

} // namespace
