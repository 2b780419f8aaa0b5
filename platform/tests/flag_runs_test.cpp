/*
 * Tests forEachRunOfOnes, which calls back once per maximal run of 1 flags, from left to right,
 * with the run as a half-open range [begin, end). Each case is written as a string of '1' and '0'
 * and turned into bytes first.
 */
#include "platform/flag_runs.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Runs = std::vector<std::pair<std::size_t, std::size_t>>;

struct FlagCase {
    const char* flags; // '1' and '0'
    Runs expected;
};

TEST(FlagRuns, EveryRunOfOnesIsReportedOnceLeftToRight) {
    // The ranges are half-open: "0110" gives {1, 3}, because the run starts at index 1 and its
    // last 1 is at index 2.
    const FlagCase cases[] = {
        {"", {}},
        {"0000", {}},
        {"1111", {{0, 4}}},
        {"0110", {{1, 3}}},
        {"1001", {{0, 1}, {3, 4}}},
        {"10101", {{0, 1}, {2, 3}, {4, 5}}},
        {"0011100111", {{2, 5}, {7, 10}}},
    };
    for (const FlagCase& test : cases) {
        SCOPED_TRACE(test.flags);
        std::vector<std::uint8_t> flags;
        for (const char c : std::string(test.flags)) {
            flags.push_back(c == '1' ? 1 : 0);
        }
        Runs found;
        platform::forEachRunOfOnes(
            flags.data(), flags.size(),
            [&found](std::size_t begin, std::size_t end) { found.emplace_back(begin, end); });
        EXPECT_EQ(found, test.expected);
    }
}

} // namespace
