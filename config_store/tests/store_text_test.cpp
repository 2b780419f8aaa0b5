/*
 * Checks that parseStoreText reads a hand-edited text into sections and keys, and that reading
 * alone does not mark the store as modified; layoutOf flattens a store into ordered name/value
 * pairs for comparison.
 */
#include "config_store/store_text.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace config_store {
namespace {

using Keys = std::vector<std::pair<std::string, std::string>>;
using Layout = std::vector<std::pair<std::string, Keys>>;

// Copies sections and keys, in store order, into plain pairs that EXPECT_EQ can compare and print.
Layout layoutOf(const Store& store) {
    Layout layout;
    for (const Section& section : store.sections()) {
        Keys keys;
        for (const KeyEntry& key : section.keys()) {
            keys.emplace_back(key.name, key.value);
        }
        layout.emplace_back(section.name(), std::move(keys));
    }
    return layout;
}

TEST(ParseStoreTextTest, ReadsAHandEditedFile) {
    const std::string_view text = "\xEF\xBB\xBF"
                                  "stray=before any header\r\n"
                                  "; a comment\r\n"
                                  "  [ GameSet ]  trailing words\r\n"
                                  "  UpdateSetPort = 6123  \r\n"
                                  "\r\n"
                                  "a line without separator\n"
                                  "# another comment\n"
                                  "Name=first\n"
                                  "NAME=second spelling loses\n"
                                  "[Other]\n"
                                  "=empty name\n"
                                  "empty=\n"
                                  "[gameset]\n"
                                  "Late=merged into the first GameSet\n"
                                  "[Unclosed\n"
                                  "k=v";
    // The byte order mark, stray key, comments, line without '=' and words after ']' add nothing;
    // names and values are trimmed; the first spelling of a case-only duplicate wins; [gameset]
    // merges into GameSet; an unclosed header still names a section; the last line needs no line
    // end.
    const Layout expected = {
        {"GameSet",
         {{"UpdateSetPort", "6123"}, {"Name", "first"}, {"Late", "merged into the first GameSet"}}},
        {"Other", {{"", "empty name"}, {"empty", ""}}},
        {"Unclosed", {{"k", "v"}}},
    };
    EXPECT_EQ(layoutOf(parseStoreText(text)), expected);
}

// A freshly parsed store reports no modification.
TEST(ParseStoreTextTest, ReadingIsNotAChange) {
    EXPECT_FALSE(parseStoreText("[a]\nb=c\n").isModified());
}

} // namespace
} // namespace config_store
