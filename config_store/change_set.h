#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config_store/name_index.h"

namespace config_store {

// A key's net change: whether it was erased (whatever the file holds of it goes
// first), and its last value, or none when it was erased last.
struct KeyChange {
    std::string name;
    bool erased = false;
    std::optional<std::string> value;
};

// What one handle did to one section, reduced to its net effect: whether the
// section's earlier content was erased, whether it exists afterwards, and the last
// change of each key since the last erasure, in the order the keys were first
// changed. Names are found without regard to ASCII letter case.
class SectionChange {
public:
    explicit SectionChange(std::string name)
        : m_name(std::move(name)) {}

    const std::string& name() const { return m_name; }
    // The section was erased: whatever the file holds of it goes first.
    bool erased() const { return m_erased; }
    // The section exists after the changes (a value was set since the last erasure),
    // so it gets a header even when no key is left in it.
    bool exists() const { return m_exists; }
    const std::vector<KeyChange>& keys() const { return m_keys; }
    // Index in keys() of the change to `key`.
    std::optional<std::size_t> find(std::string_view key) const;

    // `spelling` is the section's name as the store spells it now: a section erased
    // and written again may be spelled anew.
    void set(std::string_view spelling, std::string_view key, std::string_view value);
    void eraseKey(std::string_view key);
    void erase();

private:
    KeyChange& change(std::string_view key);

    std::string m_name;
    bool m_erased = false;
    bool m_exists = false;
    std::vector<KeyChange> m_keys;
    NameIndex m_index;
};

// The changes one handle made to its store, kept so that a save applies exactly
// these to the file as it is then, and not the handle's whole (perhaps stale) copy.
// Sections in the order they were first changed.
class ChangeSet {
public:
    bool empty() const { return m_sections.empty(); }
    const std::vector<SectionChange>& sections() const { return m_sections; }

    void set(std::string_view section, std::string_view key, std::string_view value);
    void eraseKey(std::string_view section, std::string_view key);
    void eraseSection(std::string_view section);

private:
    std::optional<std::size_t> find(std::string_view section) const;
    SectionChange& change(std::string_view section);

    std::vector<SectionChange> m_sections;
    NameIndex m_index;
};

} // namespace config_store
