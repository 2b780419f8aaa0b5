/*
 * Keeps a document's store, its image and control tables keyed by 16-bit id, and its
 * decoded-picture budget. picturePath joins the runtime path to a name that has been checked and
 * normalised.
 */
#include "lum2wui/document/skin_document.h"

#include <algorithm>

#include "platform/contained_path.h"

namespace lum2wui {

SkinDocument::SkinDocument(CfgHandle store, const std::string& filePath)
    : m_store(store)
    , m_file(filePath) {}

SkinDocument::~SkinDocument() {
    // The destructor body runs before the members are destroyed, so the store is closed while the
    // tables still exist.
    cfgClose(m_store);
}

std::optional<std::string> SkinDocument::picturePath(const ImageEntry& entry) const {
    const std::string& name = entry.fileName;
    // Names from skin files are relative to the runtime path: a leading separator
    // makes a name absolute on Linux and on Windows alike.
    if (!name.empty() && (name.front() == '/' || name.front() == '\\')) {
        // Example: "/etc/x.bmp" or "\x.bmp" is refused here, before it is normalised.
        return std::nullopt;
    }
    const std::optional<std::string> inside = platform::normalRelativePath(name);
    if (!inside) {
        return std::nullopt;
    }
    // No separator is inserted: runtime path "skins/" with "a\b.bmp" gives "skins/a/b.bmp".
    return m_runtimePath + *inside;
}

ImageEntry* SkinDocument::findImage(unsigned int id) {
    // Ids above 65535 wrap: 65541 finds the entry with id 5.
    auto found = m_images.find(static_cast<std::uint16_t>(id));
    return found == m_images.end() ? nullptr : &found->second;
}

ControlEntry* SkinDocument::findControl(unsigned int id) {
    auto found = m_controls.find(static_cast<std::uint16_t>(id));
    return found == m_controls.end() ? nullptr : &found->second;
}

ImageEntry& SkinDocument::imageAt(std::uint16_t id) {
    auto [place, made] = m_images.try_emplace(id);
    if (made) {
        // Only a new entry gets its id; an existing one keeps its file name and picture.
        place->second.id = id;
    }
    return place->second;
}

void SkinDocument::removeImage(std::uint16_t id) {
    m_images.erase(id);
}

bool SkinDocument::fileControl(std::uint16_t id, std::unique_ptr<_struct_ctl>& record) {
    auto [place, made] = m_controls.try_emplace(id);
    if (made) {
        // On a duplicate id the record stays with the caller, who must free it.
        place->second.record = std::move(record);
    }
    return made;
}

void SkinDocument::removeControl(std::uint16_t id) {
    m_controls.erase(id);
}

bool SkinDocument::holdsRecord(const _struct_ctl* record) const {
    // A linear scan over this document's records.
    return std::any_of(m_controls.begin(), m_controls.end(),
                       [record](const auto& filed) { return filed.second.record.get() == record; });
}

} // namespace lum2wui
