#include "kept_part_record.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "update/engine/lists/sha256.h"

namespace update {
namespace {

// The trailer: the lines URL, VALIDATOR, FILE LENGTH, BODY SIZE and SHA-256 (64
// hex digits), each ending in '\n'; then the length of those lines as 8
// little-endian bytes, then this mark. Kept files of earlier versions end in
// "UPDKEPT1" (two lines, no size, no digest): they vouch for nothing, so they are
// not read at all and the download starts over.
constexpr std::string_view kMark = "UPDKEPT2";
constexpr std::size_t kLineCount = 5;
constexpr std::size_t kLengthBytes = 8;
constexpr std::size_t kFixedBytes = kLengthBytes + kMark.size();
// URLs of update lists are at most a few kilobytes; anything longer is not ours.
constexpr std::uint64_t kMaxRecordBytes = 64 * 1024;
constexpr std::size_t kReadSize = 1024 * 1024;

bool readAt(int fd, char* data, std::size_t length, std::uint64_t offset) {
    while (length > 0) {
        const ssize_t got = ::pread(fd, data, length, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        data += got;
        length -= static_cast<std::size_t>(got);
        offset += static_cast<std::uint64_t>(got);
    }
    return true;
}

// SHA-256 of bytes [0, length) of `fd`.
std::optional<Sha256Digest> digestOfBytes(int fd, std::uint64_t length) {
    Sha256Hasher hasher;
    std::vector<char> buffer(kReadSize);
    for (std::uint64_t offset = 0; offset < length;) {
        const auto piece =
            static_cast<std::size_t>(std::min<std::uint64_t>(kReadSize, length - offset));
        if (!readAt(fd, buffer.data(), piece, offset)) {
            return std::nullopt;
        }
        hasher.add(buffer.data(), piece);
        offset += piece;
    }
    return hasher.finish();
}

std::optional<std::uint64_t> decimal(std::string_view text) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty()
               ? std::optional(value)
               : std::nullopt;
}

// The record's lines without their '\n'; nullopt unless there are exactly kLineCount.
std::optional<std::vector<std::string_view>> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty() && lines.size() < kLineCount) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    return lines.size() == kLineCount && text.empty() ? std::optional(lines) : std::nullopt;
}

} // namespace

std::optional<std::string> keptPartTrailer(int fd, const KeptPartRecord& record) {
    const std::optional<Sha256Digest> digest = digestOfBytes(fd, record.bodySize);
    if (!digest) {
        return std::nullopt;
    }
    std::string trailer = record.url + '\n' + record.validator + '\n' +
                          std::to_string(record.fileLength) + '\n' +
                          std::to_string(record.bodySize) + '\n' + toHex(*digest) + '\n';
    std::uint64_t length = trailer.size();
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
    for (std::size_t i = kLengthBytes; i-- > 0;) {
        length = (length << 8) | static_cast<unsigned char>(fixed[i]);
    }
    if (length > kMaxRecordBytes || length > fileSize - kFixedBytes) {
        return std::nullopt;
    }
    std::string text(static_cast<std::size_t>(length), '\0');
    const std::uint64_t recordStart = fileSize - kFixedBytes - length;
    if (!readAt(fd, text.data(), text.size(), recordStart)) {
        return std::nullopt;
    }
    const auto lines = splitLines(text);
    if (!lines) {
        return std::nullopt;
    }
    const std::optional<std::uint64_t> fileLength = decimal((*lines)[2]);
    const std::optional<std::uint64_t> bodySize = decimal((*lines)[3]);
    const std::optional<Sha256Digest> digest = sha256FromHex((*lines)[4]);
    if (!fileLength || !bodySize || !digest || *bodySize != recordStart ||
        *bodySize >= *fileLength || digestOfBytes(fd, recordStart) != digest) {
        return std::nullopt;
    }
    return KeptPartRecord{std::string((*lines)[0]), std::string((*lines)[1]), *fileLength,
                          recordStart};
}

} // namespace update
