/*
 * Checks that editStoreText applies a store's recorded changes to the text the store was read from
 * while every other byte stays. Each table case parses `before` with parseStoreText, runs its
 * change on the Store, edits the original text with store.changes() and compares the result with
 * `after`. It then reads the edited text back and requires contentDifference against the changed
 * store to be empty. A random test does the same on generated bytes, first requiring an edit with
 * no changes to return the input unchanged.
 */
#include "config_store/store_edit.h"

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "config_store/store_text.h"
#include "config_store/tests/ascii_label.h"
#include "config_store/tests/store_change_check.h"
#include "platform/testing/test_seed.h"

namespace config_store {
namespace {

using namespace std::string_view_literals;

// One table row: `name` labels the instantiated test, `change` runs on the store parsed from
// `before`, and `after` is the exact text the edit must produce.
struct EditCase {
    std::string_view name;
    std::string_view before;
    std::function<void(Store&)> change;
    std::string_view after;
};

// Lets gtest print a row by its name instead of dumping the whole struct.
void PrintTo(const EditCase& c, std::ostream* out) {
    *out << c.name;
}

class EditStoreTextTest : public testing::TestWithParam<EditCase> {};

// Regression: a save wrote the file anew from the store, so comments, lines before
// the first header or without '=', repeated headers, CRLF and the byte order mark were
// lost with any change. One change each, on text as a person or a Windows build
// writes it; the rest of the file must stay byte for byte.
TEST_P(EditStoreTextTest, TouchesOnlyTheChangedLines) {
    const EditCase& c = GetParam();
    Store store = parseStoreText(c.before);
    c.change(store);
    // The edit works from the original text and the store's change list, not from the store's
    // whole content, which is how untouched lines survive byte for byte.
    const std::string edited = editStoreText(c.before, store.changes());
    EXPECT_EQ(asciiLabel(edited), asciiLabel(c.after));
    // The byte comparison alone could accept a text that reads back differently; reading it again
    // must give the changed store.
    EXPECT_EQ(store_checks::contentDifference(store, parseStoreText(edited)), "");
}

const EditCase kEditCases[] = {
    {"ValueRewrittenInPlace",
     "; top comment\nstray line\nstray=key before any header\n[GameSet]\n# note\n"
     "  UpdateSetPort = 6123 \nno separator here\n\n[Other]\nk=v\n",
     [](Store& s) { s.setValue("gameset", "UPDATESETPORT", "7001"); },
     "; top comment\nstray line\nstray=key before any header\n[GameSet]\n# note\n"
     "  UpdateSetPort = 7001\nno separator here\n\n[Other]\nk=v\n"},
    {"EscapedNameKeepsItsSpelling", "[A] trailing words\n  k\\=x = old ; not a comment\n",
     [](Store& s) { s.setValue("a", "K=X", " new\n"); },
     "[A] trailing words\n  k\\=x = \\x20new\\n\n"},
    {"NewKeyAfterTheLastKeyOfTheFirstHeader", "[A]\nx=1\n; about B\n\n[B]\ny=2\n[a]\nz=3\n",
     [](Store& s) { s.setValue("A", "new", "n"); },
     "[A]\nx=1\nnew=n\n; about B\n\n[B]\ny=2\n[a]\nz=3\n"},
    {"NewKeysUnderAHeaderWithoutKeysKeepTheirOrder", "[A]\n; empty so far\n[B]\n",
     [](Store& s) {
         // Both new keys go right after the header, before the comment, in the order they were
         // set.
         s.setValue("A", "one", "1");
         s.setValue("A", "two", "2");
     },
     "[A]\none=1\ntwo=2\n; empty so far\n[B]\n"},
    {"KeyUnderARepeatedHeaderChangedThere", "[A]\nx=1\n[B]\ny=2\n[a]\nz=3\n",
     [](Store& s) { s.setValue("A", "z", "4"); }, "[A]\nx=1\n[B]\ny=2\n[a]\nz=4\n"},
    {"OnlyTheFirstOfDuplicateKeysChanges", "[A]\nk=1\n[a]\nK=2\n",
     [](Store& s) { s.setValue("A", "k", "3"); }, "[A]\nk=3\n[a]\nK=2\n"},
    {"ErasedKeyLosesEveryDuplicate", "[A]\nk=1\nother=x\n[a]\nK=2\n",
     [](Store& s) { s.eraseKey("A", "k"); }, "[A]\nother=x\n[a]\n"},
    {"ErasedKeyWrittenAgainIsANewKey", "[A]\nKey=1\nx=2\n; c\n",
     [](Store& s) {
         // Names match regardless of letter case: "key" erases "Key", and "KEY" is then added as a
         // new line after the section's last key, spelled as given.
         s.eraseKey("A", "key");
         s.setValue("A", "KEY", "3");
     },
     "[A]\nx=2\nKEY=3\n; c\n"},
    {"ErasedSectionLosesEveryHeaderAndKey",
     "; head\n[A]\nx=1\n; kept\nno separator\n[B]\ny=2\n[a]\nz=3\n",
     [](Store& s) { s.eraseSection("a"); }, "; head\n; kept\nno separator\n[B]\ny=2\n"},
    {"ErasedSectionWrittenAgainGoesToTheEnd", "[A]\nx=1\n\n[B]\ny=2\n",
     [](Store& s) {
         // The header and key of [A] go while the blank line after them stays; the section set
         // again is appended at the end after an empty line.
         s.eraseSection("A");
         s.setValue("a", "w", "new");
     },
     "\n[B]\ny=2\n\n[a]\nw=new\n"},
    {"EmptyNewSectionKeepsItsHeader", "[A]\nx=1\n",
     [](Store& s) {
         // Setting and then erasing the only key of a new section still leaves its header.
         s.setValue("New", "k", "v");
         s.eraseKey("New", "k");
     },
     "[A]\nx=1\n\n[New]\n"},
    {"CrLfKeptAndUsedForNewLines", "[A]\r\nx=1\r\ny=2\r\n",
     [](Store& s) {
         // The lone CR after x=1 counts as a line end; the rewritten x line, the new key z and the
         // new section [C] all take CRLF.
         s.setValue("A", "x", "9");
         s.setValue("A", "z", "3");
         s.setValue("C", "k", "v");
     },
     "[A]\r\nx=9\r\ny=2\r\nz=3\r\n\r\n[C]\r\nk=v\r\n"},
    {"ByteOrderMarkStaysWhenItsLineGoes", "\xEF\xBB\xBF[A]\nx=1\n[B]\ny=2\n",
     [](Store& s) { s.eraseSection("A"); }, "\xEF\xBB\xBF[B]\ny=2\n"},
    {"LineStartingWithTheMarksBytesKeepsThemWhenItBecomesFirst", "[A]\nx=1\n\xEF\xBB\xBF[B]\n",
     [](Store& s) { s.eraseSection("A"); }, "\xEF\xBB\xBF\xEF\xBB\xBF[B]\n"},
    {"MissingLastLineEndAddedBeforeANewLine", "[A]\r\nx=1",
     [](Store& s) { s.setValue("A", "y", "2"); }, "[A]\r\nx=1\r\ny=2\r\n"},
    {"LoneCarriageReturnAtTheEndStaysALineEnd", "[A]\nx=1\r",
     [](Store& s) { s.setValue("B", "k", "v"); }, "[A]\nx=1\r\n\n[B]\nk=v\n"},
    {"UnclosedHeaderAtTheEnd", "[A", [](Store& s) { s.setValue("A", "k", "v"); }, "[A\nk=v\n"},
    {"KeyBeforeTheFirstHeaderIsNotTheSectionsKey", "k=0\n[A]\n",
     [](Store& s) { s.setValue("A", "k", "1"); }, "k=0\n[A]\nk=1\n"},
    {"ErasureOfWhatTheFileLacksChangesNothing", "[A]\nx=1\n; c\n",
     [](Store& s) {
         // Each pair adds and then removes something the text lacks, so the output equals the
         // input.
         s.setValue("Gone", "k", "v");
         s.eraseSection("Gone");
         s.setValue("A", "tmp", "t");
         s.eraseKey("A", "tmp");
     },
     "[A]\nx=1\n; c\n"},
    // A new file is written in the plain layout: one empty line between sections.
    {"NewFile", "",
     [](Store& s) {
         // From empty input the text comes only from the changes: sections in the order first set,
         // keys in set order, with '=', ']', ';', edge spaces and line breaks escaped as the
         // expected text shows.
         s.setValue("GameSet", "UpdateSetPort", "6123");
         s.setValue("Skin", "a=b", " padded ");
         s.setValue("GameSet", "Name", "平面");
         s.setValue("[odd]", ";key", "line\nbreak");
     },
     "[GameSet]\nUpdateSetPort=6123\nName=平面\n\n[Skin]\na\\=b=\\x20padded\\x20\n\n"
     "[[odd\\]]\n\\;key=line\\nbreak\n"},
};

// Names each instantiated test after its row's `name`.
INSTANTIATE_TEST_SUITE_P(Cases, EditStoreTextTest, testing::ValuesIn(kEditCases),
                         [](const auto& row) { return std::string(row.param.name); });

// Any bytes, any changes: the edited text reads as the changed store, reading does not
// crash or hang, and without changes the text comes back byte for byte.
TEST(EditStoreTextTest, GarbageWithRandomChangesReadsAsTheChangedStore) {
    // Format characters plus NUL, DEL and some high bytes; the sv suffix keeps the embedded NUL
    // inside the view.
    constexpr std::string_view kAlphabet = "[]=\\;# \t\r\nxX0aF\x00\x7f\xc4\xe4\xb8\xad\xff"sv;
    const platform::testing::TestSeed seed;
    std::mt19937 random(seed.value());
    // Returns a number below n, as makeRandomChanges expects of `pick`.
    const auto pick = [&random](std::size_t n) { return random() % n; };
    for (int round = 0; round < 3000; ++round) {
        // Inputs run from 0 to 599 bytes.
        std::string input(random() % 600, '\0');
        for (char& c : input) {
            // mostly characters that mean something to the format, some arbitrary bytes
            c = random() % 4 == 0 ? static_cast<char>(random())
                                  : kAlphabet[random() % kAlphabet.size()];
        }
        Store store = parseStoreText(input);
        // Looking up each section and key by its own name must return that very entry, so the
        // parsed store holds no two names the lookup treats as equal.
        for (const Section& section : store.sections()) {
            ASSERT_EQ(store.findSection(section.name()), &section);
            for (const KeyEntry& key : section.keys()) {
                ASSERT_EQ(section.find(key.name), &key);
            }
        }
        // With no changes the edit must return the input unchanged, whatever the bytes.
        ASSERT_EQ(editStoreText(input, store.changes()), input);
        store_checks::makeRandomChanges(store, pick);
        const std::string edited = editStoreText(input, store.changes());
        ASSERT_EQ(store_checks::contentDifference(store, parseStoreText(edited)), "")
            << "round " << round << "\n"
            << asciiLabel(input) << "\n"
            << asciiLabel(edited);
    }
}

} // namespace
} // namespace config_store
