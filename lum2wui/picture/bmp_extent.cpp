#include "lum2wui/picture/bmp_extent.h"

#include <cstdlib>

namespace lum2wui {
namespace {

// Field offsets of the file header and of both information header layouts.
constexpr std::size_t kPixelOffset = 10;
constexpr std::size_t kInfoSize = 14;
constexpr std::size_t kFieldsStart = 18;
constexpr std::uint32_t kCoreHeaderSize = 12; // 16-bit width and height, never compressed
constexpr std::uint32_t kInfoHeaderSize = 40; // and the longer versions that extend it
// Compression codes whose rows are stored as plain pixels.
constexpr std::uint32_t kPlainRows = 0;
constexpr std::uint32_t kBitFields = 3;
constexpr std::uint32_t kAlphaBitFields = 6;

std::uint32_t field(std::string_view bytes, std::size_t offset, std::size_t size) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i) {
        value |= std::uint32_t(static_cast<unsigned char>(bytes[offset + i])) << (8 * i);
    }
    return value;
}

struct Rows {
    std::int64_t width = 0;
    std::int64_t height = 0; // negative: stored top down
    std::uint32_t bitsPerPixel = 0;
    bool plain = false;
};

} // namespace

bool bmpShorterThanItsHeader(std::string_view header, std::uint64_t fileSize) {
    if (header.size() < 2 || header.substr(0, 2) != "BM") {
        return false;
    }
    if (header.size() < kInfoSize + 4) {
        return true;
    }
    const std::uint32_t infoSize = field(header, kInfoSize, 4);
    Rows rows;
    if (infoSize == kCoreHeaderSize && header.size() >= kFieldsStart + 8) {
        rows = {field(header, kFieldsStart, 2), field(header, kFieldsStart + 2, 2),
                field(header, kFieldsStart + 6, 2), true};
    } else if (infoSize >= kInfoHeaderSize && header.size() >= kFieldsStart + 16) {
        const std::uint32_t compression = field(header, kFieldsStart + 12, 4);
        rows = {std::int32_t(field(header, kFieldsStart, 4)),
                std::int32_t(field(header, kFieldsStart + 4, 4)),
                field(header, kFieldsStart + 10, 2),
                compression == kPlainRows || compression == kBitFields ||
                    compression == kAlphaBitFields};
    } else {
        return infoSize == kCoreHeaderSize || infoSize >= kInfoHeaderSize; // cut short
    }
    if (!rows.plain || rows.width <= 0 || rows.height == 0 || rows.bitsPerPixel == 0) {
        return false; // compressed, or a size Qt refuses by itself
    }
    // Rows are padded to whole 32-bit words; some writers leave out the last row's
    // padding. 64 bits hold a row (at most 2^31 pixels of 32 bits) and the offset,
    // and products that could pass them are compared by division instead.
    const std::uint64_t pixelBytes = (std::uint64_t(rows.width) * rows.bitsPerPixel + 7) / 8;
    const std::uint64_t rowBytes = (pixelBytes + 3) / 4 * 4;
    const std::uint64_t offset = field(header, kPixelOffset, 4);
    const auto fullRows = static_cast<std::uint64_t>(std::llabs(rows.height)) - 1;
    if (offset > fileSize || (fileSize - offset) / rowBytes < fullRows) {
        return true;
    }
    return fileSize - offset - fullRows * rowBytes < pixelBytes;
}

} // namespace lum2wui
