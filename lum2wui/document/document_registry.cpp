#include "lum2wui/document/document_registry.h"

#include <algorithm>
#include <map>

namespace lum2wui {

namespace {

struct Registry {
    std::map<std::uint32_t, std::unique_ptr<SkinDocument>> documents;
    std::uint32_t nextHandle = 1;
};

// Never destroyed: documents a host leaves open at exit would otherwise be closed
// during static destruction, after the store's own tables or Qt may be gone.
Registry& registry() {
    static Registry* const instance = new Registry;
    return *instance;
}

} // namespace

SkinDocument* findDocument(std::uint32_t handle) {
    auto& documents = registry().documents;
    auto found = documents.find(handle);
    return found == documents.end() ? nullptr : found->second.get();
}

std::uint32_t fileDocument(std::unique_ptr<SkinDocument> document) {
    Registry& filed = registry();
    if (!document || filed.nextHandle == 0) {
        return 0;
    }
    const std::uint32_t handle = filed.nextHandle++;
    filed.documents.emplace(handle, std::move(document));
    return handle;
}

bool closeDocument(std::uint32_t handle) {
    auto& documents = registry().documents;
    auto found = documents.find(handle);
    if (found == documents.end()) {
        return false;
    }
    // Out of the registry first: nothing finds a document while it is being freed.
    std::unique_ptr<SkinDocument> closing = std::move(found->second);
    documents.erase(found);
    return true;
}

std::uint32_t findOpenDocument(const std::string& path) {
    for (const auto& [handle, document] : registry().documents) {
        if (document->file().sameFile(path)) {
            return handle;
        }
    }
    return 0;
}

bool isRecordFiled(const _struct_ctl* record) {
    const auto& documents = registry().documents;
    return std::any_of(documents.begin(), documents.end(),
                       [record](const auto& filed) { return filed.second->holdsRecord(record); });
}

} // namespace lum2wui
