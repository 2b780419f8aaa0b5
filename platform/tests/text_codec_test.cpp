/*
 * Tests text conversion between UTF-8 and GBK as code page 936, decoding UTF-16 in either byte
 * order, UTF-8 well-formedness checks and decoding names of unknown encoding. Exact cases are
 * written byte by byte, the whole GBK double-byte grid is round-tripped, and seeded random bytes
 * check output bounds. Undecodable legacy bytes become U+FFFD, while invalid or unmappable UTF-8
 * becomes '?'.
 */
#include "platform/text_codec.h"

#include <cstddef>
#include <random>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "platform/testing/test_seed.h"

namespace {

using platform::legacyFromUtf8;
using platform::utf8FromLegacy;

struct CodecCase {
    const char* name;
    std::string utf8;
    std::string legacy;
};

// GBK bytes written out by hand, so a wrong code page cannot agree with itself.
const CodecCase kValidText[] = {
    {"empty", "", ""},
    {"ascii", "http://host/a b?c=1", "http://host/a b?c=1"},
    {"chinese", "执行命令:", "\xD6\xB4\xD0\xD0\xC3\xFC\xC1\xEE:"},
    {"error caption", "错误", "\xB4\xED\xCE\xF3"},
    {"mixed", "a提示b",
     "a\xCC\xE1\xCA\xBE"
     "b"},
    {"euro of code page 936", "\xE2\x82\xAC", "\x80"},
    {"embedded nul", std::string("a\0b", 3), std::string("a\0b", 3)},
};

// The same table is checked in both directions, so each pair must convert exactly both ways.
TEST(TextCodec, ValidTextConvertsBothWaysExactly) {
    for (const auto& c : kValidText) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(legacyFromUtf8(c.utf8), c.legacy);
        EXPECT_EQ(utf8FromLegacy(c.legacy), c.utf8);
    }
}

TEST(TextCodec, EveryDoubleByteCharacterRoundTrips) {
    // Walk the whole GBK double-byte grid: whatever decodes to a real character
    // must encode back to the very same two bytes.
    int checked = 0;
    // Lead bytes 0x81 to 0xFE and trail bytes 0x40 to 0xFE without 0x7F give 126 × 190 = 23,940
    // pairs to try.
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F) {
                continue;
            }
            const std::string legacy{static_cast<char>(lead), static_cast<char>(trail)};
            const std::string utf8 = utf8FromLegacy(legacy);
            // A pair that decodes to U+FFFD (bytes EF BF BD) has no character and is skipped.
            if (utf8.find("\xEF\xBF\xBD") != std::string::npos) {
                continue; // unassigned code point
            }
            // ASSERT ends the test at the first mismatch instead of reporting thousands of them.
            ASSERT_EQ(legacyFromUtf8(utf8), legacy) << std::hex << lead << ' ' << trail;
            ++checked;
        }
    }
    // The count shows the walk really converted most pairs and did not pass by skipping almost all
    // of them.
    EXPECT_GT(checked, 20000); // GBK assigns about 21,900 double-byte characters
}

struct InvalidCase {
    const char* name;
    std::string input;
    std::string expected;
};

// A bad trail byte is not swallowed: in "\xB4\x20z" the lead gives U+FFFD and 0x20 is then read as
// a space.
TEST(TextCodec, InvalidLegacyBytesBecomeReplacementCharacters) {
    const InvalidCase cases[] = {
        {"lead byte at end", "ab\xB4", "ab\xEF\xBF\xBD"},
        {"lone 0xFF",
         "\xFF"
         "x",
         "\xEF\xBF\xBDx"},
        {"bad trail then ascii", "\xB4\x20z", "\xEF\xBF\xBD z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(utf8FromLegacy(c.input), c.expected);
    }
}

// A truncated sequence gives one '?', but the overlong "\xC0\xAF" gives one per byte. A
// well-formed emoji with no GBK form and the three-byte surrogate half each give a single '?'.
TEST(TextCodec, InvalidOrUnmappableUtf8BecomesQuestionMarks) {
    const InvalidCase cases[] = {
        {"stray continuation byte",
         "a\x80"
         "b",
         "a?b"},
        {"truncated sequence at end", "a\xE9\x94", "a?"},
        {"truncated sequence before ascii", "\xE9\x94x", "?x"},
        {"overlong encoding", "\xC0\xAF", "??"},
        {"emoji has no GBK form", "x\xF0\x9F\x98\x80y", "x?y"},
        {"surrogate half", "\xED\xA0\x80", "?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(legacyFromUtf8(c.input), c.expected);
    }
}

struct Utf16Case {
    const char* name;
    std::string littleEndian; // the code units in little-endian order
    std::string utf8;
};

// Swaps the bytes of every code unit; an odd byte at the end stays where it is.
std::string bigEndian(std::string units) {
    // Stops while a full pair is left, so an odd final byte keeps its place.
    for (std::size_t i = 0; i + 1 < units.size(); i += 2) {
        std::swap(units[i], units[i + 1]);
    }
    return units;
}

// Written out by hand, code unit by code unit.
TEST(TextCodec, Utf16InEitherByteOrderBecomesUtf8) {
    using namespace std::string_literals;
    // U+FFFD encoded in UTF-8.
    const std::string replacement = "\xEF\xBF\xBD";
    // Each entry is written as little-endian code units: "\x3D\xD8\x00\xDE" is D83D DE00, a
    // surrogate pair that makes the four-byte U+1F600. A byte-order mark inside the text is
    // decoded as U+FEFF, not dropped. Lone surrogates and an odd final byte each become U+FFFD.
    const Utf16Case cases[] = {
        {"empty", "", ""},
        {"ascii", "a\0=\0"s, "a="},
        {"chinese", "\x93\x8F\x87\x65"s, "输文"},
        {"line ends kept", "[\0\r\0\n\0"s, "[\r\n"},
        {"pair beyond the basic plane", "\x3D\xD8\x00\xDE"s, "\xF0\x9F\x98\x80"},
        {"mark inside the text is a character", "\xFF\xFEx\0"s, "\xEF\xBB\xBFx"},
        {"nul kept", "a\0\0\0b\0"s, "a\0b"s},
        {"lone high surrogate", "\x3D\xD8x\0"s, replacement + "x"},
        {"lone low surrogate", "x\0\x00\xDE"s, "x" + replacement},
        {"high surrogate at the end", "x\0\x3D\xD8"s, "x" + replacement},
        {"odd byte at the end", "x\0y"s, "x" + replacement},
    };
    // Each case runs twice: as written in little-endian order, and byte-swapped with BigEndian.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::utf8FromUtf16(c.littleEndian, platform::ByteOrder::LittleEndian),
                  c.utf8);
        EXPECT_EQ(
            platform::utf8FromUtf16(bigEndian(c.littleEndian), platform::ByteOrder::BigEndian),
            c.utf8);
    }
}

struct SequenceCase {
    const char* name;
    std::string text;
    std::size_t at;
    std::size_t expected;
};

TEST(TextCodec, Utf8SequenceLengthAtAcceptsOnlyWellFormedSequences) {
    // The result is the length of the well-formed sequence starting at `at`, or 0 for anything
    // else. That covers overlong forms, surrogates, values past U+10FFFF, a continuation or lead
    // byte out of place, a cut-off sequence, and an offset at or past the end.
    const SequenceCase cases[] = {
        {"ascii", "a", 0, 1},
        {"nul", std::string("\0", 1), 0, 1},
        {"smallest two-byte", "\xC2\x80", 0, 2},
        {"two-byte", "\xC3\xA9", 0, 2},
        {"overlong two-byte", "\xC1\xBF", 0, 0},
        {"overlong slash", "\xC0\xAF", 0, 0},
        {"smallest three-byte", "\xE0\xA0\x80", 0, 3},
        {"overlong three-byte", "\xE0\x9F\xBF", 0, 0},
        {"overlong three-byte slash", "\xE0\x80\xAF", 0, 0},
        {"last before surrogates", "\xED\x9F\xBF", 0, 3},
        {"surrogate", "\xED\xA0\x80", 0, 0},
        {"first after surrogates", "\xEE\x80\x80", 0, 3},
        {"smallest four-byte", "\xF0\x90\x80\x80", 0, 4},
        {"overlong four-byte", "\xF0\x8F\xBF\xBF", 0, 0},
        {"U+10FFFF", "\xF4\x8F\xBF\xBF", 0, 4},
        {"past U+10FFFF", "\xF4\x90\x80\x80", 0, 0},
        {"lead byte past F4", "\xF5\x80\x80\x80", 0, 0},
        {"0xFF", "\xFF", 0, 0},
        {"lone continuation", "\x80", 0, 0},
        {"inside a character", "\xE4\xB8\xAD", 1, 0},
        {"cut off two of three", "end\xE4\xB8", 3, 0},
        {"cut off three of four", "\xF0\x9F\x98", 0, 0},
        {"third byte not continuation",
         "\xE4\xB8"
         "A",
         0, 0},
        {"fourth byte not continuation",
         "\xF0\x9F\x98"
         "A",
         0, 0},
        {"second byte is a lead", "\xE4\xC0\xAD", 0, 0},
        {"after ascii", "a\xE4\xB8\xAD", 1, 3},
        {"at the end", "ab", 2, 0},
        {"past the end", "ab", 7, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::utf8SequenceLengthAt(c.text, c.at), c.expected);
    }
}

// Chinese names in GBK form are not valid UTF-8, so utf8FromUnknown decodes them as legacy text,
// while valid UTF-8 passes through unchanged.
TEST(TextCodec, Utf8IsRecognisedAndLegacyNamesAreDecoded) {
    const std::pair<std::string, bool> validity[] = {
        {"", true},
        {"plain", true},
        {"说明.txt", true},
        {"\xF0\x9F\x98\x80", true},
        {"\xC0\xAF", false},         // overlong '/'
        {"\xE0\x80\xAF", false},     // overlong '/', three bytes
        {"\xED\xA0\x80", false},     // surrogate
        {"\xF4\x90\x80\x80", false}, // beyond U+10FFFF
        {"\xE8\xAF", false},         // cut short
        {"\x80", false},
        {legacyFromUtf8("说明.txt"), false},
        {legacyFromUtf8("数据/存档"), false},
    };
    for (const auto& [text, valid] : validity) {
        EXPECT_EQ(platform::isValidUtf8(text), valid) << text;
    }
    EXPECT_EQ(platform::utf8FromUnknown("说明.txt"), "说明.txt");
    EXPECT_EQ(platform::utf8FromUnknown(legacyFromUtf8("数据/说明.txt")), "数据/说明.txt");
}

// 5000 rounds of 0 to 64 random bytes, drawn from TestSeed so that a failing run can be repeated
// with the seed its failure names.
TEST(TextCodec, RandomBytesNeverHangOrOverrun) {
    const platform::testing::TestSeed seed;
    std::mt19937 random(seed.value());
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> length(0, 64);
    for (int round = 0; round < 5000; ++round) {
        std::string input(static_cast<size_t>(length(random)), '\0');
        for (char& c : input) {
            c = static_cast<char>(byte(random));
        }
        const std::string utf8 = utf8FromLegacy(input);
        // Every input byte yields at most one character of output.
        EXPECT_LE(utf8.size(), input.size() * 3);
        const std::string legacy = legacyFromUtf8(input);
        // At most 2 legacy bytes per input byte, whether it becomes '?' or part of a character.
        EXPECT_LE(legacy.size(), input.size() * 2);
        // Decoded text is always valid UTF-8, so it converts back without '?' growth.
        EXPECT_LE(legacyFromUtf8(utf8).size(), utf8.size());
    }
}

// 10,000 repeats of four characters, each 3 bytes in UTF-8 and 2 in GBK, give 120,000 bytes in and
// 80,000 out.
TEST(TextCodec, LongTextGrowsTheOutputBuffer) {
    std::string utf8;
    for (int i = 0; i < 10000; ++i) {
        utf8 += "删除完毕";
    }
    const std::string legacy = legacyFromUtf8(utf8);
    EXPECT_EQ(legacy.size(), 10000u * 8);
    EXPECT_EQ(utf8FromLegacy(legacy), utf8);
}

} // namespace
