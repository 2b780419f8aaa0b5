// The pieces of signed update lists without a network: Base64, Ed25519, the
// key in lumgame.lcf and the text of signature files.
#include "update/engine/lists/list_signature.h"

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/testing/test_files.h"
#include "update/engine/lists/base64.h"
#include "update/engine/lists/ed25519.h"

namespace {

namespace fs = std::filesystem;
using platform::testing::ScratchDirectory;
using platform::testing::writeFile;
using update::base64Decode;
using update::base64Encode;
using update::Ed25519PrivateKey;
using update::UpdateListKey;

TEST(Base64, EncodesAndDecodesTheStandardAlphabetWithFill) {
    const struct {
        std::string bytes;
        std::string text;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xfb\xff\xbf", 3), "+/+/"},
        {std::string("\0\0", 2), "AAA="},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(base64Encode(c.bytes), c.text);
        EXPECT_EQ(base64Decode(c.text), c.bytes) << c.text;
    }
}

TEST(Base64, RefusesEveryOtherSpellingOfAValue) {
    for (const std::string text : {
             "Zg",       // fill missing
             "Zg=",      // fill cut short
             "Zm9v====", // fill beyond the value
             "Zh==",     // stray bits under the fill ("Zg==" is the value)
             "Zm9",      // not a whole group
             " Zm9v",    // blanks
             "Zm9v\n",   // a line end
             "Zm 9v",    // a blank inside
             "Zm9v-_8=", // the URL alphabet
             "Zm=v",     // fill inside
         }) {
        EXPECT_EQ(base64Decode(text), std::nullopt) << text;
    }
    EXPECT_EQ(base64Decode(std::string("Zm9v\0\0\0\0", 8)), std::nullopt);
}

TEST(Ed25519, ASignatureVerifiesForItsMessageAndKeyOnly) {
    const auto key = Ed25519PrivateKey::generate();
    const auto other = Ed25519PrivateKey::generate();
    ASSERT_TRUE(key && other);
    const std::string message = "[list0]\r\naction=0\r\n";
    const update::Ed25519Signature signature = key->sign(message);
    EXPECT_TRUE(update::verifyEd25519(key->publicKey(), message, signature));

    std::string changed = message;
    changed[3] ^= 1;
    EXPECT_FALSE(update::verifyEd25519(key->publicKey(), changed, signature));
    EXPECT_FALSE(update::verifyEd25519(key->publicKey(), message + "\n", signature));
    EXPECT_FALSE(update::verifyEd25519(other->publicKey(), message, signature));
    update::Ed25519Signature flipped = signature;
    flipped[10] ^= 0x40;
    EXPECT_FALSE(update::verifyEd25519(key->publicKey(), message, flipped));
    EXPECT_TRUE(update::verifyEd25519(key->publicKey(), "", key->sign("")));
}

// RFC 8032, section 7.1, TEST 2: a signature made elsewhere verifies here.
TEST(Ed25519, AKnownSignatureVerifies) {
    const auto bytes = [](const std::string& hex) {
        std::string out;
        for (std::size_t i = 0; i < hex.size(); i += 2) {
            out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        }
        return out;
    };
    const std::string key =
        bytes("3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c");
    const std::string signature =
        bytes("92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da"
              "085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00");
    update::Ed25519PublicKey publicKey{};
    update::Ed25519Signature fixed{};
    std::copy(key.begin(), key.end(), publicKey.begin());
    std::copy(signature.begin(), signature.end(), fixed.begin());
    EXPECT_TRUE(update::verifyEd25519(publicKey, "\x72", fixed));
    EXPECT_FALSE(update::verifyEd25519(publicKey, "\x73", fixed));
}

TEST(Ed25519, APrivateKeySurvivesItsPemAndNothingElseReadsAsOne) {
    const auto key = Ed25519PrivateKey::generate();
    ASSERT_TRUE(key);
    const std::string pem = key->toPem();
    EXPECT_TRUE(pem.starts_with("-----BEGIN PRIVATE KEY-----\n")) << pem;
    const auto read = Ed25519PrivateKey::fromPem(pem);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->publicKey(), key->publicKey());
    EXPECT_TRUE(update::verifyEd25519(key->publicKey(), "list", read->sign("list")));

    EXPECT_FALSE(Ed25519PrivateKey::fromPem(""));
    EXPECT_FALSE(Ed25519PrivateKey::fromPem("not a key"));
    EXPECT_FALSE(Ed25519PrivateKey::fromPem(pem.substr(0, pem.size() / 2)));
    // A public key is no private key.
    EXPECT_FALSE(
        Ed25519PrivateKey::fromPem("-----BEGIN PUBLIC KEY-----\n"
                                   "MCowBQYDK2VwAyEAGb9ECWmEzf6FQbrBZ9w7lshQhqowtrbLDFw4rXAxZuE=\n"
                                   "-----END PUBLIC KEY-----\n"));
}

// lumgame.lcf as the lobby client writes it, with the lines given.
class ListKeyTest : public ::testing::Test {
protected:
    UpdateListKey readWith(const std::string& lines) const {
        writeFile(m_config, lines);
        return update::readUpdateListKey(m_config.string());
    }

    ScratchDirectory m_folder;
    fs::path m_config = m_folder.path() / "lumgame.lcf";
};

TEST_F(ListKeyTest, ReadsTheKeyOrTellsWhyThereIsNone) {
    const auto key = Ed25519PrivateKey::generate();
    ASSERT_TRUE(key);
    const std::string text = update::listKeyText(key->publicKey());
    ASSERT_EQ(text.size(), 44u);
    using State = UpdateListKey::State;
    const struct {
        const char* name;
        std::string lines;
        State state;
    } cases[] = {
        {"key", "[GameSet]\nUpdateSetPort=6123\nUpdateListKey=" + text + "\n", State::Present},
        {"names without case, blanks", "[gameset]\nupdatelistkey = " + text + "  \n",
         State::Present},
        {"no key", "[GameSet]\nUpdateSetPort=6123\n", State::Absent},
        {"key of another section", "[Other]\nUpdateListKey=" + text + "\n", State::Absent},
        {"empty file", "", State::Absent},
        {"empty value", "[GameSet]\nUpdateListKey=\n", State::Invalid},
        {"not Base64", "[GameSet]\nUpdateListKey=" + text.substr(0, 43) + "!\n", State::Invalid},
        {"fill missing", "[GameSet]\nUpdateListKey=" + text.substr(0, 43) + "\n", State::Invalid},
        {"31 bytes", "[GameSet]\nUpdateListKey=" + base64Encode(std::string(31, 'k')) + "\n",
         State::Invalid},
        {"33 bytes", "[GameSet]\nUpdateListKey=" + base64Encode(std::string(33, 'k')) + "\n",
         State::Invalid},
        {"a private key's PEM line", "[GameSet]\nUpdateListKey=-----BEGIN PRIVATE KEY-----\n",
         State::Invalid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const UpdateListKey read = readWith(c.lines);
        EXPECT_EQ(read.state, c.state);
        if (c.state == State::Present) {
            EXPECT_EQ(read.key, key->publicKey());
        }
    }
}

TEST_F(ListKeyTest, AMissingFileHasNoKeyAndAnUnreadableOneIsNotTakenForNone) {
    EXPECT_EQ(update::readUpdateListKey(m_config.string()).state, UpdateListKey::State::Absent);
    EXPECT_FALSE(fs::exists(m_config));
    fs::create_directory(m_config);
    EXPECT_EQ(update::readUpdateListKey(m_config.string()).state, UpdateListKey::State::Unreadable);
}

TEST(SignatureFile, HoldsTheSignatureOnOneLine) {
    const auto key = Ed25519PrivateKey::generate();
    ASSERT_TRUE(key);
    const update::Ed25519Signature signature = key->sign("index");
    const std::string text = update::signatureFileText(signature);
    ASSERT_EQ(text.size(), 89u);
    EXPECT_EQ(text.back(), '\n');
    const std::string line = text.substr(0, 88);

    for (const std::string& accepted : {text, line, line + "\r\n", line + " \t\n\n"}) {
        EXPECT_EQ(update::signatureFromFileText(accepted), signature) << accepted;
    }
    for (const std::string& refused :
         {std::string(), " " + line, line + "\nsecond line\n", base64Encode(std::string(63, 's')),
          base64Encode(std::string(65, 's')), std::string("\xef\xbb\xbf") + line}) {
        EXPECT_EQ(update::signatureFromFileText(refused), std::nullopt) << refused;
    }
    EXPECT_EQ(update::signatureUrl("http://127.0.0.1/list.ini"), "http://127.0.0.1/list.ini.sig");
}

} // namespace
