#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "update/engine/lists/sha256.h"

namespace {

using update::Sha256Hasher;

std::string hashOf(std::string_view text) {
    Sha256Hasher hasher;
    hasher.add(text.data(), text.size());
    return update::toHex(hasher.finish());
}

TEST(Sha256, KnownDigests) {
    // FIPS 180-2 examples.
    EXPECT_EQ(hashOf(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(hashOf("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Sha256, PiecesHashAsTheWholeAndFinishStartsAfresh) {
    const std::string text(100'000, 'q');
    Sha256Hasher hasher;
    for (std::size_t at = 0; at < text.size(); at += 997) {
        hasher.add(text.data() + at, std::min<std::size_t>(997, text.size() - at));
    }
    EXPECT_EQ(update::toHex(hasher.finish()), hashOf(text));
    hasher.add("abc", 3);
    EXPECT_EQ(update::toHex(hasher.finish()), hashOf("abc"));
    hasher.add("xyz", 3);
    hasher.reset();
    EXPECT_EQ(update::toHex(hasher.finish()), hashOf(""));
}

TEST(Sha256, HexRoundTripsAndRefusesWhatIsNotADigest) {
    const std::string good = hashOf("abc");
    const auto digest = update::sha256FromHex(good);
    ASSERT_TRUE(digest);
    EXPECT_EQ(update::toHex(*digest), good);

    std::string upper = good;
    upper[0] = 'B';
    const std::string refused[] = {
        "", good.substr(1), good + "0", upper, std::string(63, '0') + "g", std::string(64, ' ')};
    for (const std::string& text : refused) {
        EXPECT_FALSE(update::sha256FromHex(text)) << '"' << text << '"';
    }
}

} // namespace
