// libFuzzer entry: any bytes as a store file. Reading must not crash; editing with no
// changes must give the bytes back, and after changes chosen from the input the
// edited text must read as the store with the same changes made.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>

#include "config_store/store_edit.h"
#include "config_store/store_text.h"
#include "config_store/tests/store_change_check.h"
#include "platform/leading_integer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    config_store::Store store = config_store::parseStoreText(input);
    for (const config_store::Section& section : store.sections()) {
        for (const config_store::KeyEntry& key : section.keys()) {
            platform::leadingInteger(key.value);
        }
    }
    platform::leadingInteger(input);
    if (config_store::editStoreText(input, store.changes()) != input) {
        std::abort();
    }
    // The same input always makes the same changes, so a crash can be replayed.
    std::minstd_rand random(static_cast<std::uint32_t>(std::hash<std::string_view>()(input)));
    config_store::store_checks::makeRandomChanges(
        store, [&random](std::size_t n) { return random() % n; });
    const std::string edited = config_store::editStoreText(input, store.changes());
    if (!config_store::store_checks::contentDifference(store, config_store::parseStoreText(edited))
             .empty()) {
        std::abort();
    }
    return 0;
}
