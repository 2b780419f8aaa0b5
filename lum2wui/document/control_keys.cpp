/*
 * Lists the integer keys of a control section, each tied to a member pointer of the control
 * record, and converts values between the file and the record. Reading passes each value through
 * setField, which applies the key's rule from storedValue and then stores into whichever of the
 * key's two fields is set. Writing reads the value back with fieldValue. controlKeysOnAdd is the
 * full table minus its last entry, so the order of kControlKeys decides what a new control's
 * section gets.
 */
#include "lum2wui/document/control_keys.h"

#include <array>

namespace lum2wui {

namespace {

// Leaves the wide pointer null; setField and fieldValue pick the field by testing the wide
// pointer, so exactly one of the two must be set.
constexpr ControlKey narrow(const char* name, ValueRule rule, std::int32_t defaultValue,
                            std::uint8_t _struct_ctl::*field) {
    return ControlKey{name, rule, defaultValue, field, nullptr};
}

constexpr ControlKey wide(const char* name, std::int32_t defaultValue,
                          std::uint16_t _struct_ctl::*field) {
    return ControlKey{name, ValueRule::Low16, defaultValue, nullptr, field};
}

// Skin files list a control's keys in this order. "NEEDSETRGN" stays last: the
// section of a newly added control is written without it.
constexpr std::array<ControlKey, 22> kControlKeys{
    narrow("CTLTYPE", ValueRule::Low8, 0, &_struct_ctl::type),
    wide("IMG", 0, &_struct_ctl::image),
    wide("IMGX", 0, &_struct_ctl::imgX),
    wide("IMGY", 0, &_struct_ctl::imgY),
    wide("IMGW", 0, &_struct_ctl::imgW),
    wide("IMGH", 0, &_struct_ctl::imgH),
    wide("CTLX", 0, &_struct_ctl::ctlX),
    wide("CTLY", 0, &_struct_ctl::ctlY),
    wide("CTLW", 0, &_struct_ctl::ctlW),
    wide("CTLH", 0, &_struct_ctl::ctlH),
    narrow("CTLALIGN", ValueRule::Low8, 0, &_struct_ctl::align),
    narrow("CTLVISIBLE", ValueRule::Flag, 1, &_struct_ctl::visible),
    narrow("BNSTATECOUNT", ValueRule::Low8, 3, &_struct_ctl::stateCount),
    narrow("DBDEFAULTSTATE", ValueRule::Low8, 0, &_struct_ctl::state),
    narrow("ADJUSTPOSITION", ValueRule::Low8, 0, &_struct_ctl::adjustPosition),
    narrow("ADJUSTSIZE", ValueRule::Low8, 0, &_struct_ctl::adjustSize),
    narrow("WINSPLITTYPE", ValueRule::Low8, 0, &_struct_ctl::splitType),
    wide("WINSPLITX1", 10, &_struct_ctl::splitX1),
    wide("WINSPLITX2", 10, &_struct_ctl::splitX2),
    wide("WINSPLITY1", 10, &_struct_ctl::splitY1),
    wide("WINSPLITY2", 10, &_struct_ctl::splitY2),
    narrow("NEEDSETRGN", ValueRule::Flag, 0, &_struct_ctl::needSetRgn),
};

} // namespace

std::span<const ControlKey> controlKeys() {
    return kControlKeys;
}

std::span<const ControlKey> controlKeysOnAdd() {
    // Drops the last of the 22 keys, giving 21; this only holds while "NEEDSETRGN" stays last in
    // the table.
    return controlKeys().first(kControlKeys.size() - 1);
}

std::uint16_t storedValue(ValueRule rule, std::int32_t raw) {
    // Conversion to an unsigned type keeps the low bits of the two's complement value.
    switch (rule) {
    case ValueRule::Low8:
        // Example: -1 gives 255 and 300 gives 44.
        return static_cast<std::uint8_t>(raw);
    case ValueRule::Low16:
        // Example: -1 gives 65535 and 70000 gives 4464.
        return static_cast<std::uint16_t>(raw);
    case ValueRule::Flag:
        // Example: -5 gives 1.
        return raw != 0 ? 1 : 0;
    }
    // Reached only for a value outside the three listed rules.
    return 0;
}

void setField(_struct_ctl& record, const ControlKey& key, std::int32_t raw) {
    const std::uint16_t value = storedValue(key.rule, raw);
    if (key.wideField != nullptr) {
        record.*key.wideField = value;
    } else {
        // Narrow keys use Low8 or Flag, so the value already fits in 8 bits and the cast drops
        // nothing.
        record.*key.narrowField = static_cast<std::uint8_t>(value);
    }
}

std::int32_t fieldValue(const _struct_ctl& record, const ControlKey& key) {
    // Both fields are unsigned, so the result is 0..255 or 0..65535.
    return key.wideField != nullptr ? record.*key.wideField : record.*key.narrowField;
}

} // namespace lum2wui
