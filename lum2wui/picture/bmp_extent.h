#pragma once

#include <cstdint>
#include <string_view>

namespace lum2wui {

// Bytes of a BMP file's headers that bmpShorterThanItsHeader reads.
inline constexpr std::size_t kBmpHeaderBytes = 54;

// True when `header` (the first bytes of a file, up to kBmpHeaderBytes) starts a BMP
// file whose pixels are stored uncompressed and whose rows, as its header states
// them, end past `fileSize` bytes; also when a BMP's headers are cut short. Qt
// decodes such a file at its claimed size and fills what is missing, so a 70-byte
// file can cost hundreds of megabytes. False for other formats and for compressed
// BMPs, whose length the header does not fix.
bool bmpShorterThanItsHeader(std::string_view header, std::uint64_t fileSize);

} // namespace lum2wui
