#pragma once

#include <cstdint>
#include <span>

#include "lum2wui/include/lum2wui.h"

namespace lum2wui {

// How a control value read from a skin file is kept in the record.
enum class ValueRule {
    Low8,  // the low 8 bits, unsigned
    Low16, // the low 16 bits, unsigned
    Flag,  // 1 for any non-zero value, else 0
};

// One integer key of a control section and the record field it fills.
struct ControlKey {
    const char* name;
    ValueRule rule;
    std::int32_t defaultValue;                        // used when the section lacks the key
    std::uint8_t _struct_ctl::*narrowField = nullptr; // set for Low8 and Flag
    std::uint16_t _struct_ctl::*wideField = nullptr;  // set for Low16
};

// The 22 keys of a control section in the order they are read and written. The
// last one, "NEEDSETRGN", is written only when a control is edited, not when it is
// added.
std::span<const ControlKey> controlKeys();

// The keys a newly added control's section receives: every key but "NEEDSETRGN".
std::span<const ControlKey> controlKeysOnAdd();

// `raw` as the record keeps it under `rule`.
std::uint16_t storedValue(ValueRule rule, std::int32_t raw);

// Sets the key's field of `record` from a value read from the file, applying the
// key's rule.
void setField(_struct_ctl& record, const ControlKey& key, std::int32_t raw);

// The key's field of `record` as written to the file (0..255 or 0..65535).
std::int32_t fieldValue(const _struct_ctl& record, const ControlKey& key);

} // namespace lum2wui
