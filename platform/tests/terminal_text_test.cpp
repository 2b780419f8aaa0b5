/*
 * Tests terminalSafe, which replaces each byte or character a terminal would obey with one '?' and
 * leaves printable text and valid UTF-8 alone.
 */
#include "platform/terminal_text.h"

#include <gtest/gtest.h>

namespace {

using platform::LineBreaks;

// C0 controls, ESC, CR, DEL and NUL each become '?'. Tab is kept, and line feed is kept only with
// LineBreaks::Keep. The two-byte C1 character "\xc2\x9b" becomes a single '?', while "\xc2\xa0"
// just above the C1 range stays. Bytes that are not UTF-8 become one '?' each.
TEST(TerminalSafe, ReplacesWhatATerminalWouldObey) {
    const struct {
        const char* name;
        std::string_view text;
        LineBreaks lineBreaks;
        std::string_view expected;
    } cases[] = {
        {"plain and Chinese text", "更新 ok", LineBreaks::Keep, "更新 ok"},
        {"tab and line feed kept", "a\tb\nc", LineBreaks::Keep, "a\tb\nc"},
        {"line feed replaced on one line", "a\nb", LineBreaks::Replace, "a?b"},
        {"escape sequence", "\x1b[2J\x1b]0;title\x07", LineBreaks::Keep, "?[2J?]0;title?"},
        {"carriage return rewrites the line", "ok\rfake", LineBreaks::Keep, "ok?fake"},
        {"DEL", "a\x7f", LineBreaks::Keep, "a?"},
        {"C1 control sequence introducer",
         "a\xc2\x9b"
         "31m",
         LineBreaks::Keep, "a?31m"},
        {"latin letter after C1 range", "\xc2\xa0", LineBreaks::Keep, "\xc2\xa0"},
        {"bytes that are not UTF-8", "\xb8\xfc\xd0\xc2", LineBreaks::Keep, "????"},
        {"NUL", std::string_view("a\0b", 3), LineBreaks::Keep, "a?b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::terminalSafe(c.text, c.lineBreaks), c.expected) << c.name;
    }
}

} // namespace
