#pragma once

#include <filesystem>

#include <QRect>

// The skin file that skin-view's tests draw, with its picture.
namespace skin_view_test {

// Side of the picture's cells, pixels.
inline constexpr int kCell = 16;

// Where the picture's magenta square lies, in the picture and so in control 1.
inline constexpr QRect kMagentaSquare(4, 4, 4, 4);

// Writes `skinFile` and its picture pics/cells.png beside it: 4 x 3 cells of 16 pixels
// (lum2wui::testing::cellPicture) with kMagentaSquare in cell (0, 0), named with a '\'
// as skins made on Windows name them. The controls, by id:
//   1  image control, cells (0, 0) and (1, 0), at (10, 5), cut to its region
//   2  image control with adjustPosition, cell (2, 0), at (60, 5)
//   3  button of three states, cells (0..2, 1), at (10, 40)
//   4  nine-part control, the 3 x 3 cells with 16-pixel margins, at (80, 40), 100 x 60
//   5  hidden, at (300, 300)
// Together they span 180 x 100 pixels.
void writeSampleSkin(const std::filesystem::path& skinFile);

} // namespace skin_view_test
