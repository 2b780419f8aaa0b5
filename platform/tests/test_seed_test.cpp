/*
 * Tests the seed used by randomized tests. parseTestSeed accepts only plain decimal numbers that
 * fit in 32 bits. TestSeed takes its value from the LOBBY_TEST_SEED variable, adds the seed to any
 * failure reported while it lives, and fails the test itself when the variable holds no number.
 * SeedVariable changes the variable for the length of one block.
 */
#include "platform/testing/test_seed.h"

#include <cstdint>
#include <optional>
#include <string>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <stdlib.h>

namespace {

using platform::testing::kTestSeedVariable;
using platform::testing::parseTestSeed;
using platform::testing::TestSeed;

// Sets LOBBY_TEST_SEED for one test and restores what was there before.
class SeedVariable {
public:
    // The old value is saved before it is overwritten so the destructor can put it back.
    explicit SeedVariable(const char* value) {
        if (const char* old = ::getenv(kTestSeedVariable)) {
            m_old = old;
        }
        ::setenv(kTestSeedVariable, value, 1);
    }
    // If the variable was unset before, it is unset again instead of being left empty.
    ~SeedVariable() {
        if (m_old) {
            ::setenv(kTestSeedVariable, m_old->c_str(), 1);
        } else {
            ::unsetenv(kTestSeedVariable);
        }
    }
    SeedVariable(const SeedVariable&) = delete;
    SeedVariable& operator=(const SeedVariable&) = delete;

private:
    std::optional<std::string> m_old;
};

struct ParseCase {
    const char* text;
    std::optional<std::uint32_t> seed;
};

// Null, empty, signs, white space, hex prefixes and trailing text are all refused. 4294967295 is
// the largest accepted value, and one more overflows to nullopt.
TEST(TestSeed, ParsesOnlyDecimalNumbersOf32Bits) {
    const ParseCase cases[] = {
        {nullptr, std::nullopt},
        {"", std::nullopt},
        {"0", 0u},
        {"42", 42u},
        {"4294967295", 4294967295u},
        {"4294967296", std::nullopt},
        {"-1", std::nullopt},
        {"12x", std::nullopt},
        {" 12", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        EXPECT_EQ(parseTestSeed(c.text), c.seed);
    }
}

// Reading the seed twice from the same variable gives the same value both times.
TEST(TestSeed, TheVariableGivesTheSeedBack) {
    const SeedVariable variable("3141592653");
    EXPECT_EQ(TestSeed().value(), 3141592653u);
    EXPECT_EQ(TestSeed().value(), 3141592653u);
}

// EXPECT_NONFATAL_FAILURE passes only when the block reports exactly one non-fatal failure whose
// message contains the given text, so the seed's name and value must show up in the failure raised
// while it lives.
TEST(TestSeed, AFailureWhileTheSeedLivesNamesIt) {
    EXPECT_NONFATAL_FAILURE(
        {
            const SeedVariable variable("77");
            const TestSeed seed;
            ADD_FAILURE() << "the case failed";
        },
        "LOBBY_TEST_SEED=77");
}

// A variable that is not a number is quoted in the failure message.
TEST(TestSeed, ASeedThatIsNotANumberFailsTheTest) {
    EXPECT_NONFATAL_FAILURE(
        {
            const SeedVariable variable("seven");
            const TestSeed seed;
        },
        "LOBBY_TEST_SEED=\"seven\" is not a decimal number");
}

} // namespace
