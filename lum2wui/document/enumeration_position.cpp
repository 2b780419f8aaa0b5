#include "lum2wui/document/enumeration_position.h"

namespace lum2wui {

namespace {

constexpr std::uint32_t kLastId = 0xFFFF;

} // namespace

// Offset by one so that id 0 is not the null position.
WuiPosition positionAt(std::uint32_t nextId) {
    return reinterpret_cast<WuiPosition>(static_cast<std::uintptr_t>(nextId) + 1);
}

std::optional<std::uint32_t> nextIdAt(WuiPosition position) {
    const std::uintptr_t value = reinterpret_cast<std::uintptr_t>(position);
    if (value == 0 || value - 1 > kLastId) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(value - 1);
}

} // namespace lum2wui
