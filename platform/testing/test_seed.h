#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace platform::testing {

// The environment variable that gives a test its seed back.
inline constexpr const char* kTestSeedVariable = "LOBBY_TEST_SEED";

// The seed named by `text` (LOBBY_TEST_SEED's value): a decimal number that fits
// 32 bits. Nothing for no text, or for text that is not such a number.
std::optional<std::uint32_t> parseTestSeed(const char* text);

// "LOBBY_TEST_SEED=N": how the seed appears in a failing test's output, ready to
// be put in front of the test's command to repeat the run.
std::string seedTrace(std::uint32_t seed);

// The seed of a test that uses random numbers: the one LOBBY_TEST_SEED names, or
// else a fresh one each run. While the object lives, every failure on the thread
// that made it carries "LOBBY_TEST_SEED=N" in its message.
class TestSeed {
public:
    TestSeed();
    TestSeed(const TestSeed&) = delete;
    TestSeed& operator=(const TestSeed&) = delete;

    std::uint32_t value() const { return m_value; }

private:
    std::uint32_t m_value;
    ::testing::ScopedTrace m_trace;
};

} // namespace platform::testing
