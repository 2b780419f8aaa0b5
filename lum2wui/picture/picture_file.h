#pragma once

#include <string>

#include <QImage>

namespace lum2wui {

// Reads the picture file at `path` (UTF-8; any format Qt reads). The size is read
// from the file's header first: a picture whose decoded pixels would pass Qt's image
// allocation limit (the host's setting, 128 MB unless the host changed it) is refused
// without decoding. Returns a null image when the file is missing, unreadable, not a
// picture, empty or too large.
QImage readPictureFile(const std::string& path);

} // namespace lum2wui
