#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace update {

// What a download that failed part-way leaves at the end of the bytes it kept,
// so that a later try can ask the server for the rest: the URL they came from
// and the validator (strong ETag or Last-Modified) the server sent with them.
// Written into the kept file itself rather than beside it, so that one rename
// hands a download both the bytes and what they are.
struct KeptPartRecord {
    std::string url;
    std::string validator;
    std::uint64_t bodySize = 0; // the kept bytes, before the record
};

// The bytes to append after `bodySize` kept bytes of `url`.
std::string keptPartTrailer(const std::string& url, const std::string& validator);

// Reads the record at the end of the file `fd` of `fileSize` bytes; nullopt when
// the file does not end in one.
std::optional<KeptPartRecord> readKeptPartRecord(int fd, std::uint64_t fileSize);

} // namespace update
