#pragma once

// Shared by the editing tests and the fuzz target: random changes to a store read
// from a text, and a comparison of what two stores hold.

#include <array>
#include <string>
#include <string_view>

#include "config_store/store.h"

namespace config_store::store_checks {

// Makes up to eight changes of every kind to `store`: sets of keys it holds (named
// in another letter case), of new keys and sections, erasures of keys and sections.
// `pick(n)` chooses a number below n.
template <typename Pick>
void makeRandomChanges(Store& store, Pick pick) {
    static constexpr std::array<std::string_view, 6> kValues = {
        "v", "", " padded ", "a=b\\c", "line\nbreak\r", "中文"};
    const auto upper = [](std::string name) {
        for (char& c : name) {
            c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        }
        return name;
    };
    const int count = static_cast<int>(pick(9));
    for (int i = 0; i < count; ++i) {
        const auto& sections = store.sections();
        const Section* section = sections.empty() ? nullptr : &sections[pick(sections.size())];
        const std::string sectionName =
            section && pick(4) != 0 ? upper(section->name()) : "new" + std::to_string(pick(3));
        const auto* keys = section ? &section->keys() : nullptr;
        const std::string keyName = keys && !keys->empty() && pick(3) != 0
                                        ? upper((*keys)[pick(keys->size())].name)
                                        : "k" + std::to_string(pick(3));
        switch (pick(5)) {
        case 0:
            store.eraseSection(sectionName);
            break;
        case 1:
            store.eraseKey(sectionName, keyName);
            break;
        default:
            store.setValue(sectionName, keyName, kValues[pick(kValues.size())]);
        }
    }
}

// Empty when both stores hold the same sections in the same order, each with the same
// keys and values; otherwise what differs first. The order of keys may differ: a
// file places a new key in the first part of a section split by a repeated header.
inline std::string contentDifference(const Store& expected, const Store& actual) {
    if (expected.sections().size() != actual.sections().size()) {
        return "section count " + std::to_string(expected.sections().size()) + " vs " +
               std::to_string(actual.sections().size());
    }
    for (std::size_t i = 0; i < expected.sections().size(); ++i) {
        const Section& wanted = expected.sections()[i];
        const Section& got = actual.sections()[i];
        if (wanted.name() != got.name() || wanted.keys().size() != got.keys().size()) {
            return "section #" + std::to_string(i) + " [" + wanted.name() + "] vs [" + got.name() +
                   "]";
        }
        for (const KeyEntry& key : wanted.keys()) {
            const KeyEntry* found = got.find(key.name);
            if (found == nullptr || found->name != key.name || found->value != key.value) {
                return "key [" + wanted.name() + "] " + key.name;
            }
        }
    }
    return {};
}

} // namespace config_store::store_checks
