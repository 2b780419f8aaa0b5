#pragma once

#include <cstdint>
#include <optional>

#include <QRect>
#include <QSize>

#include "lum2wui/include/lum2wui.h"

namespace lum2wui {

// The kinds of control that draw something; other `type` values are carried only.
enum class ControlType : std::uint8_t { Image = 0, Button = 1 };

inline bool isType(const _struct_ctl& control, ControlType type) {
    return control.type == static_cast<std::uint8_t>(type);
}

// Where a plain (not split) image control's cell lands in the painter, in pixels:
// ctlW x ctlH when adjustSize is set, else the cell's size; centred in `client` when
// `centre` is set and a client area is known (each of the four halvings truncating on
// its own, measured with the cell's size even when drawn stretched), else at
// (ctlX, ctlY) when adjustPosition is set, else at (0, 0).
QRect plainTarget(const _struct_ctl& control, std::optional<QSize> client, bool centre);

// The cell of button state `state`: the strip holds stateCount states side by side,
// each imgW / stateCount pixels wide. None when stateCount is 0 or the state image
// is empty; `state` is not checked against stateCount.
std::optional<QRect> buttonStateSource(const _struct_ctl& control, int state);

// The size a button's window gets: one state image. None when stateCount is 0.
std::optional<QSize> buttonWindowSize(const _struct_ctl& control);

} // namespace lum2wui
