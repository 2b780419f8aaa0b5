#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace update {

class ProfileFile;

// Section "meta" of an index file and of an update list: what binds a signed
// file to where and when it may be used. A signature proves who wrote the
// bytes; these keys, covered by it, say that the bytes are current and meant for
// the URL they came from.
//
//   url=     the URL the file is published at, exactly as the lobby client (for
//            an index file) or the index file (for a list) names it
//   serial=  a decimal number (up to 2^64 - 1) the publisher raises with every
//            publication; an index file and the lists it names carry the same one
//   expires= the time after which the file is refused (see utc_time.h)
//
// Readers that do not know the section ignore it, so files that carry it still
// work with every older Update; without UpdateListKey it is not read at all.
inline constexpr std::string_view kMetaSection = "meta";
inline constexpr std::string_view kMetaUrlKey = "url";
inline constexpr std::string_view kMetaSerialKey = "serial";
inline constexpr std::string_view kMetaExpiresKey = "expires";

struct ListMeta {
    std::string url; // UTF-8
    std::uint64_t serial = 0;
    std::chrono::sys_seconds expires{};

    bool operator==(const ListMeta&) const = default;
};

// The [meta] of a file, or which key kept it from being read.
struct MetaReading {
    enum class State {
        Complete, // `meta` holds all three keys
        Missing,  // `key` is absent or empty
        Invalid,  // `key` is not written as ListMeta says
    };
    State state = State::Missing;
    std::string_view key; // with Missing and Invalid: one of the key names above
    ListMeta meta;
};

// Reads the keys in the order url, serial, expires and stops at the first that
// is missing or invalid.
MetaReading readListMeta(const ProfileFile& file);

// `fileBytes` (an index file or list as published) with every [meta] section
// taken out and one holding `meta` appended, in the file's own encoding and line
// ends; the other lines keep their bytes. Nullopt when the file is in UTF-16, or
// when its encoding cannot hold the URL: its signer must then save it in the
// legacy code page or UTF-8.
std::optional<std::string> withListMeta(std::string_view fileBytes, const ListMeta& meta);

} // namespace update
