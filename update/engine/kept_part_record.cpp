/*
 * Appends and reads back a trailer at the end of a partly downloaded file that names the URL and
 * validator of the kept bytes. keptPartTrailer builds the trailer, and readKeptPartRecord parses
 * it backwards from the file's end. The reader first reads the fixed 16-byte tail, then uses the
 * length stored there to find and read the two text lines.
 */
#include "kept_part_record.h"

#include <cstring>
#include <string_view>

#include <unistd.h>

namespace update {
namespace {

// The trailer: URL '\n' VALIDATOR '\n', then the length of those two lines as 8
// little-endian bytes, then this mark.
constexpr std::string_view kMark = "UPDKEPT1";
constexpr std::size_t kLengthBytes = 8;
// The part always present at the very end: the length field followed by the mark, read before
// anything else.
constexpr std::size_t kFixedBytes = kLengthBytes + kMark.size();
// URLs of update lists are at most a few kilobytes; anything longer is not ours.
constexpr std::uint64_t kMaxRecordBytes = 64 * 1024;

// Loops because pread may return fewer bytes than asked; a return of 0 at end of file fails the
// read instead of looping forever.
bool readAt(int fd, char* data, std::size_t length, std::uint64_t offset) {
    while (length > 0) {
        const ssize_t got = ::pread(fd, data, length, static_cast<off_t>(offset));
        if (got <= 0) {
            return false;
        }
        data += got;
        length -= static_cast<std::size_t>(got);
        offset += static_cast<std::uint64_t>(got);
    }
    return true;
}

} // namespace

std::string keptPartTrailer(const std::string& url, const std::string& validator) {
    std::string trailer = url + '\n' + validator + '\n';
    std::uint64_t length = trailer.size();
    // Low byte first; for url "a" and validator "b" the lines are "a\nb\n", so the length bytes
    // are 04 then seven zeros.
    for (std::size_t i = 0; i < kLengthBytes; ++i, length >>= 8) {
        trailer += static_cast<char>(length & 0xFF);
    }
    return trailer + std::string(kMark);
}

std::optional<KeptPartRecord> readKeptPartRecord(int fd, std::uint64_t fileSize) {
    char fixed[kFixedBytes];
    if (fileSize < kFixedBytes || !readAt(fd, fixed, kFixedBytes, fileSize - kFixedBytes) ||
        std::string_view(fixed + kLengthBytes, kMark.size()) != kMark) {
        return std::nullopt;
    }
    std::uint64_t length = 0;
    // Walks the bytes from the last down to the first, undoing the low-byte-first order of
    // keptPartTrailer.
    for (std::size_t i = kLengthBytes; i-- > 0;) {
        length = (length << 8) | static_cast<unsigned char>(fixed[i]);
    }
    // The second bound keeps recordStart from going below zero; the first caps the allocation
    // below.
    if (length > kMaxRecordBytes || length > fileSize - kFixedBytes) {
        return std::nullopt;
    }
    std::string lines(static_cast<std::size_t>(length), '\0');
    // With a 120-byte file and a 4-byte record, the record starts at 120 - 16 - 4 = 100, which
    // also becomes bodySize.
    const std::uint64_t recordStart = fileSize - kFixedBytes - length;
    if (!readAt(fd, lines.data(), lines.size(), recordStart)) {
        return std::nullopt;
    }
    const std::size_t first = lines.find('\n');
    // Requires exactly two newlines with the second at the end, so a URL or validator that itself
    // contains a newline is refused on read.
    if (first == std::string::npos || lines.empty() || lines.back() != '\n' ||
        lines.find('\n', first + 1) != lines.size() - 1) {
        return std::nullopt;
    }
    // The validator's length leaves out both the first newline and the final one.
    return KeptPartRecord{lines.substr(0, first), lines.substr(first + 1, lines.size() - first - 2),
                          recordStart};
}

} // namespace update
