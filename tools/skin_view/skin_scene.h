#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QSize>

#include "control_placement.h"

namespace skin_view {

struct ShownControl {
    unsigned int id = 0;
    std::uint16_t image = 0; // the control's image id
    ControlPlacement placement;
};

// What skin-view shows of an open skin document.
struct SkinScene {
    std::vector<ShownControl> controls; // visible controls the library draws, ascending ids
    QSize size; // the smallest size, from the origin, that holds every control
};

// The scene of the document `handle`: every visible control with its placement.
SkinScene sceneOf(std::uint32_t handle);

// Why a window or picture of `size` (window pixels) at device pixel ratio `ratio` is
// refused, in one line; empty when it is not. Over 16384 device pixels a side, or
// more bytes (at 4 a device pixel) than Qt's image allocation limit
// (QImageReader::allocationLimit(), 128 MB unless changed).
std::string sizeProblem(QSize size, double ratio = 1.0);

// One line for each shown control whose picture the library cannot draw: its image
// id names no picture in the image table, or its picture file cannot be read. Loads
// each picture (once: the library keeps it for painting).
std::vector<std::string> pictureProblems(std::uint32_t handle, const SkinScene& scene);

} // namespace skin_view
