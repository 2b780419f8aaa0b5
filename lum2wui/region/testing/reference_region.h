#pragma once

#include <optional>

#include <QImage>
#include <QRegion>

#include "lum2wui/include/lum2wui.h"

namespace lum2wui::testing {

// The window region of `control` over `picture` built the slow way Windows builds
// of the host build it: the starting rectangle, then one exclusive-or with a 1 x 1
// square for every cut pixel, reading the pixels one by one, columns outer and rows
// inner, corner by corner. Nothing for a control type whose region is removed.
// A button with stateCount 0 has no state image (its width would divide by 0): its
// region is empty. Cost: one region operation per cut pixel.
std::optional<QRegion> referenceControlRegion(const _struct_ctl& control, const QImage& picture);

} // namespace lum2wui::testing
