/*
 * A test's seed is taken from LOBBY_TEST_SEED, or else from std::random_device, and is kept in a
 * gtest trace while a TestSeed lives.
 */
#include "platform/testing/test_seed.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <random>

namespace platform::testing {
namespace {

std::uint32_t chooseSeed() {
    const char* text = std::getenv(kTestSeedVariable);
    if (const auto given = parseTestSeed(text)) {
        return *given;
    }
    // A value that is set but does not parse fails the test, yet a random seed is still returned
    // so the test can run.
    if (text != nullptr && *text != '\0') {
        // A seed asked for but not understood would silently run another case.
        ADD_FAILURE() << kTestSeedVariable << "=\"" << text
                      << "\" is not a decimal number of at most 32 bits";
    }
    return std::random_device()();
}

} // namespace

std::optional<std::uint32_t> parseTestSeed(const char* text) {
    if (text == nullptr || *text == '\0') {
        return std::nullopt;
    }
    const char* end = text + std::strlen(text);
    std::uint32_t seed = 0;
    const auto [stop, error] = std::from_chars(text, end, seed);
    // from_chars takes no sign, space or trailing text. "12x" stops short of end, and "4294967296"
    // is out of range; both give nothing.
    if (error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return seed;
}

std::string seedTrace(std::uint32_t seed) {
    return std::string(kTestSeedVariable) + "=" + std::to_string(seed);
}

// m_value is declared before m_trace, so it is set before seedTrace reads it.
TestSeed::TestSeed()
    : m_value(chooseSeed())
    , m_trace(__FILE__, __LINE__, seedTrace(m_value)) {}

} // namespace platform::testing
