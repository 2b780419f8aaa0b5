/*
 * Checks idFromName, which gives nullopt unless the name starts with the exact prefix, letter for
 * letter. Otherwise it reads the rest as a signed decimal number: leading blanks are skipped,
 * reading stops at the first non-digit, and no digits at all give 0. The id is the low 16 bits of
 * the exact value, however large or negative.
 */
#include "lum2wui/document/name_number.h"

#include <gtest/gtest.h>

namespace lum2wui {
namespace {

// One name and the id expected from it; nullopt when the prefix does not match.
struct NameCase {
    const char* name;
    std::optional<std::uint16_t> id;
};

class ControlIdFromName : public ::testing::TestWithParam<NameCase> {};

// For example, "CTL65541" holds 65541, and 65541 - 65536 leaves 5; "CTL-65541" wraps to 2 * 65536
// - 65541 = 65531.
TEST_P(ControlIdFromName, KeepsLowSixteenBitsOfTheExactNumber) {
    const NameCase& c = GetParam();
    EXPECT_EQ(idFromName(c.name, kControlPrefix), c.id) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Names, ControlIdFromName,
    ::testing::Values(NameCase{"CTL5", 5}, NameCase{"CTL05", 5}, NameCase{"CTL65535", 65535},
                      NameCase{"CTL65536", 0}, NameCase{"CTL65541", 5},
                      NameCase{"CTL4294967301", 5},                // 2^32 + 5: no 32-bit clamp
                      NameCase{"CTL123456789012345678901", 27701}, // far beyond 64 bits
                      NameCase{"CTL-1", 65535}, NameCase{"CTL-65541", 65531}, NameCase{"CTL+7", 7},
                      NameCase{"CTL \t 12", 12}, NameCase{"CTL12abc", 12}, NameCase{"CTL", 0},
                      NameCase{"CTLx5", 0}, NameCase{"CTL-", 0}, NameCase{"CTL 5 6", 5},
                      // The prefix matches letter for letter.
                      NameCase{"ctl5", std::nullopt}, NameCase{"Ctl5", std::nullopt},
                      NameCase{"CT", std::nullopt}, NameCase{"", std::nullopt},
                      NameCase{" CTL5", std::nullopt}, NameCase{"IMG5", std::nullopt}));

// The same parsing as for controls, but keyed to the image prefix, so a control name is refused
// here.
TEST(ImageIdFromName, UsesTheImagePrefix) {
    EXPECT_EQ(idFromName("IMG3", kImagePrefix), 3);
    EXPECT_EQ(idFromName("IMG", kImagePrefix), 0);
    EXPECT_EQ(idFromName("IMG65539", kImagePrefix), 3);
    EXPECT_EQ(idFromName("img3", kImagePrefix), std::nullopt);
    EXPECT_EQ(idFromName("CTL3", kImagePrefix), std::nullopt);
}

} // namespace
} // namespace lum2wui
