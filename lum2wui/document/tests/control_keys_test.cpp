/*
 * Tests the table of skin control keys: the order `controlKeys` lists them in, that
 * `controlKeysOnAdd` is the same list without its last key, how `storedValue` narrows a raw int
 * under each `ValueRule`, and that `setField` and `fieldValue` each touch exactly one field of a
 * `_struct_ctl`. The field tests walk the whole key table, so they cover every key in it without
 * naming any.
 */
#include "lum2wui/document/control_keys.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace lum2wui {
namespace {

// Collects each key's name in table order, so a whole list compares with one EXPECT_EQ.
std::vector<std::string> names(std::span<const ControlKey> keys) {
    std::vector<std::string> result;
    for (const ControlKey& key : keys) {
        result.emplace_back(key.name);
    }
    return result;
}

TEST(ControlKeys, ComeInTheOrderSkinFilesListThem) {
    const std::vector<std::string> expected{
        "CTLTYPE",    "IMG",          "IMGX",         "IMGY",           "IMGW",
        "IMGH",       "CTLX",         "CTLY",         "CTLW",           "CTLH",
        "CTLALIGN",   "CTLVISIBLE",   "BNSTATECOUNT", "DBDEFAULTSTATE", "ADJUSTPOSITION",
        "ADJUSTSIZE", "WINSPLITTYPE", "WINSPLITX1",   "WINSPLITX2",     "WINSPLITY1",
        "WINSPLITY2", "NEEDSETRGN"};
    EXPECT_EQ(names(controlKeys()), expected);
    // The add list is the full list minus its final key, NEEDSETRGN.
    std::vector<std::string> onAdd = expected;
    onAdd.pop_back();
    EXPECT_EQ(names(controlKeysOnAdd()), onAdd);
}

// One row: the rule, the raw input and the 16-bit value it must be stored as.
struct ValueCase {
    ValueRule rule;
    std::int32_t raw;
    std::uint16_t stored;
};

class StoredValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(StoredValue, KeepsLowBitsOrAFlag) {
    const ValueCase& c = GetParam();
    EXPECT_EQ(storedValue(c.rule, c.raw), c.stored) << c.raw;
}

// Low16 keeps the low 16 bits (65541 is 0x10005 and gives 5, -1 gives 65535, INT32_MIN gives 0).
// Low8 keeps the low 8 bits (257 gives 1, 256 gives 0). Flag gives 1 for any nonzero value, 256
// and -1 included.
INSTANTIATE_TEST_SUITE_P(
    Rules, StoredValue,
    ::testing::Values(ValueCase{ValueRule::Low16, 65541, 5}, ValueCase{ValueRule::Low16, -1, 65535},
                      ValueCase{ValueRule::Low16, 65535, 65535},
                      ValueCase{ValueRule::Low16, INT32_MIN, 0},
                      ValueCase{ValueRule::Low16, INT32_MAX, 65535},
                      ValueCase{ValueRule::Low8, 257, 1}, ValueCase{ValueRule::Low8, 255, 255},
                      ValueCase{ValueRule::Low8, -1, 255}, ValueCase{ValueRule::Low8, 256, 0},
                      ValueCase{ValueRule::Flag, 0, 0}, ValueCase{ValueRule::Flag, 1, 1},
                      ValueCase{ValueRule::Flag, 256, 1}, ValueCase{ValueRule::Flag, -1, 1}));

// Every key fills its own field, and writing gives back what reading stored.
TEST(ControlKeys, EachKeyFillsItsOwnField) {
    for (const ControlKey& key : controlKeys()) {
        // A fresh zeroed record for each key, so any nonzero field other than the one set shows a
        // stray write.
        _struct_ctl record{};
        setField(record, key, 1);
        EXPECT_EQ(fieldValue(record, key), 1) << key.name;
        for (const ControlKey& other : controlKeys()) {
            // Entries of the same table are told apart by address, not by name.
            if (&other != &key) {
                EXPECT_EQ(fieldValue(record, other), 0) << key.name << " touched " << other.name;
            }
        }
    }
}

TEST(ControlKeys, WideFieldsKeepSixteenBitsAndNarrowOnesEight) {
    for (const ControlKey& key : controlKeys()) {
        _struct_ctl record{};
        // 0x12345 has bits above the sixteenth, so Low16 keeps 0x2345, Low8 keeps 0x45 and a Flag
        // becomes 1.
        setField(record, key, 0x12345);
        const std::int32_t expected = key.rule == ValueRule::Low16  ? 0x2345
                                      : key.rule == ValueRule::Low8 ? 0x45
                                                                    : 1;
        EXPECT_EQ(fieldValue(record, key), expected) << key.name;
    }
}

} // namespace
} // namespace lum2wui
