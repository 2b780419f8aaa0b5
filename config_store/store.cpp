/*
 * Keeps one configuration file's sections and keys in memory and records each edit in a change set
 * for the save. Store and Section each pair a vector, which holds file order, with a NameIndex
 * that maps a name to a vector position; the lambda passed to find reads back the name at a
 * candidate position. Each insertion adds to the index at the old vector size and then appends.
 * Each erasure removes from the vector and then calls removeAndShift. Loading goes through
 * sectionFromFile and addFromFile, which fill the vector and index but never the change set.
 */
#include "config_store/store.h"

#include <utility>

namespace config_store {

const KeyEntry* Section::find(std::string_view key) const {
    const auto position = m_index.find(key, [this](std::size_t i) { return m_keys[i].name; });
    return position ? &m_keys[*position] : nullptr;
}

bool Section::set(std::string_view key, std::string_view value) {
    const auto position = m_index.find(key, [this](std::size_t i) { return m_keys[i].name; });
    if (position) {
        std::string& stored = m_keys[*position].value;
        // An equal value returns false before anything is recorded, so isModified stays false and
        // nothing is saved.
        if (stored == value) {
            return false;
        }
        stored.assign(value);
        return true;
    }
    // The index is given the position the entry will have once appended: the size before the push.
    m_index.add(key, m_keys.size());
    m_keys.push_back(KeyEntry{std::string(key), std::string(value)});
    return true;
}

bool Section::erase(std::string_view key) {
    const auto position = m_index.find(key, [this](std::size_t i) { return m_keys[i].name; });
    if (!position) {
        return false;
    }
    m_keys.erase(m_keys.begin() + static_cast<std::ptrdiff_t>(*position));
    // The vector is erased first, so every later key now sits one position lower than the index
    // recorded.
    m_index.removeAndShift(*position);
    return true;
}

void Section::addFromFile(std::string&& key, std::string&& value) {
    // On reading, a repeated key keeps its first value, the same line editStoreText changes.
    if (m_index.find(key, [this](std::size_t i) { return m_keys[i].name; })) {
        return;
    }
    m_index.add(key, m_keys.size());
    m_keys.push_back(KeyEntry{std::move(key), std::move(value)});
}

std::optional<std::size_t> Store::positionOf(std::string_view name) const {
    return m_index.find(name, [this](std::size_t i) { return m_sections[i].name(); });
}

Section& Store::appendSection(std::string&& name) {
    m_index.add(name, m_sections.size());
    return m_sections.emplace_back(std::move(name));
}

const Section* Store::findSection(std::string_view name) const {
    const auto position = positionOf(name);
    return position ? &m_sections[*position] : nullptr;
}

const KeyEntry* Store::findKey(std::string_view section, std::string_view key) const {
    const Section* found = findSection(section);
    return found ? found->find(key) : nullptr;
}

bool Store::setValue(std::string_view section, std::string_view key, std::string_view value) {
    const auto position = positionOf(section);
    // An unknown section is appended before the key is set, so setting a key creates its section.
    Section& target = position ? m_sections[*position] : appendSection(std::string(section));
    if (!target.set(key, value)) {
        return false;
    }
    // Spelled as the store keeps the names, which the file may not know yet.
    m_changes.set(target.name(), target.find(key)->name, value);
    return true;
}

bool Store::eraseKey(std::string_view section, std::string_view key) {
    const auto position = positionOf(section);
    if (!position || !m_sections[*position].erase(key)) {
        return false;
    }
    // The change is recorded only when a key was actually removed, under the stored spelling of
    // the section; a missing key returns false and records nothing.
    m_changes.eraseKey(m_sections[*position].name(), key);
    return true;
}

bool Store::eraseSection(std::string_view name) {
    const auto position = positionOf(name);
    if (!position) {
        return false;
    }
    // Recorded before the erase, because the name is read from the section about to be removed.
    m_changes.eraseSection(m_sections[*position].name());
    m_sections.erase(m_sections.begin() + static_cast<std::ptrdiff_t>(*position));
    m_index.removeAndShift(*position);
    return true;
}

Section& Store::sectionFromFile(std::string&& name) {
    const auto position = positionOf(name);
    // A repeated header returns the existing section, so its keys continue that section and no
    // duplicate is appended.
    return position ? m_sections[*position] : appendSection(std::move(name));
}

} // namespace config_store
