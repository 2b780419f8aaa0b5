#pragma once

#include <cstdint>
#include <iterator>
#include <optional>

#include "lum2wui/include/lum2wui.h"

// Positions of the enumeration exports. A position holds the next id to look at
// rather than a place in a table, so it stays valid when entries are added or
// removed between calls: the enumeration goes on at the first id not yet passed.
namespace lum2wui {

// The position whose next id is `nextId` (0..65535).
WuiPosition positionAt(std::uint32_t nextId);

// The next id a position holds; nullopt for null or for anything no position of
// ours holds.
std::optional<std::uint32_t> nextIdAt(WuiPosition position);

// The first position of `table` (a map keyed by 16-bit id); null when it is empty.
template <class Table>
WuiPosition firstPosition(const Table& table) {
    return table.empty() ? nullptr : positionAt(0);
}

// The entry with the lowest id not below `position`'s; `position` moves past it, to
// null when no entry follows. Null, with `position` null, when there is none.
template <class Table>
const typename Table::mapped_type* takeNext(const Table& table, WuiPosition& position) {
    const std::optional<std::uint32_t> nextId = nextIdAt(position);
    position = nullptr;
    if (!nextId) {
        return nullptr;
    }
    auto found = table.lower_bound(static_cast<typename Table::key_type>(*nextId));
    if (found == table.end()) {
        return nullptr;
    }
    if (std::next(found) != table.end()) {
        position = positionAt(std::uint32_t{found->first} + 1);
    }
    return &found->second;
}

} // namespace lum2wui
