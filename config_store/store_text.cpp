/*
 * Builds a Store from file text by classifying each line and handing headers and keys, unescaped,
 * to the store's file-reading methods.
 */
#include "config_store/store_text.h"

#include "config_store/store_lines.h"
#include "config_store/text_escape.h"

namespace config_store {

Store parseStoreText(std::string_view text) {
    Store store;
    // Null until the first header, so key lines before any header are dropped.
    Section* current = nullptr;
    text.remove_prefix(byteOrderMarkOf(text).size());
    while (!text.empty()) {
        const LineMeaning line = classifyLine(nextStoreLine(text).content);
        if (line.kind == LineKind::Header) {
            current = &store.sectionFromFile(unescape(line.name));
        } else if (line.kind == LineKind::Key && current != nullptr) {
            current->addFromFile(unescape(line.name), unescape(line.value));
        }
    }
    return store;
}

} // namespace config_store
