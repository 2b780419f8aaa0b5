/*
 * Reduces a handle's edits to net changes: one SectionChange per section and one KeyChange per
 * key, each list in first-change order and found through a NameIndex. Erasure flags persist
 * through later writes, so a save can drop the file's content before adding what followed.
 */
#include "config_store/change_set.h"

#include <utility>

namespace config_store {

std::optional<std::size_t> SectionChange::find(std::string_view key) const {
    return m_index.find(key, [this](std::size_t i) { return m_keys[i].name; });
}

KeyChange& SectionChange::change(std::string_view key) {
    if (const auto position = find(key)) {
        return m_keys[*position];
    }
    // The new entry's position is the current size, recorded before the append.
    m_index.add(key, m_keys.size());
    return m_keys.emplace_back(KeyChange{std::string(key), false, std::nullopt});
}

void SectionChange::set(std::string_view spelling, std::string_view key, std::string_view value) {
    if (!m_exists) {
        m_name.assign(spelling);
    }
    m_exists = true;
    KeyChange& changed = change(key);
    changed.name.assign(key); // an erased key written again may be spelled anew
    changed.value.emplace(value);
}

void SectionChange::eraseKey(std::string_view key) {
    KeyChange& erased = change(key);
    // The flag stays set if the key is written again, so erasing and then setting a key means:
    // drop the file's lines, then write the value.
    erased.erased = true;
    erased.value.reset();
}

void SectionChange::erase() {
    m_erased = true;
    m_exists = false;
    m_keys.clear();
    // m_erased stays true while the keys and their index start empty.
    m_index = NameIndex();
}

std::optional<std::size_t> ChangeSet::find(std::string_view section) const {
    return m_index.find(section, [this](std::size_t i) { return m_sections[i].name(); });
}

SectionChange& ChangeSet::change(std::string_view section) {
    if (const auto position = find(section)) {
        return m_sections[*position];
    }
    m_index.add(section, m_sections.size());
    return m_sections.emplace_back(std::string(section));
}

void ChangeSet::set(std::string_view section, std::string_view key, std::string_view value) {
    const auto position = find(section);
    // Only a section erased and not rewritten since then moves: with [A, B], erasing A and then
    // setting A gives [B, A].
    if (position && m_sections[*position].erased() && !m_sections[*position].exists()) {
        // Written again after its erasure: the store now holds it after every other
        // section, and so must the file.
        SectionChange moved = std::move(m_sections[*position]);
        m_sections.erase(m_sections.begin() + static_cast<std::ptrdiff_t>(*position));
        m_index.removeAndShift(*position);
        m_index.add(moved.name(), m_sections.size());
        m_sections.push_back(std::move(moved));
    }
    change(section).set(section, key, value);
}

void ChangeSet::eraseKey(std::string_view section, std::string_view key) {
    change(section).eraseKey(key);
}

void ChangeSet::eraseSection(std::string_view section) {
    change(section).erase();
}

} // namespace config_store
